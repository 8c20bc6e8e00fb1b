// NV12 and NV21 through the plane calls: every call on a frame of interleaved
// chroma gives the samples the same call gives on the frame's I420 twin (the
// chroma pairs split into two planes), on every path, odd sizes, strides of
// each plane's own and planes at guard pages, in place where the call allows
// it; vframe_convert between the four formats; the refusals that belong to
// the interleaved layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "image_frame.h"
#include "vframe_image.h"

namespace {

using image_test::Frame;
using image_test::Op;
using image_test::run;
using vframe_test::CpuPath;
using vframe_test::for_each_path;
using vframe_test::Plane;

bool interleaved(int format) { return format == VFRAME_NV12 || format == VFRAME_NV21; }

const char* format_name(int format) {
    switch (format) {
        case VFRAME_I420: return "I420";
        case VFRAME_YV12: return "YV12";
        case VFRAME_NV12: return "NV12";
        case VFRAME_NV21: return "NV21";
    }
    return "?";
}

// Chroma sample c (0: U, 1: V) at (x, y) of a frame of any format.
unsigned char chroma(const Frame& f, int format, int c, int x, int y) {
    if (!interleaved(format)) return f.plane(1 + c).at(x, y);
    const int first_is_u = format == VFRAME_NV12;
    return f.plane(1).at(2 * x + (c == 0 ? 1 - first_is_u : first_is_u), y);
}

// The I420 frame with the samples of f (strides and guards of its own).
Frame planar_twin(const Frame& f, int format) {
    Frame t(f.width(), f.height(), {3, 0, 5}, 99, VFRAME_I420);
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) t.plane(0).at(x, y) = f.plane(0).at(x, y);
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < t.plane(1).rows(); ++y)
            for (int x = 0; x < t.plane(1).width(); ++x)
                t.plane(1 + c).at(x, y) = chroma(f, format, c, x, y);
    return t;
}

// Samples of f (of format) that differ from those of the I420 frame t.
int differing_samples(const Frame& f, int format, const Frame& t) {
    int wrong = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) wrong += f.plane(0).at(x, y) != t.plane(0).at(x, y);
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < t.plane(1).rows(); ++y)
            for (int x = 0; x < t.plane(1).width(); ++x)
                wrong += chroma(f, format, c, x, y) != t.plane(1 + c).at(x, y);
    return wrong;
}

struct Size {
    int w, h;
};

// ---- turns, mirror, flip ----------------------------------------------------

// Each call on NV12 and NV21 against the same call on the I420 twin, into a
// separate frame and (mirror, flip) in place, on one thread and on four.
TEST(Nv12Calls, TurnsMirrorAndFlipMatchTheI420Twin) {
    const Size sizes[] = {{1, 1},  {2, 1},   {1, 2},   {3, 3},    {5, 7},
                          {17, 9}, {33, 64}, {70, 35}, {130, 67}, {641, 361}};
    const Op ops[] = {Op::k90, Op::k180, Op::k270, Op::kMirror, Op::kFlip};
    for_each_path([&](CpuPath) {
        std::uint32_t seed = 1;
        for (int format : {VFRAME_NV12, VFRAME_NV21})
            for (const Size& s : sizes)
                for (Op op : ops)
                    for (unsigned flags : {0u, VFRAME_THREADS(4)}) {
                        SCOPED_TRACE(testing::Message()
                                     << format_name(format) << " " << s.w << "x" << s.h << " op "
                                     << int(op) << " flags " << flags);
                        const bool turn = op == Op::k90 || op == Op::k270;
                        const int dw = turn ? s.h : s.w, dh = turn ? s.w : s.h;
                        Frame src(s.w, s.h, {1, 6, 0}, seed++, format);
                        Frame twin = planar_twin(src, format);
                        Frame want(dw, dh, {0, 0, 0}, seed++, VFRAME_I420);
                        vframe_image ti = twin.image(), wi = want.image();
                        ASSERT_EQ(run(op, &ti, &wi, 0), VFRAME_OK);

                        Frame dst(dw, dh, {4, 2, 0}, seed++, format);
                        dst.mark();
                        vframe_image si = src.image(), di = dst.image();
                        ASSERT_EQ(run(op, &si, &di, flags), VFRAME_OK);
                        EXPECT_EQ(differing_samples(dst, format, want), 0);
                        EXPECT_EQ(dst.changed_padding(), 0);

                        if (op == Op::kMirror || op == Op::kFlip) {
                            src.mark();
                            ASSERT_EQ(run(op, &si, &si, flags), VFRAME_OK);
                            EXPECT_EQ(differing_samples(src, format, want), 0) << "in place";
                            EXPECT_EQ(src.changed_padding(), 0) << "in place";
                        }
                    }
    });
}

