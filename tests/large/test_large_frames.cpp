// Frames whose row offsets pass 2^31 bytes: planes of up to 16384 rows with a
// pitch of about 1 MiB, held in sparse mappings that end at an inaccessible
// page (the YV12 frame helper's planes), so that only the pages of the few
// bytes each row uses cost memory. Every call is compared row
// for row with the same call on packed planes, which holds the same content
// and stays far below 2^31 bytes; a row offset formed in 32 bits lands on the
// wrong row (or outside the mapping) and shows up as a differing row.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "ImageResize/ImageResize.h"
#include "cpu_paths.h"
#include "vframe_common.h"
#include "yv12_frame.h"

namespace {

// A pitch whose rows start off page boundaries; 16384 of them span 16 GiB.
constexpr int kBigPitch = (1 << 20) + 32;
constexpr int kTall = 16384;

using vframe_test::Plane;
using vframe_test::Yv12Frame;

// Content that differs from row to row and column to column, so that a sample
// taken from a wrong row or column changes the result. Only the first width
// bytes of each row are touched: a plane of far rows costs only those pages.
void fill(Plane& p, unsigned seed) {
    for (int y = 0; y < p.rows(); ++y) {
        unsigned char* r = p.row(y);
        for (int x = 0; x < p.width(); ++x) {
            std::uint32_t v = static_cast<std::uint32_t>(y) * 2654435761u ^
                              static_cast<std::uint32_t>(x) * 40503u ^ seed * 97u;
            v ^= v >> 13;
            v *= 0x5bd1e995u;
            r[x] = static_cast<unsigned char>(v >> 24);
        }
    }
}

void fill(Yv12Frame& f, unsigned seed) {
    fill(f.y, seed);
    fill(f.u, seed + 1);
    fill(f.v, seed + 2);
}

// First row whose used bytes differ, or -1.
int first_differing_row(const Plane& a, const Plane& b) {
    for (int y = 0; y < a.rows(); ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width())) != 0) return y;
    return -1;
}

#define EXPECT_SAME_PLANE(big, packed) \
    EXPECT_EQ(first_differing_row(big, packed), -1) << "plane " #big

// Last row that no longer holds the content fill(seed) gave it, or -1: shows
// that a call wrote its far rows and not only its near ones.
int last_written_row(const Plane& p, unsigned seed) {
    Plane fresh(p.width(), p.rows(), p.width());
    fill(fresh, seed);
    for (int y = p.rows() - 1; y >= 0; --y)
        if (std::memcmp(p.row(y), fresh.row(y), static_cast<std::size_t>(p.width())) != 0) return y;
    return -1;
}

#define EXPECT_SAME_FRAME(big, packed)      \
    do {                                    \
        EXPECT_SAME_PLANE(big.y, packed.y); \
        EXPECT_SAME_PLANE(big.u, packed.u); \
        EXPECT_SAME_PLANE(big.v, packed.v); \
    } while (0)

IMG_PARAM descriptor(unsigned char* data, int width, int height, int pitch, int bits, int rx,
                     int ry, int rw, int rh) {
    return IMG_PARAM{data, width, height, pitch, bits, rx, ry, rw, rh};
}

// Runs each case on every path of this processor.
class LargeFrames : public ::testing::TestWithParam<vframe_test::CpuPath> {
protected:
    void SetUp() override { path_.emplace(GetParam()); }
    void TearDown() override { path_.reset(); }

private:
    std::optional<vframe_test::ScopedCpuPath> path_;
};

INSTANTIATE_TEST_SUITE_P(Paths, LargeFrames, ::testing::ValuesIn(vframe_test::available_paths()),
                         [](const ::testing::TestParamInfo<vframe_test::CpuPath>& info) {
                             return std::string(vframe_internal::cpu_path_name(info.param));
                         });

