// The plane calls of vframe_image.h: the layout vframe_image_wrap gives, every
// result code with nothing written, the turns, mirror and flip against a
// per-plane reference on every path (odd sizes, strides of each plane's own,
// planes at guard pages, in place), each plane of vframe_scale as the one-plane
// resize of its crop rectangle, and bands on the pool giving the bytes of the
// calling thread alone.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageApi/image_bands.h"
#include "ImageApi/plane_scale.h"
#include "cpu_paths.h"
#include "image_frame.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "vframe_image.h"

namespace {

using image_test::Frame;
using image_test::Op;
using image_test::run;
using vframe_test::Plane;

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when Op grows; a value outside the list falls through to "?". The names only label failure
// traces.
const char* op_name(Op op) {
    switch (op) {
        case Op::k90: return "90";
        case Op::k180: return "180";
        case Op::k270: return "270";
        case Op::kMirror: return "mirror";
        case Op::kFlip: return "flip";
    }
    return "?";
}

// True for the two turns whose destination is h x w for a w x h source. The tests size destination
// frames by it and skip the in-place pass for these turns.
bool swaps_sides(Op op) { return op == Op::k90 || op == Op::k270; }

// The source sample of destination (x, y) in a dw x dh destination plane.
unsigned char reference(Op op, const Plane& s, int x, int y, int dw, int dh) {
    // dw and dh are the destination's sides, so for the quarter turns dh is the source's width and
    // dw its height. Each formula therefore stays inside the source plane for any (x, y) inside
    // the destination.
    switch (op) {
        // A quarter turn counterclockwise. With a 3x2 source the destination is 2x3, so dh is 3:
        // destination (0, 0) reads source (2, 0), the top right corner, and destination (0, 2)
        // reads source (0, 0).
        case Op::k90: return s.at(dh - 1 - y, x);
        case Op::k180: return s.at(dw - 1 - x, dh - 1 - y);
        // A quarter turn clockwise. With a 3x2 source the destination is 2x3, so dw is 2:
        // destination (0, 0) reads source (0, 1), the bottom left corner, and destination (1, 0)
        // reads source (0, 0).
        case Op::k270: return s.at(y, dw - 1 - x);
        case Op::kMirror: return s.at(dw - 1 - x, y);
        case Op::kFlip: return s.at(x, dh - 1 - y);
    }
    return 0;
}

// Samples of dst's planes that differ from the reference over src's.
int wrong_samples(Op op, const Frame& src, const Frame& dst) {
    int wrong = 0;
    // Each plane is checked with its own width and rows, so chroma is turned as a picture of its
    // own and not as a function of the luma coordinates.
    for (int p = 0; p < 3; ++p) {
        const Plane& d = dst.plane(p);
        for (int y = 0; y < d.rows(); ++y)
            for (int x = 0; x < d.width(); ++x)
                wrong += d.at(x, y) != reference(op, src.plane(p), x, y, d.width(), d.rows());
    }
    return wrong;
}

// ---- vframe_image_wrap ------------------------------------------------------

TEST(ImageWrap, PlanesFollowEachOtherInTheFormatsOrder) {
    struct Case {
        int format, w, h;
        ptrdiff_t stride;
    };
    const Case cases[] = {{VFRAME_I420, 5, 3, 5}, {VFRAME_YV12, 5, 3, 5},
                          {VFRAME_I420, 1, 1, 1}, {VFRAME_YV12, 7, 5, 10},
                          {VFRAME_I420, 6, 4, 9}, {VFRAME_YV12, 16384, 2, 16384}};
    // One byte is enough although the layouts span far more, because the test only compares
    // addresses. It holds as long as the wrap computes pointers without reading or writing
    // samples.
    std::vector<uint8_t> buffer(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.format << " " << k.w << "x" << k.h << " " << k.stride);
        vframe_image im{};
        ASSERT_EQ(vframe_image_wrap(&im, k.format, k.w, k.h, buffer.data(), k.stride), VFRAME_OK);
        // The chroma stride is half the luma stride rounded up, not half the width. For 6x4 with
        // stride 9 it is 5, although a chroma row has 3 samples. ch is the chroma row count, also
        // rounded up.
        const ptrdiff_t cs = (k.stride + 1) / 2, ch = (k.h + 1) / 2;
        // For 5x3 with stride 5 the luma takes 15 bytes, so the first chroma plane starts at 15.
        // With cs = 3 and ch = 2 the second starts at 21.
        uint8_t* first = buffer.data() + k.stride * k.h;
        uint8_t* second = first + cs * ch;
        EXPECT_EQ(im.format, k.format);
        EXPECT_EQ(im.width, k.w);
        EXPECT_EQ(im.height, k.h);
        EXPECT_EQ(im.plane[0], buffer.data());
        // plane[1] is U and plane[2] is V in either format; only their places in memory change.
        // I420 stores U first, YV12 stores V first, so the two expectations swap.
        EXPECT_EQ(im.plane[1], k.format == VFRAME_I420 ? first : second);
        EXPECT_EQ(im.plane[2], k.format == VFRAME_I420 ? second : first);
        EXPECT_EQ(im.stride[0], k.stride);
        EXPECT_EQ(im.stride[1], cs);
        EXPECT_EQ(im.stride[2], cs);
    }
}

