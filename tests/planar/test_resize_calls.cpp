// The planar resize's contract is the imaging-library call it forms: these
// tests run libvframe.so against the recording stand-in and compare every
// argument of every call.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ImageResize/ImageResize.h"
#include "call_expect.h"

namespace {

using namespace call_expect;

// Binds the shared argument list to ImageResizeYV12 and hands back its result unchanged. The calls
// it triggers stay in the log until take() empties it, so several invocations can pile up before
// one comparison.
int resize_yv12(const IMG_PARAM& s, const IMG_PARAM& d, const Yv12Planes& p, int interp,
                int angle) {
    return call_yv12(ImageResizeYV12, s, d, p, interp, angle);
}

using Yv12Resize = RecordedCalls;

// Pins the three calls of one frame argument by argument. The distinct pitches in Yv12Planes make
// a swap between the V and U planes visible in the step as well as in the pointer.
TEST_F(Yv12Resize, WorkedExamples) {
    const Yv12Planes p;
    struct Case {
        const char* name;
        IMG_PARAM s, d;
        std::vector<Call> want;  // Y, V, U
    };
    const int sy = p.psy, su = p.psu, sv = p.psv, dy = p.pdy, du = p.pdu, dv = p.pdv;
    // Chroma geometry is halved by integer division before the factor is formed: widths 5 and 9
    // become 2 and 4, giving 2.0 where luma has 1.8. The source origin travels in the source
    // region, (3, 5) becoming (1, 2), while the destination origin moves the pointer: 6 * 704 + 8
    // = 4232 bytes for Y, 3 * 360 + 4 = 1084 for V and 3 * 352 + 4 = 1060 for U. A 1x1 source
    // leaves chroma 0 wide, so 2 / 0 in doubles gives infinity.
    const Case cases[] = {
        {"640x480 to 320x240",
         desc(640, 480, 0, 0, 640, 480),
         desc(320, 240, 0, 0, 320, 240),
         {resize(p.sy, {640, 480}, sy, {0, 0, 640, 480}, p.dy, dy, {320, 240}, 0.5, 0.5, 2),
          resize(p.sv, {320, 240}, sv, {0, 0, 320, 240}, p.dv, dv, {160, 120}, 0.5, 0.5, 2),
          resize(p.su, {320, 240}, su, {0, 0, 320, 240}, p.du, du, {160, 120}, 0.5, 0.5, 2)}},
        {"5x3 to 9x5, chroma truncated to 2x1",
         desc(5, 3, 0, 0, 5, 3),
         desc(9, 5, 0, 0, 9, 5),
         {resize(p.sy, {5, 3}, sy, {0, 0, 5, 3}, p.dy, dy, {9, 5}, 9.0 / 5.0, 5.0 / 3.0, 2),
          resize(p.sv, {2, 1}, sv, {0, 0, 2, 1}, p.dv, dv, {4, 2}, 2.0, 2.0, 2),
          resize(p.su, {2, 1}, su, {0, 0, 2, 1}, p.du, du, {4, 2}, 2.0, 2.0, 2)}},
        {"destination region at (8, 6), odd source origin",
         desc(640, 480, 3, 5, 320, 240),
         desc(704, 576, 8, 6, 160, 120),
         {resize(p.sy, {640, 480}, sy, {3, 5, 320, 240}, p.dy + 6 * dy + 8, dy, {160, 120}, 0.5,
                 0.5, 2),
          resize(p.sv, {320, 240}, sv, {1, 2, 160, 120}, p.dv + 3 * dv + 4, dv, {80, 60}, 0.5, 0.5,
                 2),
          resize(p.su, {320, 240}, su, {1, 2, 160, 120}, p.du + 3 * du + 4, du, {80, 60}, 0.5, 0.5,
                 2)}},
        {"1x1 source: 0x0 chroma, passed unchecked",
         desc(1, 1, 0, 0, 1, 1),
         desc(4, 4, 0, 0, 4, 4),
         {resize(p.sy, {1, 1}, sy, {0, 0, 1, 1}, p.dy, dy, {4, 4}, 4.0, 4.0, 2),
          resize(p.sv, {0, 0}, sv, {0, 0, 0, 0}, p.dv, dv, {2, 2},
                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                 2),
          resize(p.su, {0, 0}, su, {0, 0, 0, 0}, p.du, du, {2, 2},
                 std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resize_yv12(c.s, c.d, p, INTERPOLATION_BILINEAR, 0), 1);
        // take() copies the log and then resets it, so each case is compared with its own calls
        // only.
        expect_calls(take(), c.want);
    }
}

// The destination pitch 704 with the region at (8, 6) as plain numbers.
TEST_F(Yv12Resize, DestinationPointerOffsets) {
    Yv12Planes p;
    p.pdy = 704;
    // Both chroma pitches are set to 352, half of 704, so V and U must land at the same offset, 3
    // * 352 + 4 = 1060, within their own planes.
    p.pdu = p.pdv = 352;
    ASSERT_EQ(resize_yv12(desc(640, 480, 0, 0, 640, 480), desc(704, 576, 8, 6, 320, 240), p,
                          INTERPOLATION_BILINEAR, 0),
              1);
    const std::vector<Call> got = take();
    // A fatal assertion on the count comes first because the lines below index the log, and
    // reading past its end would be undefined behaviour.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].dst - p.dy, 6 * 704 + 8);
    EXPECT_EQ(got[1].dst - p.dv, 3 * 352 + 4);
    EXPECT_EQ(got[2].dst - p.du, 3 * 352 + 4);
}

TEST_F(Yv12Resize, InterpolationTable) {
    const Yv12Planes p;
    // The descriptors carry data and pitch here because ImageResizeY takes its pointers and steps
    // from them, whereas the two frame functions receive theirs as separate arguments.
    const IMG_PARAM s = desc(64, 48, 0, 0, 64, 48, plane(6), 64);
    const IMG_PARAM d0 = desc(32, 24, 0, 0, 32, 24, plane(7), 32);
    struct Case {
        int interp;
        int code;  // 0: no call
    };
    // Values 0 and 2 both select code 2. The last three rows, one past the listed values, negative
    // and far out of range, must reach no kernel at all.
    const Case cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 0}, {-1, 0}, {1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolation " << c.interp);
        const auto interp = static_cast<IMAGE_INTERPOLATION>(c.interp);
        IMG_PARAM d = d0;

        // The single-plane dispatcher reports an unlisted value as 0, unlike the frame functions
        // below.
        EXPECT_EQ(ImageResizeY(s, d, interp, 0), c.code ? 1 : 0);
        std::vector<Call> got = take();
        ASSERT_EQ(got.size(), c.code ? 1u : 0u);
        if (c.code) {
            expect_call(got[0], resize(s.data, {64, 48}, 64, {0, 0, 64, 48}, d.data, 32, {32, 24},
                                       0.5, 0.5, c.code));
        }

        // The frame result stays 1 even when the interpolation is unlisted and no plane was
        // resized, so a caller cannot detect a bad value from it.
        EXPECT_EQ(resize_yv12(s, d, p, c.interp, 0), 1);
        got = take();
        ASSERT_EQ(got.size(), c.code ? 3u : 0u);
        for (const Call& call : got) EXPECT_EQ(call.interpolation, c.code);

        // Only the call count and the code are checked here, so planes are reused in both roles
        // and the pitches are arbitrary small numbers.
        EXPECT_EQ(ImageResizeYV444(s, p.sy, p.su, p.sv, p.dy, 1, 2, 3, 4, d, p.dy, p.du, p.dv, p.sy,
                                   5, 6, 7, 8, interp),
                  1);
        got = take();
        ASSERT_EQ(got.size(), c.code ? 4u : 0u);
        for (const Call& call : got) EXPECT_EQ(call.interpolation, c.code);
    }
}

// Fit factor k of the nearest kernel, reached directly and through the
// dispatcher; the linear and cubic kernels ignore the angle.
TEST_F(Yv12Resize, AngleFitFactor) {
    const IMG_PARAM s = desc(640, 480, 0, 0, 640, 480, plane(6), 640);
    struct Case {
        int dst_w, dst_h, angle;
        double k;
    };
    // In these rows k is 1 at multiples of 180 degrees, and otherwise the shorter destination side
    // over the longer, 480 / 640 = 0.75, even at 45. The 300x300 rows show that the destination
    // decides: the 640x480 source would give 0.75, yet k stays 1.
    const Case cases[] = {
        {640, 480, -180, 1.0}, {640, 480, 0, 1.0},    {640, 480, 180, 1.0},  {640, 480, 360, 1.0},
        {640, 480, 90, 0.75},  {640, 480, 270, 0.75}, {640, 480, -90, 0.75}, {640, 480, 45, 0.75},
        {480, 640, 90, 0.75},  {300, 300, 90, 1.0},   {300, 300, 45, 1.0},   {480, 640, 540, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dst_w << "x" << c.dst_h << " at " << c.angle);
        IMG_PARAM d = desc(c.dst_w, c.dst_h, 0, 0, c.dst_w, c.dst_h, plane(7), c.dst_w);
        const double xf = c.dst_w / 640.0, yf = c.dst_h / 480.0;
        // The fit factor multiplies both axis factors. For 480x640 at 90 degrees, xf = 0.75 and yf
        // = 1.333, so the call carries 0.5625 and 1.0.
        const Call nearest = resize(s.data, {640, 480}, 640, {0, 0, 640, 480}, d.data, c.dst_w,
                                    {c.dst_w, c.dst_h}, xf * c.k, yf * c.k, 1);
        EXPECT_EQ(DIB_ResizeNearY(s, d, c.angle), 1);
        EXPECT_EQ(ImageResizeY(s, d, INTERPOLATION_NEAREST, c.angle), 1);
        // The linear and cubic expectations start from the nearest one but go back to the plain
        // quotients, since k must not reach them.
        Call linear = nearest;
        linear.x_factor = xf;
        linear.y_factor = yf;
        linear.interpolation = 2;
        EXPECT_EQ(DIB_ResizeBiLinerY(s, d, c.angle), 1);
        Call cubic = linear;
        cubic.interpolation = 4;
        EXPECT_EQ(DIB_ResizeConvolve(s, d, c.angle), 1);
        // Nothing empties the log between the four invocations, so this list has to follow their
        // order: direct nearest, dispatched nearest, linear, cubic.
        expect_calls(take(), {nearest, nearest, linear, cubic});
    }
    // The worked figures: 0.75 x 0.75 into 640x480, 0.5625 x 1.0 into 480x640.
    IMG_PARAM wide = desc(640, 480, 0, 0, 640, 480, plane(7), 640);
    IMG_PARAM tall = desc(480, 640, 0, 0, 480, 640, plane(7), 480);
    DIB_ResizeNearY(s, wide, 90);
    DIB_ResizeNearY(s, tall, 90);
    const std::vector<Call> got = take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].x_factor, 0.75);
    EXPECT_DOUBLE_EQ(got[0].y_factor, 0.75);
    EXPECT_DOUBLE_EQ(got[1].x_factor, 0.5625);
    EXPECT_DOUBLE_EQ(got[1].y_factor, 1.0);
}