TEST_P(LargeFrames, ResizeDispatchBothFlags) {
    const int sw = 64, sh = kTall, dw = 48, dh = 12288;
    Yv12Frame src(sw, sh, kBigPitch), ref_src(sw, sh, sw);
    Yv12Frame dst(dw, dh, kBigPitch), ref_dst(dw, dh, dw);
    fill(src, 1);
    fill(ref_src, 1);
    const IMG_PARAM S = descriptor(nullptr, sw, sh, sw, 8, 0, 0, sw, sh);
    const IMG_PARAM D = descriptor(nullptr, dw, dh, dw, 8, 0, 0, dw, dh);
    for (int interp = 0; interp <= 3; ++interp) {
        for (int flag = 0; flag <= 1; ++flag) {
            SCOPED_TRACE(testing::Message() << "interp " << interp << " flag " << flag);
            fill(dst, 7);
            fill(ref_dst, 7);
            const auto in = static_cast<IMAGE_INTERPOLATION>(interp);
            Resize_dispatch(ref_dst.y.data(), ref_dst.u.data(), ref_dst.v.data(), ref_src.y.data(),
                            ref_src.u.data(), ref_src.v.data(), dw, sw, S, D, in, 0);
            // The first parallel call starts the pool and runs as one band; the
            // second is split in two.
            for (int run = 0; run < 1 + flag; ++run)
                Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), kBigPitch, kBigPitch, S, D, in, flag);
            EXPECT_SAME_FRAME(dst, ref_dst);
            EXPECT_GE(last_written_row(ref_dst.y, 7), dh - 1);
        }
    }
}

TEST_P(LargeFrames, ImageResizeYV12OwnPitchPerPlane) {
    const int sw = 64, sh = kTall, dw = 96, dh = 12000;
    Plane sy(sw, sh, kBigPitch), su(sw / 2, sh / 2, kBigPitch + 64),
        sv(sw / 2, sh / 2, kBigPitch / 2);
    Plane dy(dw, dh, kBigPitch - 32), du(dw / 2, dh / 2, kBigPitch),
        dv(dw / 2, dh / 2, kBigPitch / 2 + 16);
    Plane ry(sw, sh, sw), ru(sw / 2, sh / 2, sw / 2), rv(sw / 2, sh / 2, sw / 2);
    Plane qy(dw, dh, dw), qu(dw / 2, dh / 2, dw / 2), qv(dw / 2, dh / 2, dw / 2);
    for (Plane* p : {&sy, &ry}) fill(*p, 11);
    for (Plane* p : {&su, &ru}) fill(*p, 12);
    for (Plane* p : {&sv, &rv}) fill(*p, 13);
    // A region away from the planes' edges in both frames.
    const IMG_PARAM S = descriptor(nullptr, sw, sh, 0, 8, 4, 8, 56, 16360);
    const IMG_PARAM D = descriptor(nullptr, dw, dh, 0, 8, 2, 6, 90, 11990);
    for (int interp = 0; interp <= 3; ++interp) {
        SCOPED_TRACE(testing::Message() << "interp " << interp);
        for (Plane* p : {&dy, &du, &dv, &qy, &qu, &qv}) fill(*p, 5);
        const auto in = static_cast<IMAGE_INTERPOLATION>(interp);
        ASSERT_EQ(ImageResizeYV12(S, ry.data(), ru.data(), rv.data(), ry.pitch(), ru.pitch(),
                                  rv.pitch(), D, qy.data(), qu.data(), qv.data(), qy.pitch(),
                                  qu.pitch(), qv.pitch(), in, 0),
                  1);
        ASSERT_EQ(ImageResizeYV12(S, sy.data(), su.data(), sv.data(), sy.pitch(), su.pitch(),
                                  sv.pitch(), D, dy.data(), du.data(), dv.data(), dy.pitch(),
                                  du.pitch(), dv.pitch(), in, 0),
                  1);
        EXPECT_SAME_PLANE(dy, qy);
        EXPECT_SAME_PLANE(du, qu);
        EXPECT_SAME_PLANE(dv, qv);
        EXPECT_GE(last_written_row(qy, 5), dh - 8);
        EXPECT_GE(last_written_row(qv, 5), dh / 2 - 4);
    }
}

// One rotation case: destination w x h; the source shape follows the angle.
struct RotateCase {
    int angle;
    int w, h;
    int src_width, src_rows;  // source Y plane as the kernels read it
    int ps, pd;               // pitches of the large run
    int ref_ps, ref_pd;       // pitches of the packed run
};