TEST(ImageWrap, RefusalsLeaveTheImageAlone) {
    struct Case {
        const char* what;
        // False passes a null pointer for that argument in place of the real object.
        bool image, buffer;
        int format, w, h;
        ptrdiff_t stride;
        int code;
    };
    // As a stride this is far above the width, so the stride check lets it pass, but multiplied by
    // 16384 rows it exceeds what ptrdiff_t can hold. The size calculation has to notice that
    // instead of wrapping round to a small number.
    const ptrdiff_t huge = PTRDIFF_MAX / 4;
    // Each row breaks one rule and keeps the others. The row for width 16385 has a stride of 16385
    // too, so that the width is the only thing left to refuse.
    const Case cases[] = {
        {"null image", false, true, VFRAME_I420, 4, 4, 4, VFRAME_EINVAL},
        {"null buffer", true, false, VFRAME_I420, 4, 4, 4, VFRAME_EINVAL},
        {"format 0", true, true, 0, 4, 4, 4, VFRAME_EINVAL},
        {"format 5", true, true, 5, 4, 4, 4, VFRAME_EINVAL},
        {"stride below the width", true, true, VFRAME_YV12, 4, 4, 3, VFRAME_EINVAL},
        {"negative stride", true, true, VFRAME_I420, 4, 4, -4, VFRAME_EINVAL},
        {"width 0", true, true, VFRAME_I420, 0, 4, 4, VFRAME_ERANGE},
        {"width 16385", true, true, VFRAME_I420, 16385, 4, 16385, VFRAME_ERANGE},
        {"height 0", true, true, VFRAME_YV12, 4, 0, 4, VFRAME_ERANGE},
        {"height 16385", true, true, VFRAME_YV12, 4, 16385, 4, VFRAME_ERANGE},
        {"bytes no address space holds", true, true, VFRAME_I420, 4, 16384, huge, VFRAME_ERANGE},
    };
    uint8_t buffer[64];
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        vframe_image im;
        // The pattern covers the whole struct, any alignment padding included, so the byte loop
        // below catches a partly filled image as well as a full one. In the null image case the
        // struct is never passed and the loop holds trivially.
        std::memset(&im, 0x5a, sizeof im);
        EXPECT_EQ(vframe_image_wrap(k.image ? &im : nullptr, k.format, k.w, k.h,
                                    k.buffer ? buffer : nullptr, k.stride),
                  k.code);
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(&im);
        for (size_t i = 0; i < sizeof im; ++i) ASSERT_EQ(raw[i], 0x5a) << "byte " << i;
    }
    // An 8x8 frame with stride 8 needs 64 + 2 * 16 bytes, but only 51 addresses are left from here
    // to the top. The end of the last plane would wrap past zero, which must be refused although
    // the size alone is fine.
    uint8_t* top = reinterpret_cast<uint8_t*>(UINTPTR_MAX - 50);  // 96 bytes needed
    vframe_image im{};
    EXPECT_EQ(vframe_image_wrap(&im, VFRAME_I420, 8, 8, top, 8), VFRAME_ERANGE);
}

// ---- result codes ----------------------------------------------------------

enum class Call { kScale, kRotate, kMirror, kFlip };

// A valid call of each kind on frames with padded rows; a case changes one
// thing. The destination of the resize is 5x4, of the quarter turn 7x9.
struct Trial {
    // The tests on call in the sizes of dst read the parameter, not the member. s and d are
    // descriptors of the frames' planes, so a case can bend a stride or pointer in them while the
    // frames keep their real layout.
    explicit Trial(Call call)
        : call(call),
          src(9, 7, {2, 1, 3}, 11),
          dst(call == Call::kScale    ? 5
              : call == Call::kRotate ? 7
                                      : 9,
              call == Call::kScale    ? 4
              : call == Call::kRotate ? 9
                                      : 7,
              {1, 2, 0}, 12),
          s(src.image()),
          d(dst.image()) {}
    int run() {
        switch (call) {
            case Call::kScale: return vframe_scale(sp, crop_ptr, dp, filter, flags);
            case Call::kRotate: return vframe_rotate(sp, dp, degrees, flags);
            case Call::kMirror: return vframe_mirror(sp, dp, flags);
            case Call::kFlip: return vframe_flip(sp, dp, flags);
        }
        // Reached only by a value outside Call. 1 is no result code, as the text test below shows,
        // so it matches no expected code in the table.
        return 1;
    }
    Call call;
    // Members are initialised in the order of declaration: the frames must stand before s and d,
    // which are taken from them.
    Frame src, dst;
    vframe_image s, d;
    // Lies inside the 9x7 source with one sample to spare on the left, top, right and bottom, so a
    // case can push one edge out by changing a single field.
    vframe_rect crop{1, 1, 7, 5};
    const vframe_rect* crop_ptr = &crop;
    int filter = VFRAME_FILTER_BILINEAR, degrees = 90;
    unsigned flags = 0;
    // sp, dp and crop_ptr point into this same object, and a case may replace them with null. A
    // copied Trial would still point at the members of the one it was copied from, so the test
    // builds a new one in place for each case.
    const vframe_image* sp = &s;
    vframe_image* dp = &d;
};