// Every plane of the frame gets the angle; chroma uses its halved region.
TEST_F(Yv12Resize, FrameHandsAngleToEveryPlane) {
    const Yv12Planes p;
    // Source and destination are the same size, so the plain factors are 1.0 and the recorded 0.75
    // is the fit factor alone. Halving keeps the ratio, 240 / 320, so chroma gets the same value.
    ASSERT_EQ(resize_yv12(desc(640, 480, 0, 0, 640, 480), desc(640, 480, 0, 0, 640, 480), p,
                          INTERPOLATION_NEAREST, 90),
              1);
    expect_calls(
        take(),
        {resize(p.sy, {640, 480}, p.psy, {0, 0, 640, 480}, p.dy, p.pdy, {640, 480}, 0.75, 0.75, 1),
         resize(p.sv, {320, 240}, p.psv, {0, 0, 320, 240}, p.dv, p.pdv, {320, 240}, 0.75, 0.75, 1),
         resize(p.su, {320, 240}, p.psu, {0, 0, 320, 240}, p.du, p.pdu, {320, 240}, 0.75, 0.75,
                1)});
}

TEST_F(Yv12Resize, StatusToResult) {
    const Yv12Planes p;
    const IMG_PARAM s = desc(64, 48, 0, 0, 64, 48, plane(6), 64);
    IMG_PARAM d = desc(32, 24, 0, 0, 32, 24, plane(7), 32);
    // The plain 1 shows that a positive status also counts as failure; a kernel that tested only
    // for negative values would break here.
    const int statuses[] = {ztStsNullPtrErr, ztStsSizeErr, ztStsWrongIntersectROI, 1};
    for (int status : statuses) {
        SCOPED_TRACE(testing::Message() << "status " << status);
        for (int interp : {0, 1, 2, 3}) {
            // The status has to be set again on each pass, because take() resets the recording and
            // with it the programmed failures.
            zt_recording::set_status_of_call(0, status);
            EXPECT_EQ(ImageResizeY(s, d, static_cast<IMAGE_INTERPOLATION>(interp), 90), 0);
            EXPECT_EQ(take().size(), 1u);
        }
        zt_recording::set_status_of_call(0, status);
        EXPECT_EQ(DIB_ResizeNearY(s, d, 0), 0);
        // The log is not emptied between these three kernels, so the index of the call to fail
        // rises from 0 to 2.
        zt_recording::set_status_of_call(1, status);
        EXPECT_EQ(DIB_ResizeBiLinerY(s, d, 0), 0);
        zt_recording::set_status_of_call(2, status);
        EXPECT_EQ(DIB_ResizeConvolve(s, d, 0), 0);
        EXPECT_EQ(take().size(), 3u);

        // A failing Y plane does not stop V and U, and the frame still reports 1.
        zt_recording::set_status_of_call(0, status);
        EXPECT_EQ(resize_yv12(s, d, p, INTERPOLATION_BILINEAR, 0), 1);
        std::vector<Call> got = take();
        ASSERT_EQ(got.size(), 3u);
        // The source pointers identify the planes, proving that the two later calls are V and then
        // U.
        EXPECT_EQ(got[1].src, p.sv);
        EXPECT_EQ(got[2].src, p.su);

        // Here all four calls fail, and the 4:4:4 frame must still attempt each plane and return
        // 1.
        for (int failing = 0; failing < 4; ++failing)
            zt_recording::set_status_of_call(failing, status);
        EXPECT_EQ(ImageResizeYV444(s, p.sy, p.su, p.sv, p.dy, 1, 2, 3, 4, d, p.dy, p.du, p.dv, p.sy,
                                   5, 6, 7, 8, INTERPOLATION_BILINEAR),
                  1);
        EXPECT_EQ(take().size(), 4u);
    }
    // With no failure programmed, the same kernel and descriptors succeed, so the zeros above came
    // from the statuses.
    EXPECT_EQ(DIB_ResizeBiLinerY(s, d, 0), 1);
}