TEST_P(LargeFrames, RotateDispatchFarRows) {
    const RotateCase cases[] = {
        // Half turn: source and destination both tall with a big pitch.
        {180, 80, kTall, 80, kTall, kBigPitch, kBigPitch, 80, 80},
        // 270: source rows w - 1..0 (16384 of them, big pitch), h columns.
        {270, kTall, 48, 48, kTall, kBigPitch, kTall, 48, kTall},
        // 90 reads source column Ps - 1 - y, so Ps is the source row length;
        // the destination is tall and narrow with a big pitch instead.
        {90, 48, kTall, kTall, 48, kTall, kBigPitch, kTall, 48},
    };
    for (const RotateCase& c : cases) {
        Yv12Frame src(c.src_width, c.src_rows, c.ps);
        Yv12Frame ref_src(c.src_width, c.src_rows, c.src_width);
        Yv12Frame dst(c.w, c.h, c.pd), ref_dst(c.w, c.h, c.w);
        fill(src, 21);
        fill(ref_src, 21);
        for (int flag = 0; flag <= 1; ++flag) {
            SCOPED_TRACE(testing::Message() << "angle " << c.angle << " flag " << flag);
            fill(dst, 3);
            fill(ref_dst, 3);
            Rotate_dispatch(ref_dst.y.data(), ref_dst.u.data(), ref_dst.v.data(), ref_src.y.data(),
                            ref_src.u.data(), ref_src.v.data(), c.ref_pd, c.ref_ps, c.w, c.h,
                            c.angle, 0);
            for (int run = 0; run < 1 + flag; ++run)
                Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), c.pd, c.ps, c.w, c.h, c.angle, flag);
            EXPECT_SAME_FRAME(dst, ref_dst);
            EXPECT_GE(last_written_row(ref_dst.y, 3), c.h - 1);
        }
    }
}

// Pitches of INT_MAX: the chroma pitch is 2^30, the Y rows 2^31 - 1 bytes
// apart. A few rows each, so that the sparse planes stay below 8 GiB.
TEST_P(LargeFrames, RotateDispatchPitchOfIntMax) {
    constexpr int kMax = INT_MAX;
    const RotateCase cases[] = {
        {180, 40, 3, 40, 3, kMax, kMax, 40, 40},
        // The destination's three rows INT_MAX apart; the source packed.
        {90, 40, 3, 3, 40, 3, kMax, 3, 40},
        // The source's four rows INT_MAX apart.
        {270, 4, 40, 40, 4, kMax, 4, 40, 4},
    };
    for (const RotateCase& c : cases) {
        Yv12Frame src(c.src_width, c.src_rows, c.ps);
        Yv12Frame ref_src(c.src_width, c.src_rows, c.src_width);
        Yv12Frame dst(c.w, c.h, c.pd), ref_dst(c.w, c.h, c.w);
        fill(src, 25);
        fill(ref_src, 25);
        for (int flag = 0; flag <= 1; ++flag) {
            SCOPED_TRACE(testing::Message() << "angle " << c.angle << " flag " << flag);
            fill(dst, 4);
            fill(ref_dst, 4);
            Rotate_dispatch(ref_dst.y.data(), ref_dst.u.data(), ref_dst.v.data(), ref_src.y.data(),
                            ref_src.u.data(), ref_src.v.data(), c.ref_pd, c.ref_ps, c.w, c.h,
                            c.angle, 0);
            for (int run = 0; run < 1 + flag; ++run)
                Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), c.pd, c.ps, c.w, c.h, c.angle, flag);
            EXPECT_SAME_FRAME(dst, ref_dst);
            EXPECT_EQ(last_written_row(dst.u, 4), dst.u.rows() - 1);
        }
    }
}

TEST_P(LargeFrames, ResizeDispatchPitchOfIntMax) {
    constexpr int kMax = INT_MAX;
    struct Case {
        int sw, sh, ps, dw, dh, pd;
    };
    const Case cases[] = {{16, 4, kMax, 12, 6, 12}, {16, 6, 16, 12, 4, kMax}};
    for (const Case& c : cases) {
        Yv12Frame src(c.sw, c.sh, c.ps);
        Yv12Frame ref_src(c.sw, c.sh, c.sw);
        Yv12Frame dst(c.dw, c.dh, c.pd), ref_dst(c.dw, c.dh, c.dw);
        fill(src, 8);
        fill(ref_src, 8);
        const IMG_PARAM S = descriptor(nullptr, c.sw, c.sh, c.sw, 8, 0, 0, c.sw, c.sh);
        const IMG_PARAM D = descriptor(nullptr, c.dw, c.dh, c.dw, 8, 0, 0, c.dw, c.dh);
        for (int interp = 0; interp <= 4; ++interp) {
            for (int flag = 0; flag <= 1; ++flag) {
                SCOPED_TRACE(testing::Message() << "pitches " << c.ps << ", " << c.pd << " interp "
                                                << interp << " flag " << flag);
                fill(dst, 9);
                fill(ref_dst, 9);
                const auto in = static_cast<IMAGE_INTERPOLATION>(interp);
                Resize_dispatch(ref_dst.y.data(), ref_dst.u.data(), ref_dst.v.data(),
                                ref_src.y.data(), ref_src.u.data(), ref_src.v.data(), c.dw, c.sw, S,
                                D, in, 0);
                Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), c.pd, c.ps, S, D, in, flag);
                EXPECT_SAME_FRAME(dst, ref_dst);
                EXPECT_GE(last_written_row(dst.v, 9), 0);
            }
        }
    }
}