TEST(ImageErrors, EveryCodeIsReachedAndNothingIsWritten) {
    using C = Call;
    struct Case {
        const char* what;
        Call call;
        // Applied to a fresh, valid Trial just before the call; it may change descriptors,
        // pointers and arguments, or switch on the scratch failure.
        std::function<void(Trial&)> change;
        int code;
    };
    // Nine addresses are left from here up. The V plane of the 9x7 source is 5x4 samples, at least
    // 20 bytes, so its span cannot fit below the top.
    uint8_t* top = reinterpret_cast<uint8_t*>(UINTPTR_MAX - 8);
    // Where two rules meet, the table fixes which code wins. Width 16385 leaves the strides too
    // short for the row, yet ERANGE is expected, so sizes must be judged before strides. Format 0
    // is set on both images so that a mere difference cannot explain the refusal. A crop of x = 2
    // and width INT_MAX would overflow a plain int sum. Only mirror and flip may run in place, and
    // only when every plane pointer and stride agrees and the planes are apart from one another.
    const Case cases[] = {
        {"null source", C::kScale, [](Trial& t) { t.sp = nullptr; }, VFRAME_EINVAL},
        {"null destination", C::kRotate, [](Trial& t) { t.dp = nullptr; }, VFRAME_EINVAL},
        {"null U plane", C::kScale, [](Trial& t) { t.s.plane[1] = nullptr; }, VFRAME_EINVAL},
        {"null V plane", C::kFlip, [](Trial& t) { t.d.plane[2] = nullptr; }, VFRAME_EINVAL},
        {"Y stride below the row", C::kScale, [](Trial& t) { t.s.stride[0] = 8; }, VFRAME_EINVAL},
        {"V stride below the row", C::kMirror, [](Trial& t) { t.d.stride[2] = 4; }, VFRAME_EINVAL},
        {"negative stride", C::kRotate, [](Trial& t) { t.d.stride[1] = -4; }, VFRAME_EINVAL},
        {"unknown format", C::kScale, [](Trial& t) { t.s.format = t.d.format = 0; }, VFRAME_EINVAL},
        {"formats differ", C::kMirror, [](Trial& t) { t.d.format = VFRAME_YV12; }, VFRAME_EINVAL},
        {"filter 5", C::kScale, [](Trial& t) { t.filter = 5; }, VFRAME_EINVAL},
        {"filter -1", C::kScale, [](Trial& t) { t.filter = -1; }, VFRAME_EINVAL},
        {"flag bit 2", C::kScale, [](Trial& t) { t.flags = 1u << 2; }, VFRAME_EINVAL},
        {"flag bit 7", C::kFlip, [](Trial& t) { t.flags = 1u << 7; }, VFRAME_EINVAL},
        {"count without VFRAME_PARALLEL", C::kRotate, [](Trial& t) { t.flags = 4u << 8; },
         VFRAME_EINVAL},
        {"VFRAME_THREADS(65)", C::kMirror, [](Trial& t) { t.flags = VFRAME_THREADS(65); },
         VFRAME_EINVAL},
        {"VFRAME_THREADS(-1)", C::kScale, [](Trial& t) { t.flags = VFRAME_THREADS(-1); },
         VFRAME_EINVAL},
        {"angle 0", C::kRotate, [](Trial& t) { t.degrees = 0; }, VFRAME_EINVAL},
        {"angle 45", C::kRotate, [](Trial& t) { t.degrees = 45; }, VFRAME_EINVAL},
        {"angle 360", C::kRotate, [](Trial& t) { t.degrees = 360; }, VFRAME_EINVAL},
        {"angle -90", C::kRotate, [](Trial& t) { t.degrees = -90; }, VFRAME_EINVAL},
        {"half turn into the quarter turn's size", C::kRotate, [](Trial& t) { t.degrees = 180; },
         VFRAME_EINVAL},
        {"mirror into another size", C::kMirror, [](Trial& t) { t.d.width = 8; }, VFRAME_EINVAL},
        {"flip into another size", C::kFlip, [](Trial& t) { t.d.height = 6; }, VFRAME_EINVAL},
        {"width 0", C::kScale, [](Trial& t) { t.s.width = 0; }, VFRAME_ERANGE},
        {"width 16385", C::kMirror, [](Trial& t) { t.s.width = t.d.width = 16385; }, VFRAME_ERANGE},
        {"height 16385", C::kScale, [](Trial& t) { t.d.height = 16385; }, VFRAME_ERANGE},
        {"height -1", C::kFlip, [](Trial& t) { t.d.height = -1; }, VFRAME_ERANGE},
        {"crop left of the frame", C::kScale, [](Trial& t) { t.crop.x = -1; }, VFRAME_ERANGE},
        {"crop past the right edge", C::kScale, [](Trial& t) { t.crop.width = 9; }, VFRAME_ERANGE},
        {"crop past the bottom", C::kScale, [](Trial& t) { t.crop.y = 3; }, VFRAME_ERANGE},
        {"empty crop", C::kScale, [](Trial& t) { t.crop.height = 0; }, VFRAME_ERANGE},
        {"crop sum past INT_MAX", C::kScale, [](Trial& t) { t.crop.x = 2, t.crop.width = INT_MAX; },
         VFRAME_ERANGE},
        {"span beyond any address space", C::kScale,
         [](Trial& t) { t.s.stride[0] = PTRDIFF_MAX / 2; }, VFRAME_ERANGE},
        {"resize with a stride above INT_MAX", C::kScale,
         [](Trial& t) { t.d.stride[1] = ptrdiff_t{INT_MAX} + 1; }, VFRAME_ERANGE},
        {"plane at the top of the address space", C::kRotate,
         [top](Trial& t) { t.s.plane[2] = top; }, VFRAME_ERANGE},
        {"scratch memory refused", C::kScale,
         [](Trial&) { vframe_internal::set_image_scratch_failure_for_testing(true); },
         VFRAME_ENOMEM},
        {"destination Y one byte into source Y", C::kScale,
         [](Trial& t) { t.d.plane[0] = t.s.plane[0] + 1; }, VFRAME_EOVERLAP},
        {"destination U is source V", C::kMirror, [](Trial& t) { t.d.plane[1] = t.s.plane[2]; },
         VFRAME_EOVERLAP},
        {"destination U and V the same plane", C::kFlip,
         [](Trial& t) { t.d.plane[2] = t.d.plane[1], t.d.stride[2] = t.d.stride[1]; },
         VFRAME_EOVERLAP},
        {"destination V from the padding of source Y on", C::kMirror,
         [](Trial& t) { t.d.plane[2] = t.s.plane[0] + 9; }, VFRAME_EOVERLAP},
        {"in place but for a stride", C::kMirror,
         [](Trial& t) { t.d = t.s, t.d.stride[1] = t.s.stride[1] - 1; }, VFRAME_EOVERLAP},
        {"in place but for one plane", C::kFlip,
         [](Trial& t) { t.d = t.s, t.d.plane[2] = t.s.plane[2] + 1; }, VFRAME_EOVERLAP},
        {"in place with U and V the same plane", C::kMirror,
         [](Trial& t) { t.s.plane[2] = t.s.plane[1], t.s.stride[2] = t.s.stride[1], t.d = t.s; },
         VFRAME_EOVERLAP},
        {"half turn in place", C::kRotate, [](Trial& t) { t.degrees = 180, t.d = t.s; },
         VFRAME_EOVERLAP},
        {"resize in place", C::kScale, [](Trial& t) { t.crop_ptr = nullptr, t.d = t.s; },
         VFRAME_EOVERLAP},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Trial t(k.call);
        k.change(t);
        // Marked after the change, so the snapshot is what the call really finds. Cases that set d
        // to s redirect only the descriptor; both frames are still watched, whichever one the call
        // would write to.
        t.src.mark();
        t.dst.mark();
        EXPECT_EQ(t.run(), k.code);
        // The failure switch is global to the library, not part of the Trial. It is cleared after
        // every case, before the checks, or each later resize that needs scratch memory would be
        // refused too.
        vframe_internal::set_image_scratch_failure_for_testing(false);
        EXPECT_EQ(t.src.changed(), 0);
        EXPECT_EQ(t.dst.changed(), 0);
    }
}