TEST_F(Yv12Resize, NarrowDestinationRegion) {
    const Yv12Planes p;
    const IMG_PARAM s = desc(64, 48, 0, 0, 64, 48, plane(6), 64);
    // A destination region with either side at 1 or below, including zero and negative, makes both
    // frame functions return 0 before any call. The descriptor itself stays 64x48, so it is the
    // region that is tested, not the image size.
    const int extents[][2] = {{1, 24}, {32, 1}, {1, 1}, {0, 24}, {32, 0}, {-3, 24}};
    for (const auto& e : extents) {
        SCOPED_TRACE(testing::Message() << e[0] << "x" << e[1]);
        IMG_PARAM d = desc(64, 48, 0, 0, e[0], e[1], plane(7), 64);
        EXPECT_EQ(resize_yv12(s, d, p, INTERPOLATION_BILINEAR, 0), 0);
        EXPECT_EQ(ImageResizeYV444(s, p.sy, p.su, p.sv, p.dy, 1, 2, 3, 4, d, p.dy, p.du, p.dv, p.sy,
                                   5, 6, 7, 8, INTERPOLATION_NEAREST),
                  0);
        EXPECT_TRUE(take().empty());
    }
    // The kernels test nothing: a 1-wide region still makes its call.
    IMG_PARAM thin = desc(64, 48, 0, 0, 1, 24, plane(7), 64);
    EXPECT_EQ(DIB_ResizeBiLinerY(s, thin, 0), 1);
    EXPECT_EQ(ImageResizeY(s, thin, INTERPOLATION_NEAREST, 0), 1);
    const std::vector<Call> got = take();
    ASSERT_EQ(got.size(), 2u);
    // The size passed on is the 1x24 region rather than the 64x48 image.
    EXPECT_EQ(got[0].dst_size, (IppiSize{1, 24}));
}