// Bottom-up 32-bit bitmaps: a tall region whose top rows lie past 2^31 bytes.
TEST_P(LargeFrames, BitmapKernelsTallRegion) {
    const int sw = 24, sh = kTall, dw = 20, dh = 13000;
    Plane src(4 * sw, sh, kBigPitch), ref_src(4 * sw, sh, 4 * sw);
    Plane dst(4 * dw, dh, kBigPitch), ref_dst(4 * dw, dh, 4 * dw);
    Plane mask(sw, sh, kBigPitch), ref_mask(sw, sh, sw);
    fill(src, 31);
    fill(ref_src, 31);
    fill(mask, 32);
    fill(ref_mask, 32);
    auto src_desc = [&](Plane& p, int bits, int bytes) {
        return descriptor(p.data(), sw, sh, p.pitch(), bits, 2, 5, sw - 3 - (bytes == 1), sh - 9);
    };
    auto dst_desc = [&](Plane& p) {
        return descriptor(p.data(), dw, dh, p.pitch(), 32, 1, 3, dw - 3, dh - 7);
    };
    enum Call { kResize0, kResize1, kResize2, kResize3, kAlpha, kMask8, kMask32 };
    for (int call = kResize0; call <= kMask32; ++call) {
        SCOPED_TRACE(testing::Message() << "call " << call);
        fill(dst, 33);
        fill(ref_dst, 33);
        IMG_PARAM d = dst_desc(dst), rd = dst_desc(ref_dst);
        if (call <= kResize3) {
            const auto in = static_cast<IMAGE_INTERPOLATION>(call);
            const IMG_PARAM s = src_desc(src, 32, 4), rs = src_desc(ref_src, 32, 4);
            ASSERT_EQ(ImageResize(rs, rd, in), 1);
            ASSERT_EQ(ImageResize(s, d, in), 1);
        } else if (call == kAlpha) {
            const IMG_PARAM s = src_desc(src, 32, 4), rs = src_desc(ref_src, 32, 4);
            ASSERT_EQ(ImageAlphaResize(rs, rd, INTERPOLATION_BILINEAR), 1);
            ASSERT_EQ(ImageAlphaResize(s, d, INTERPOLATION_BILINEAR), 1);
        } else if (call == kMask8) {
            const IMG_PARAM m = src_desc(mask, 8, 1), rm = src_desc(ref_mask, 8, 1);
            ASSERT_EQ(ImageStretchMask(rm, rd), 1);
            ASSERT_EQ(ImageStretchMask(m, d), 1);
        } else {
            // 32-bit mask samples, their last byte the value.
            const IMG_PARAM m = src_desc(src, 32, 4), rm = src_desc(ref_src, 32, 4);
            ASSERT_EQ(ImageStretchMask(rm, rd), 1);
            ASSERT_EQ(ImageStretchMask(m, d), 1);
        }
        EXPECT_SAME_PLANE(dst, ref_dst);
        EXPECT_GE(last_written_row(ref_dst, 33), dh - 4);
    }
}