// ---- scale ------------------------------------------------------------------

// Every filter in both grids, whole frames and crops with odd origins, growing
// and shrinking: the samples of the I420 twin's resize, on every path and on
// three threads.
TEST(Nv12Calls, ScaleMatchesTheI420TwinInEveryFilterAndGrid) {
    struct Case {
        int sw, sh, dw, dh;
        vframe_rect crop;  // width 0: the whole frame
    };
    const Case cases[] = {{1, 1, 1, 1, {}},
                          {2, 2, 3, 3, {}},
                          {5, 5, 3, 3, {}},
                          {17, 9, 33, 18, {}},
                          {64, 36, 32, 18, {}},
                          {853, 480, 427, 241, {}},
                          {99, 61, 40, 25, {3, 1, 61, 37}},
                          {40, 30, 50, 41, {5, 3, 7, 9}}};
    for_each_path([&](CpuPath) {
        std::uint32_t seed = 100;
        for (int format : {VFRAME_NV12, VFRAME_NV21})
            for (const Case& c : cases)
                for (int filter = VFRAME_FILTER_AUTO; filter <= VFRAME_FILTER_AREA; ++filter)
                    for (unsigned grid : {0u, unsigned(VFRAME_GRID_CORNER)}) {
                        SCOPED_TRACE(testing::Message()
                                     << format_name(format) << " " << c.sw << "x" << c.sh << " to "
                                     << c.dw << "x" << c.dh << " crop " << c.crop.width
                                     << " filter " << filter << " grid " << grid);
                        const vframe_rect* crop = c.crop.width ? &c.crop : nullptr;
                        Frame src(c.sw, c.sh, {0, 2, 0}, seed++, format);
                        Frame twin = planar_twin(src, format);
                        Frame want(c.dw, c.dh, {0, 0, 0}, seed++, VFRAME_I420);
                        vframe_image ti = twin.image(), wi = want.image();
                        ASSERT_EQ(vframe_scale(&ti, crop, &wi, filter, grid), VFRAME_OK);

                        for (unsigned threads : {0u, VFRAME_THREADS(3)}) {
                            Frame dst(c.dw, c.dh, {3, 1, 0}, seed++, format);
                            dst.mark();
                            vframe_image si = src.image(), di = dst.image();
                            ASSERT_EQ(vframe_scale(&si, crop, &di, filter, grid | threads),
                                      VFRAME_OK);
                            EXPECT_EQ(differing_samples(dst, format, want), 0) << threads;
                            EXPECT_EQ(dst.changed_padding(), 0) << threads;
                        }
                    }
    });
}

// ---- convert ----------------------------------------------------------------

// Between every pair of the four formats: the same samples in the other
// layout, nothing else written, on every path and on two threads.
TEST(Nv12Calls, ConvertKeepsEverySampleBetweenEveryFormat) {
    const int formats[] = {VFRAME_I420, VFRAME_YV12, VFRAME_NV12, VFRAME_NV21};
    const Size sizes[] = {{1, 1}, {3, 3}, {5, 4}, {17, 9}, {64, 35}, {853, 480}};
    for_each_path([&](CpuPath) {
        std::uint32_t seed = 200;
        for (int from : formats)
            for (int to : formats)
                for (const Size& s : sizes)
                    for (unsigned flags : {0u, VFRAME_THREADS(2)}) {
                        SCOPED_TRACE(testing::Message()
                                     << format_name(from) << " to " << format_name(to) << " " << s.w
                                     << "x" << s.h << " flags " << flags);
                        Frame src(s.w, s.h, {2, 0, 1}, seed++, from);
                        Frame dst(s.w, s.h, {0, 3, 2}, seed++, to);
                        const Frame twin = planar_twin(src, from);
                        dst.mark();
                        vframe_image si = src.image(), di = dst.image();
                        ASSERT_EQ(vframe_convert(&si, &di, flags), VFRAME_OK);
                        EXPECT_EQ(differing_samples(dst, to, twin), 0);
                        EXPECT_EQ(dst.changed_padding(), 0);
                    }
    });
}

// ---- the interleaved layout's geometry and refusals --------------------------