// The descriptors give geometry only: their data, pitch and bit count change
// nothing in either frame function.
TEST_F(Yv12Resize, DescriptorDataAndPitchIgnored) {
    const Yv12Planes p;
    std::vector<std::vector<Call>> runs;
    struct Variant {
        unsigned char* data;
        int pitch, bits;
    };
    // The first variant is the reference run; the others change data, pitch and bit count to
    // values that would show up in a pointer or step if they were used.
    const Variant variants[] = {{nullptr, 0, 8}, {plane(9), 12345, 24}, {plane(10), -7, 32}};
    for (const Variant& v : variants) {
        const IMG_PARAM s = desc(100, 60, 2, 4, 90, 50, v.data, v.pitch, v.bits);
        const IMG_PARAM d = desc(80, 40, 6, 2, 70, 30, v.data, v.pitch, v.bits);
        EXPECT_EQ(resize_yv12(s, d, p, INTERPOLATION_CONVOLVE, 0), 1);
        EXPECT_EQ(ImageResizeYV444(s, p.sy, p.su, p.sv, p.dy, 11, 12, 13, 14, d, p.dy, p.du, p.dv,
                                   p.sy, 15, 16, 17, 18, INTERPOLATION_CONVOLVE),
                  1);
        runs.push_back(take());
    }
    // Three calls from the YV12 frame plus four from the 4:4:4 one. The checks that follow tie the
    // reference run to the arguments, because equal runs alone would not tell where the values
    // came from. The destination origin (6, 2) gives 2 * 704 + 6 = 1414.
    ASSERT_EQ(runs[0].size(), 7u);
    EXPECT_EQ(runs[0][0].src, p.sy);
    EXPECT_EQ(runs[0][0].src_step, p.psy);
    EXPECT_EQ(runs[0][0].dst, p.dy + 2 * p.pdy + 6);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "variant " << i);
        expect_calls(runs[i], runs[0]);
    }
}