// 8-bit planes: bottom-up bilinear, top-down nearest and simulated bilinear,
// and the chroma-plane kernels, all on tall regions with a big pitch.
TEST_P(LargeFrames, PlaneKernelsTallRegion) {
    const int sw = 72, sh = kTall, dw = 60, dh = 14000;
    Plane src(sw, sh, kBigPitch), ref_src(sw, sh, sw);
    Plane dst(dw, dh, kBigPitch), ref_dst(dw, dh, dw);
    fill(src, 41);
    fill(ref_src, 41);
    auto src_desc = [&](Plane& p) {
        return descriptor(p.data(), sw, sh, p.pitch(), 8, 3, 7, sw - 5, sh - 12);
    };
    auto dst_desc = [&](Plane& p) {
        return descriptor(p.data(), dw, dh, p.pitch(), 8, 2, 4, dw - 6, dh - 9);
    };
    using Kernel = int (*)(IMG_PARAM const&, IMG_PARAM&);
    const Kernel kernels[] = {DIB_ResizeBiLiner8, DIB_ResizeNear8, DIB_ResizeBiLinerY_Simulate};
    for (Kernel k : kernels) {
        fill(dst, 43);
        fill(ref_dst, 43);
        const IMG_PARAM s = src_desc(src), rs = src_desc(ref_src);
        IMG_PARAM d = dst_desc(dst), rd = dst_desc(ref_dst);
        ASSERT_EQ(k(rs, rd), 1);
        ASSERT_EQ(k(s, d), 1);
        EXPECT_SAME_PLANE(dst, ref_dst);
        EXPECT_GE(last_written_row(ref_dst, 43), dh - 10);
    }
    for (int interp = 0; interp <= 2; ++interp) {
        SCOPED_TRACE(testing::Message() << "interp " << interp);
        const auto in = static_cast<IMAGE_INTERPOLATION>(interp);
        fill(dst, 44);
        fill(ref_dst, 44);
        const IMG_PARAM s = src_desc(src), rs = src_desc(ref_src);
        IMG_PARAM d = dst_desc(dst), rd = dst_desc(ref_dst);
        ASSERT_EQ(ImageResize8(rs, rd, in), 1);
        ASSERT_EQ(ImageResize8(s, d, in), 1);
        EXPECT_SAME_PLANE(dst, ref_dst);
        EXPECT_GE(last_written_row(ref_dst, 44), dh - 10);
    }
}

// Chroma planes addressed with luma geometry: the planes are half as tall as
// the regions the descriptors name.
TEST_P(LargeFrames, ChromaKernelsTallRegion) {
    const int sw = 96, sh = 2 * kTall, dw = 80, dh = 2 * 12000;
    Plane src(sw / 2, sh / 2, kBigPitch), ref_src(sw / 2, sh / 2, sw / 2);
    Plane dst(dw / 2, dh / 2, kBigPitch), ref_dst(dw / 2, dh / 2, dw / 2);
    fill(src, 51);
    fill(ref_src, 51);
    for (int interp = 0; interp <= 2; ++interp) {
        SCOPED_TRACE(testing::Message() << "interp " << interp);
        fill(dst, 52);
        fill(ref_dst, 52);
        const auto in = static_cast<IMAGE_INTERPOLATION>(interp);
        const IMG_PARAM s = descriptor(src.data(), sw, sh, src.pitch(), 8, 4, 6, sw - 8, sh - 10);
        const IMG_PARAM rs =
            descriptor(ref_src.data(), sw, sh, ref_src.pitch(), 8, 4, 6, sw - 8, sh - 10);
        IMG_PARAM d = descriptor(dst.data(), dw, dh, dst.pitch(), 8, 2, 4, dw - 4, dh - 8);
        IMG_PARAM rd = descriptor(ref_dst.data(), dw, dh, ref_dst.pitch(), 8, 2, 4, dw - 4, dh - 8);
        ASSERT_EQ(ImageResizeUV(rs, rd, in), 1);
        ASSERT_EQ(ImageResizeUV(s, d, in), 1);
        EXPECT_SAME_PLANE(dst, ref_dst);
        EXPECT_GE(last_written_row(ref_dst, 52), dh / 2 - 10);
    }
}