TEST(ImageErrors, EveryCodeHasItsText) {
    EXPECT_STREQ(vframe_strerror(VFRAME_OK), "success");
    EXPECT_STREQ(vframe_strerror(VFRAME_EINVAL), "invalid argument");
    EXPECT_STREQ(vframe_strerror(VFRAME_ERANGE), "size or position out of range");
    EXPECT_STREQ(vframe_strerror(VFRAME_ENOMEM), "out of memory");
    EXPECT_STREQ(vframe_strerror(VFRAME_EOVERLAP), "source and destination overlap");
    // Values on either side of the defined codes and both ends of int. A lookup that negated or
    // indexed by the code without a range check would go wrong here, since -INT_MIN does not fit
    // in an int.
    for (int unknown : {1, -5, INT_MIN, INT_MAX})
        EXPECT_STREQ(vframe_strerror(unknown), "unknown result code");
}

// ---- turns, mirror, flip -----------------------------------------------------

TEST(ImageTurns, EveryPlaneMatchesTheReferenceOnEveryPath) {
    struct Size {
        int w, h;
    };
    // Single samples, single rows and columns, and odd sides exercise the rounding of chroma: 1x1
    // still has 1x1 chroma planes, and 5x7 has 3x4. The larger sizes leave room for whole vector
    // blocks followed by a remainder.
    const Size sizes[] = {{1, 1},  {2, 1},   {1, 2},  {3, 3},  {5, 7},
                          {17, 9}, {33, 35}, {70, 3}, {66, 40}};
    const std::array<int, 3> pads[] = {{0, 0, 0}, {3, 0, 5}, {1, 7, 2}};
    const Op ops[] = {Op::k90, Op::k180, Op::k270, Op::kMirror, Op::kFlip};
    vframe_test::for_each_path([&](vframe_test::CpuPath) {
        // Declared inside the lambda, so the seeds restart with each path and all paths see the
        // same frames. A failure on one path can then be compared directly with another.
        std::uint32_t seed = 1;
        for (const Size& z : sizes)
            for (const auto& pad : pads)
                for (Op op : ops) {
                    SCOPED_TRACE(testing::Message()
                                 << op_name(op) << " " << z.w << "x" << z.h << " pads " << pad[0]
                                 << "," << pad[1] << "," << pad[2]);
                    Frame src(z.w, z.h, pad, ++seed);
                    const bool swap = swaps_sides(op);
                    // The pads are handed out in another order than in the source: {3, 0, 5}
                    // becomes {5, 3, 0}. Code that used the source stride for the destination, or
                    // one plane's stride for another, would then miss. The fresh seed gives the
                    // destination other contents than the source.
                    Frame dst(swap ? z.h : z.w, swap ? z.w : z.h, {pad[2], pad[0], pad[1]}, ++seed);
                    src.mark();
                    dst.mark();
                    vframe_image s = src.image(), d = dst.image();
                    // ASSERT returns from the lambda only, so a failure here ends the remaining
                    // cases of this path.
                    ASSERT_EQ(run(op, &s, &d, 0), VFRAME_OK);
                    // The source must keep every byte. The destination is allowed to change its
                    // samples, so only its padding is compared with the mark.
                    EXPECT_EQ(src.changed(), 0);
                    EXPECT_EQ(dst.changed_padding(), 0);
                    EXPECT_EQ(wrong_samples(op, src, dst), 0);
                    // The quarter and half turns stop here, because a turn onto its own source is
                    // refused with VFRAME_EOVERLAP.
                    if (op != Op::kMirror && op != Op::kFlip) continue;
                    // In place: the same image as source and destination.
                    Frame same = src;
                    vframe_image both = same.image();
                    same.mark();
                    ASSERT_EQ(run(op, &both, &both, 0), VFRAME_OK);
                    EXPECT_EQ(same.changed_padding(), 0);
                    // src serves as the reference, since the in-place call has overwritten the
                    // samples it started from.
                    EXPECT_EQ(wrong_samples(op, src, same), 0) << "in place";
                }
    });
}