// Planes 1, 2, 4, 3 in that order, plane n with pitch n, geometry not halved,
// angle 0 even for the nearest kernel on a non-square region.
TEST_F(Yv12Resize, Yv444PlaneOrderAndPitches) {
    unsigned char* s[4] = {plane(0), plane(1), plane(2), plane(3)};
    unsigned char* d[4] = {plane(4), plane(5), plane(6), plane(7)};
    // All eight pitches differ from one another and from the 999 in the descriptors, so a step
    // taken from the wrong plane or from a descriptor is caught.
    const int ps[4] = {101, 102, 103, 104};
    const int pd[4] = {201, 202, 203, 204};
    const IMG_PARAM sd = desc(90, 70, 1, 3, 80, 60, plane(8), 999);
    const IMG_PARAM dd = desc(200, 100, 8, 6, 160, 90, plane(9), 999);
    for (int interp : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "interpolation " << interp);
        ASSERT_EQ(ImageResizeYV444(sd, s[0], s[1], s[2], s[3], ps[0], ps[1], ps[2], ps[3], dd, d[0],
                                   d[1], d[2], d[3], pd[0], pd[1], pd[2], pd[3],
                                   static_cast<IMAGE_INTERPOLATION>(interp)),
                  1);
        const int code = interp == 1 ? 1 : 4;
        std::vector<Call> want;
        // Index 3 comes before 2 to match the order of the calls. The first destination starts at
        // 6 * 201 + 8 = 1214, and the factors are 160 / 80 = 2.0 and 90 / 60 = 1.5. An angle of 90
        // would scale the nearest factors by 90 / 160.
        for (int n : {0, 1, 3, 2}) {
            want.push_back(resize(s[n], {90, 70}, ps[n], {1, 3, 80, 60}, d[n] + 6 * pd[n] + 8,
                                  pd[n], {160, 90}, 2.0, 1.5, code));
        }
        expect_calls(take(), want);
    }
}

}  // namespace