// The imaging stand-in's four calls with steps of about 1 MiB.
TEST_P(LargeFrames, ImagingCallsBigStep) {
    const int sw = 64, sh = kTall;
    Plane src(sw, sh, kBigPitch), ref_src(sw, sh, sw);
    fill(src, 61);
    fill(ref_src, 61);
    const IppiSize size = {sw, sh};
    const IppiRect roi = {3, 5, sw - 6, sh - 9};

    {
        const int dw = 50, dh = 12500;
        Plane dst(dw, dh, kBigPitch), ref_dst(dw, dh, dw);
        const IppiSize out = {dw - 2, dh - 3};
        const double fx = double(out.width) / roi.width, fy = double(out.height) / roi.height;
        for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC}) {
            SCOPED_TRACE(testing::Message() << "resize interp " << interp);
            fill(dst, 62);
            fill(ref_dst, 62);
            ASSERT_EQ(zt_ippiResize_8u_C1R(ref_src.data(), size, sw, roi, ref_dst.row(2) + 1, dw,
                                           out, fx, fy, interp),
                      ztStsNoErr);
            ASSERT_EQ(zt_ippiResize_8u_C1R(src.data(), size, kBigPitch, roi, dst.row(2) + 1,
                                           kBigPitch, out, fx, fy, interp),
                      ztStsNoErr);
            EXPECT_SAME_PLANE(dst, ref_dst);
            EXPECT_GE(last_written_row(ref_dst, 62), dh - 8);

            fill(dst, 63);
            fill(ref_dst, 63);
            ASSERT_EQ(zt_ippiResizeCenter_8u_C1R(ref_src.data(), size, sw, roi, ref_dst.data(), dw,
                                                 IppiSize{dw, dh}, 0.8, 0.75, 30.0, 9000.0, interp),
                      ztStsNoErr);
            ASSERT_EQ(
                zt_ippiResizeCenter_8u_C1R(src.data(), size, kBigPitch, roi, dst.data(), kBigPitch,
                                           IppiSize{dw, dh}, 0.8, 0.75, 30.0, 9000.0, interp),
                ztStsNoErr);
            EXPECT_SAME_PLANE(dst, ref_dst);
            EXPECT_GE(last_written_row(ref_dst, 63), 0);
        }
    }
    {
        // Half turn into a tall plane; quarter turns into a wide one.
        struct Turn {
            double angle, xs, ys;
            int dw, dh;
        };
        const Turn turns[] = {{180, double(sw), double(sh), sw, sh},
                              {90, 0, double(sw), sh, sw},
                              {270, double(sh), 0, sh, sw},
                              {30, 40, 20, sw, sh}};
        for (const Turn& t : turns) {
            for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR}) {
                SCOPED_TRACE(testing::Message() << "rotate " << t.angle << " interp " << interp);
                const int dpitch = t.dh == sh ? kBigPitch : t.dw;
                Plane dst(t.dw, t.dh, dpitch), ref_dst(t.dw, t.dh, t.dw);
                fill(dst, 64);
                fill(ref_dst, 64);
                const IppiRect droi = {1, 2, t.dw - 1, t.dh - 2};
                ASSERT_EQ(zt_ippiRotate_8u_C1R(ref_src.data(), size, sw, roi, ref_dst.data(), t.dw,
                                               droi, t.angle, t.xs, t.ys, interp),
                          ztStsNoErr);
                ASSERT_EQ(zt_ippiRotate_8u_C1R(src.data(), size, kBigPitch, roi, dst.data(), dpitch,
                                               droi, t.angle, t.xs, t.ys, interp),
                          ztStsNoErr);
                EXPECT_SAME_PLANE(dst, ref_dst);
                EXPECT_GE(last_written_row(ref_dst, 64), 0);
            }
        }
    }
    {
        Plane dst(sw, sh, kBigPitch - 64), ref_dst(sw, sh, sw);
        for (int axis : {ZT_AXS_HORIZONTAL, ZT_AXS_VERTICAL, ZT_AXS_BOTH}) {
            SCOPED_TRACE(testing::Message() << "mirror axis " << axis);
            ASSERT_EQ(zt_ippiMirror_8u_C1R(ref_src.data(), sw, ref_dst.data(), sw, size, axis),
                      ztStsNoErr);
            ASSERT_EQ(
                zt_ippiMirror_8u_C1R(src.data(), kBigPitch, dst.data(), dst.pitch(), size, axis),
                ztStsNoErr);
            EXPECT_SAME_PLANE(dst, ref_dst);
            // In place, on both planes.
            ASSERT_EQ(
                zt_ippiMirror_8u_C1R(src.data(), kBigPitch, src.data(), kBigPitch, size, axis),
                ztStsNoErr);
            ASSERT_EQ(zt_ippiMirror_8u_C1R(ref_src.data(), sw, ref_src.data(), sw, size, axis),
                      ztStsNoErr);
            EXPECT_SAME_PLANE(src, ref_src);
        }
    }
}

}  // namespace