// A plane of 4 MiB and more is flipped with stores that bypass the cache from
// each row's first 16-byte boundary on: an odd width and padded rows put that
// boundary at every offset, the last row ends at the guard page, and bands on
// three threads store the same way as the single call.
TEST(ImageTurns, FlipOfALargePlaneMatchesRowForRow) {
    // 2049 * 2049 is 4198401, just above the 4194304 of 4 MiB, so the luma plane passes the
    // threshold with an odd side. Chroma is 1025x1025, about a quarter of that, and stays below
    // it. Changing these numbers can silently drop the large path from the test.
    const int w = 2049, h = 2049;  // luma 4.2 MB; chroma 1 MB, plain stores
    Frame src(w, h, {5, 3, 0}, 7);
    for (unsigned flags : {0u, unsigned(VFRAME_THREADS(3))}) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        // A new destination for each flag value, so rows written by the single call cannot stand
        // in for rows a band left out.
        Frame dst(w, h, {3, 0, 9}, 8);
        dst.mark();
        vframe_image s = src.image(), d = dst.image();
        ASSERT_EQ(vframe_flip(&s, &d, flags), VFRAME_OK);
        EXPECT_EQ(dst.changed_padding(), 0);
        for (int p = 0; p < 3; ++p) {
            const Plane& sp = src.plane(p);
            const Plane& dp = dst.plane(p);
            int wrong_rows = 0;
            // Destination row y must equal source row rows - 1 - y. Only width bytes are compared,
            // because the padding of the two frames differs and is checked separately above.
            for (int y = 0; y < dp.rows(); ++y)
                wrong_rows += std::memcmp(dp.row(y), sp.row(dp.rows() - 1 - y),
                                          static_cast<std::size_t>(dp.width())) != 0;
            EXPECT_EQ(wrong_rows, 0) << "plane " << p;
        }
    }
}

// ---- the resize ------------------------------------------------------------