namespace {

// Value 4, super-sampling: DIB_ResizeSuperY forms the linear kernel's call with
// code 8 at every angle; the operations that do not list 4 treat it as any
// other unlisted value (here: as 5).
TEST_F(Yv12Resize, SuperSamplingKernelAndUnlistedElsewhere) {
    const IMG_PARAM s = desc(640, 480, 0, 0, 640, 480, plane(6), 640);
    for (int angle : {0, 90, 45}) {
        IMG_PARAM d = desc(320, 200, 0, 0, 320, 200, plane(7), 320);
        // The 320x200 region is not square, so a fit factor of 200 / 320 applied at 90 or 45
        // degrees would change both factors and fail the comparison.
        const Call want = resize(s.data, {640, 480}, 640, {0, 0, 640, 480}, d.data, 320, {320, 200},
                                 0.5, 200.0 / 480, 8);
        EXPECT_EQ(DIB_ResizeSuperY(s, d, angle), 1);
        EXPECT_EQ(ImageResizeY(s, d, INTERPOLATION_SUPER, angle), 1);
        expect_calls(take(), {want, want});
    }
    IMG_PARAM d = desc(320, 240, 0, 0, 320, 240, plane(7), 320);
    zt_recording::set_status_of_call(0, ztStsInterpolationErr);
    EXPECT_EQ(DIB_ResizeSuperY(s, d, 0), 0);
    // Drops the failed call and its programmed status, so that neither leaks into the comparisons
    // below.
    take();

    const Yv12Planes p;
    using Frame = int (*)(IMG_PARAM const&, unsigned char*, unsigned char*, unsigned char*, int,
                          int, int, IMG_PARAM const&, unsigned char*, unsigned char*,
                          unsigned char*, int, int, int, IMAGE_INTERPOLATION, int);
    const Frame others[] = {ImageRotateYV12, ImageRotateResizeYUV, ImageDragYUV};
    for (Frame f : others)
        for (int angle : {0, 90}) {
            const IMG_PARAM fs = desc(64, 48, 0, 0, 64, 48), fd = desc(48, 64, 0, 0, 48, 64);
            // The log is taken between the two runs to keep them apart. Only their equality is
            // asserted, both result and calls, so this test does not fix what an unlisted value
            // produces.
            const int r4 = call_yv12(f, fs, fd, p, 4, angle);
            const std::vector<Call> with4 = take();
            const int r5 = call_yv12(f, fs, fd, p, 5, angle);
            EXPECT_EQ(r4, r5);
            expect_calls(with4, take());
        }
}

}  // namespace