TEST(Nv12Calls, WrapPutsThePairsAfterTheLuma) {
    struct Case {
        int format, w, h;
        ptrdiff_t stride;
    };
    const Case cases[] = {{VFRAME_NV12, 6, 4, 6},
                          {VFRAME_NV21, 5, 3, 5},
                          {VFRAME_NV12, 1, 1, 1},
                          {VFRAME_NV21, 7, 5, 10}};
    std::vector<uint8_t> buffer(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.format << " " << k.w << "x" << k.h << " " << k.stride);
        vframe_image im{};
        ASSERT_EQ(vframe_image_wrap(&im, k.format, k.w, k.h, buffer.data(), k.stride), VFRAME_OK);
        EXPECT_EQ(im.format, k.format);
        EXPECT_EQ(im.plane[0], buffer.data());
        EXPECT_EQ(im.stride[0], k.stride);
        EXPECT_EQ(im.plane[1], buffer.data() + k.stride * k.h);
        EXPECT_EQ(im.stride[1], 2 * ((k.stride + 1) / 2));
        EXPECT_EQ(im.plane[2], nullptr);
        EXPECT_EQ(im.stride[2], 0);
    }
}

// A refused call writes nothing.
TEST(Nv12Calls, RefusalsOfTheInterleavedLayout) {
    struct Case {
        const char* what;
        int src_format, dst_format;
        int call;                // 0 scale, 1 rotate 180, 2 mirror, 3 flip, 4 convert
        ptrdiff_t pairs_stride;  // of the source; 0: its own
        bool null_pairs;
        int dst_w;  // 0: the source's
        int code;
    };
    const Case cases[] = {
        {"pairs row shorter than 2 * ((w + 1) / 2)", VFRAME_NV12, VFRAME_NV12, 2, 5, false, 0,
         VFRAME_EINVAL},
        {"pairs stride of w + 1 is enough", VFRAME_NV12, VFRAME_NV12, 2, 6, false, 0, VFRAME_OK},
        {"null pairs plane", VFRAME_NV21, VFRAME_NV21, 3, 0, true, 0, VFRAME_EINVAL},
        {"NV12 into NV21", VFRAME_NV12, VFRAME_NV21, 0, 0, false, 0, VFRAME_EINVAL},
        {"NV21 into I420", VFRAME_NV21, VFRAME_I420, 1, 0, false, 0, VFRAME_EINVAL},
        {"convert of different sizes", VFRAME_NV12, VFRAME_I420, 4, 0, false, 4, VFRAME_EINVAL},
        {"convert pairs stride short", VFRAME_NV21, VFRAME_YV12, 4, 4, false, 0, VFRAME_EINVAL},
        {"unknown format 5", 5, 5, 4, 0, false, 0, VFRAME_EINVAL},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int w = 5, h = 3;
        // Frames of format 5 are laid out as NV12 and then called format 5.
        const auto layout = [](int format) { return format == 5 ? VFRAME_NV12 : format; };
        Frame src(w, h, {0, 1, 0}, 7, layout(k.src_format));
        Frame dst(k.dst_w ? k.dst_w : w, h, {0, 1, 0}, 8, layout(k.dst_format));
        vframe_image si = src.image(), di = dst.image();
        si.format = k.src_format;
        di.format = k.dst_format;
        if (k.pairs_stride) si.stride[1] = k.pairs_stride;
        if (k.null_pairs) si.plane[1] = nullptr;
        // plane[2] of an interleaved frame is not read: garbage there changes nothing.
        if (interleaved(si.format)) si.plane[2] = reinterpret_cast<uint8_t*>(1), si.stride[2] = -1;
        dst.mark();
        int rc = 1;
        switch (k.call) {
            case 0: rc = vframe_scale(&si, nullptr, &di, VFRAME_FILTER_BILINEAR, 0); break;
            case 1: rc = vframe_rotate(&si, &di, 180, 0); break;
            case 2: rc = vframe_mirror(&si, &di, 0); break;
            case 3: rc = vframe_flip(&si, &di, 0); break;
            default: rc = vframe_convert(&si, &di, 0); break;
        }
        EXPECT_EQ(rc, k.code);
        if (k.code != VFRAME_OK) {
            EXPECT_EQ(dst.changed(), 0);
        }
    }
}

// The pairs plane of the destination sharing bytes with the luma plane, and a
// conversion onto its own source.
TEST(Nv12Calls, OverlapOfThePairsPlaneIsRefused) {
    Frame src(8, 4, {0, 0, 0}, 3, VFRAME_NV12);
    Frame dst(8, 4, {0, 0, 0}, 4, VFRAME_NV12);
    vframe_image si = src.image(), di = dst.image();
    di.plane[1] = di.plane[0] + 8;  // inside the luma plane
    dst.mark();
    EXPECT_EQ(vframe_mirror(&si, &di, 0), VFRAME_EOVERLAP);
    EXPECT_EQ(vframe_convert(&si, &si, 0), VFRAME_EOVERLAP);
    EXPECT_EQ(dst.changed(), 0);
}

}  // namespace