// Each plane of vframe_scale is the one-plane resize of its rectangle of the
// crop (luma: the crop; chroma: from x / 2, y / 2, (w + 1) / 2 x (h + 1) / 2)
// to the whole destination plane, with AUTO settled on the luma sizes, and
// the same for either format.
TEST(ImageScale, EachPlaneIsTheOnePlaneResizeOfItsCropRectangle) {
    using vframe_internal::ScaleFilter;
    struct Case {
        int sw, sh;
        bool has_crop;
        vframe_rect crop;
        int dw, dh, filter;
        unsigned flags;
        // The filter the reference resize is run with. It equals filter except for AUTO, where it
        // states the choice the call is expected to make.
        ScaleFilter settled;
    };
    // In the AUTO rows, area is expected only where both sides shrink: 9x7 to 5x4 and 11x7 to 6x3.
    // One side that grows or stays, as in 9x7 to 5x9 or 11x7 to 11x3, gives bilinear. With a crop
    // it is the crop's size that counts, not the frame's. The 1x1 crop at (19, 14) of 20x15 maps
    // to chroma (9, 7), the last sample of a 10x8 plane.
    const Case cases[] = {
        {9, 7, false, {}, 5, 4, VFRAME_FILTER_AUTO, 0, ScaleFilter::kArea},
        {9, 7, false, {}, 5, 9, VFRAME_FILTER_AUTO, 0, ScaleFilter::kBilinear},
        {9, 7, false, {}, 9, 7, VFRAME_FILTER_AUTO, VFRAME_GRID_CORNER, ScaleFilter::kBilinear},
        {20,
         15,
         true,
         {3, 5, 11, 7},
         6,
         3,
         VFRAME_FILTER_AUTO,
         VFRAME_GRID_CORNER,
         ScaleFilter::kArea},
        {20, 15, true, {3, 5, 11, 7}, 11, 3, VFRAME_FILTER_AUTO, 0, ScaleFilter::kBilinear},
        {20, 15, true, {1, 2, 11, 7}, 11, 7, VFRAME_FILTER_NEAREST, 0, ScaleFilter::kNearest},
        {20,
         15,
         true,
         {4, 1, 9, 13},
         17,
         31,
         VFRAME_FILTER_CUBIC,
         VFRAME_GRID_CORNER,
         ScaleFilter::kCubic},
        {20, 15, true, {19, 14, 1, 1}, 3, 2, VFRAME_FILTER_BILINEAR, 0, ScaleFilter::kBilinear},
        {1, 1, false, {}, 3, 3, VFRAME_FILTER_AREA, 0, ScaleFilter::kArea},
        {853, 480, true, {1, 1, 851, 477}, 427, 241, VFRAME_FILTER_AREA, 0, ScaleFilter::kArea},
    };
    for (const Case& k : cases) {
        for (int format : {VFRAME_I420, VFRAME_YV12}) {
            SCOPED_TRACE(testing::Message()
                         << k.sw << "x" << k.sh << " crop " << k.crop.x << "," << k.crop.y << " "
                         << k.crop.width << "x" << k.crop.height << " to " << k.dw << "x" << k.dh
                         << " filter " << k.filter << " format " << format);
            Frame src(k.sw, k.sh, {3, 1, 2}, 7, format);
            Frame dst(k.dw, k.dh, {0, 5, 1}, 8, format);
            vframe_image s = src.image(), d = dst.image();
            ASSERT_EQ(vframe_scale(&s, k.has_crop ? &k.crop : nullptr, &d, k.filter, k.flags),
                      VFRAME_OK);
            // A null crop stands for the whole frame.
            const vframe_rect c = k.has_crop ? k.crop : vframe_rect{0, 0, k.sw, k.sh};
            const auto grid = (k.flags & VFRAME_GRID_CORNER) ? vframe_internal::ScaleGrid::kCorner
                                                             : vframe_internal::ScaleGrid::kCentre;
            for (int p = 0; p < 3; ++p) {
                const Plane& sp = src.plane(p);
                // The crop {3, 5, 11, 7} gives chroma from (1, 2), 6x4. The origin rounds down and
                // the size rounds up, each on its own, so an odd origin moves chroma by half a
                // luma sample.
                const int x = p ? c.x / 2 : c.x, y = p ? c.y / 2 : c.y;
                const vframe_internal::ConstPlane from{sp.row(y) + x, sp.pitch(),
                                                       p ? (c.width + 1) / 2 : c.width,
                                                       p ? (c.height + 1) / 2 : c.height};
                // The reference plane has no padding, its pitch being the width, so it is compared
                // with the destination row by row and never as one block.
                Plane want(dst.plane(p).width(), dst.plane(p).rows(), dst.plane(p).width());
                const vframe_internal::MutPlane to{want.data(), want.pitch(), want.width(),
                                                   want.rows()};
                // The extra byte keeps the vector from being empty, so data() is a real pointer
                // even if no scratch is needed.
                std::vector<std::uint8_t> scratch(
                    vframe_internal::scale_scratch_bytes(from, to, k.settled, grid) + 1);
                // The range 0 to to.height does the plane in one piece, on this thread. kSettled
                // is passed in place of AUTO, because a choice made from chroma sizes might differ
                // from the luma one.
                ASSERT_EQ(vframe_internal::scale_plane_rows(from, to, k.settled, grid, 0, to.height,
                                                            scratch.data()),
                          0);
                int wrong = 0;
                for (int r = 0; r < want.rows(); ++r)
                    wrong += std::memcmp(want.row(r), dst.plane(p).row(r), want.width()) != 0;
                EXPECT_EQ(wrong, 0) << "rows of plane " << p;
            }
        }
    }
}

// ---- bands -------------------------------------------------------------------

TEST(ImageBands, SmallFramesGetFewerBandsThanThreads) {
    using vframe_internal::BandWork;
    struct Case {
        int threads, rows;
        // The count is multiplied by the least work of the kind under test, so the table holds
        // whatever that minimum is. Values from 1 << 40 up are passed as they are.
        long long work;  // in minimum band works, or absolute when huge
        int bands;
    };
    const Case cases[] = {
        {8, 1080, 8, 8},            // enough work for every thread
        {64, 2160, 1LL << 40, 64},  // the most there are
        {16, 9, 1LL << 40, 4},      // no more than half the rows
        {16, 1, 1LL << 40, 1},      // one row
        {8, 480, 3, 3},             // a minimum of work per band
        {8, 480, 0, 1},             // too little for two
        {1, 1080, 1LL << 40, 1},    // one thread asked for
    };
    for (BandWork kind : {BandWork::kResize, BandWork::kBytes})
        for (bool awake : {true, false}) {
            const long long least = vframe_internal::image_min_band_work(kind, awake);
            ASSERT_GT(least, 0);
            for (const Case& k : cases) {
                // The added half of a minimum makes rounding visible: 3 becomes 3.5 minimum works
                // and must still give 3 bands, and 0 becomes half a minimum, which must give one
                // band and not none.
                const long long work = k.work >= (1LL << 40) ? k.work : k.work * least + least / 2;
                EXPECT_EQ(vframe_internal::image_band_count(k.threads, k.rows, work, kind, awake),
                          k.bands)
                    << k.threads << " threads, " << k.rows << " rows, " << work << " of work"
                    << (awake ? "" : ", parked");
            }
        }
}

// The bands of the calls' geometries from 16x16 up, on 8 and 16 threads, to
// workers awake and parked: one band up to 512x512 (a band must repay its
// hand-off), never fewer for a larger frame, never more for parked workers
// than for awake ones, every band holding the least work of its kind, and
// every thread's band on a 4K frame (at least 8; 4 to parked workers).
TEST(ImageBands, TheBandCountFollowsTheWorkOfEachCall) {
    using vframe_internal::BandWork;
    using vframe_internal::bytes_band_count;
    using vframe_internal::image_min_band_work;
    using vframe_internal::scale_band_count;
    // Samples in all three planes: 16x16 gives 256 + 2 * 64 = 384.
    const auto samples = [](long long w, long long h) {
        return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    };
    for (int threads : {8, 16})
        for (bool awake : {true, false}) {
            SCOPED_TRACE(testing::Message() << threads << " threads" << (awake ? "" : ", parked"));
            int last_scale = 1, last_bytes = 1;
            // Sides grow by a quarter, rounded down: 16, 20, 25, 31 and so on. The last side up to
            // 512 is 425, the next is 531, and the largest one reached is 3945, so odd sides are
            // covered too.
            for (int side = 16; side <= 4096; side += side / 4) {
                SCOPED_TRACE(testing::Message() << side << "x" << side);
                // 2:1 (the least work a destination row costs) and 1:2.
                const int down = scale_band_count(threads, side, side, side / 2, side / 2, awake);
                const int up = scale_band_count(threads, side / 2, side / 2, side, side, awake);
                const int bytes = bytes_band_count(threads, side, side, awake);
                if (side <= 512) {
                    EXPECT_EQ(down, 1);
                    EXPECT_EQ(up, 1);
                    EXPECT_EQ(bytes, 1);
                }
                // Compared with the previous, smaller side; the counters start at 1, so a count of
                // zero fails at the first side.
                EXPECT_GE(down, last_scale);
                EXPECT_GE(bytes, last_bytes);
                last_scale = down;
                last_bytes = bytes;
                EXPECT_LE(scale_band_count(threads, side, side, side / 2, side / 2, false),
                          scale_band_count(threads, side, side, side / 2, side / 2, true));
                EXPECT_LE(bytes_band_count(threads, side, side, false),
                          bytes_band_count(threads, side, side, true));
                // The work of a resize is counted as samples read plus samples written.
                const long long down_work = samples(side, side) + samples(side / 2, side / 2);
                // A single band is exempt: a small frame has to be done however little work it
                // holds.
                if (down > 1) {
                    EXPECT_GE(down_work / down, image_min_band_work(BandWork::kResize, awake));
                }
                if (bytes > 1) {
                    // Twice the samples, since each one is read once and written once.
                    EXPECT_GE(2 * samples(side, side) / bytes,
                              image_min_band_work(BandWork::kBytes, awake));
                }
            }
            const int many = awake ? 8 : 4;
            EXPECT_GE(scale_band_count(threads, 3840, 2160, 1920, 1080, awake), many);
            EXPECT_GE(scale_band_count(threads, 3840, 2160, 1600, 900, awake), many);
            EXPECT_GE(bytes_band_count(threads, 3840, 2160, awake), many);
        }
    // Pins the exact count for one common resize. Its work by the measure above is 3110400 +
    // 1382400 = 4492800 samples, enough for two bands on awake workers but one on parked ones. A
    // change to the least band work can shift these two numbers.
    EXPECT_EQ(scale_band_count(8, 1920, 1080, 1280, 720, true), 2);
    EXPECT_EQ(scale_band_count(8, 1920, 1080, 1280, 720, false), 1);
}

// Any work is enough for a band, so that small frames of odd sizes are cut
// into as many bands as their rows allow.
class BandsOfAnySize : public testing::Test {
protected:
    void SetUp() override { vframe_internal::set_image_band_work_for_testing(0); }
    // Both settings are global and outlast the fixture. gtest runs TearDown even after a failed
    // ASSERT in the body, so tests that count on the normal band work are not affected by this
    // one.
    void TearDown() override {
        vframe_internal::set_image_band_work_for_testing(-1);
        SetThreadCount(2);
    }
};

// Every call with VFRAME_THREADS(b), b = 1..16, and VFRAME_PARALLEL gives the
// bytes of the call on the calling thread: every filter in both grids and
// every turn, odd and even sizes, a crop with an odd origin.
TEST_F(BandsOfAnySize, EveryThreadCountGivesTheSingleThreadBytes) {
    struct Geometry {
        int sw, sh;
        bool has_crop;
        vframe_rect crop;
        int dw, dh;
    };
    // The destinations mix odd and even row counts, so band edges fall on rows where chroma does
    // not split evenly. The crops have odd origins and leave a margin inside their frames.
    const Geometry geometries[] = {
        {37, 29, false, {}, 19, 31},
        {64, 48, false, {}, 32, 24},
        {33, 17, true, {3, 1, 27, 15}, 70, 41},
        {96, 65, true, {5, 7, 80, 51}, 41, 33},
    };
    // Three threads in the pool against requests for up to 16, so the result must not depend on
    // how many bands one thread happens to run.
    SetThreadCount(3);
    std::vector<unsigned> thread_flags = {VFRAME_PARALLEL};
    for (int b = 1; b <= 16; ++b) thread_flags.push_back(VFRAME_THREADS(b));

    // Runs call(flags) into dst for flags 0 and each of thread_flags; dst is
    // filled with another value before each call (or with the source, in
    // place), its samples must come out the same and its padding untouched.
    const auto expect_same = [&](Frame& dst, const std::function<int(unsigned)>& call,
                                 unsigned grid, const Frame* in_place_source) {
        // Each refill adds 0x35 and wraps at 256. The step is odd, so the 18 refills of one check
        // all use different values: 0x46, 0x7b, 0xb0 and so on. A sample that a call fails to
        // write then differs between the runs instead of matching by chance.
        unsigned char fill = 0x11;
        const auto refill = [&] {
            dst.fill(fill += 0x35);
            // The previous call has already turned the frame in place. Without the source's bytes
            // put back, a second mirror would undo the first and could not equal the single-thread
            // result.
            if (in_place_source) dst.set_bytes(*in_place_source);
            dst.mark();
        };
        refill();
        ASSERT_EQ(call(grid), VFRAME_OK);
        // A copy, because the next refill overwrites the destination.
        const std::vector<unsigned char> single = dst.samples();
        for (unsigned f : thread_flags) {
            SCOPED_TRACE(testing::Message() << "flags " << std::hex << f);
            refill();
            ASSERT_EQ(call(grid | f), VFRAME_OK);
            EXPECT_TRUE(dst.samples() == single);
            EXPECT_EQ(dst.changed_padding(), 0);
        }
    };
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(testing::Message() << g.sw << "x" << g.sh << " to " << g.dw << "x" << g.dh);
        Frame src(g.sw, g.sh, {1, 4, 0}, 3);
        vframe_image s = src.image();
        Frame scaled(g.dw, g.dh, {2, 0, 3}, 4);
        // Taken once and used for all filters and flags, so filling the frame again must leave its
        // planes at the same addresses.
        vframe_image d = scaled.image();
        // Counting from AUTO to AREA relies on the filter constants being consecutive integers
        // with these two at the ends.
        for (int filter = VFRAME_FILTER_AUTO; filter <= VFRAME_FILTER_AREA; ++filter)
            for (unsigned grid : {0u, unsigned{VFRAME_GRID_CORNER}}) {
                SCOPED_TRACE(testing::Message() << "filter " << filter << " grid " << grid);
                expect_same(
                    scaled,
                    [&](unsigned f) {
                        return vframe_scale(&s, g.has_crop ? &g.crop : nullptr, &d, filter, f);
                    },
                    grid, nullptr);
            }
        for (Op op : {Op::k90, Op::k180, Op::k270, Op::kMirror, Op::kFlip}) {
            SCOPED_TRACE(op_name(op));
            const bool swap = swaps_sides(op);
            Frame turned(swap ? g.sh : g.sw, swap ? g.sw : g.sh, {0, 1, 2}, 5);
            vframe_image t = turned.image();
            expect_same(
                turned, [&](unsigned f) { return run(op, &s, &t, f); }, 0, nullptr);
            // Only mirror and flip go on to the in-place check; the other turns refuse a
            // destination that is their source.
            if (swap || op == Op::k180) continue;
            Frame same = src;
            vframe_image both = same.image();
            // Here the frame is both source and destination, so src is handed over as the contents
            // to restore before each run.
            expect_same(
                same, [&](unsigned f) { return run(op, &both, &both, f); }, 0, &src);
        }
    }
}

}  // namespace
