// Imaging-library calls of the frame rotation, the rotate-fit resize about a
// centre and the drag resize, recorded argument by argument.
#include <gtest/gtest.h>

#include <vector>

#include "ImageResize/ImageResize.h"
#include "call_expect.h"

namespace {

using namespace call_expect;

int rotate_yv12(const IMG_PARAM& s, const IMG_PARAM& d, const Yv12Planes& p, int interp,
                int angle) {
    return call_yv12(ImageRotateYV12, s, d, p, interp, angle);
}

using RotateYv12 = RecordedCalls;

// Whole-frame calls: steps are plane widths (the pitch arguments are not
// read), regions are whole planes, shifts bring each plane back into place.
TEST_F(RotateYv12, WholeFrameCalls) {
    // One set of plane pointers serves all cases, so each expected call names the exact plane it
    // must read and write.
    const Yv12Planes p;
    struct Case {
        const char* name;
        IMG_PARAM s, d;
        int angle;
        std::vector<Call> want;  // Y, V, U
    };
    // The two values before the final interpolation code are the x and y shift, taken from each
    // plane's own source size: (0, width) at 90, (width, height) at 180 and (height, 0) at 270.
    // For 640x480 at 270 that is (480, 0) for Y and (240, 0) for chroma. Chroma sizes are halved
    // and truncated, so 5x3 gives 2x1.
    const Case cases[] = {
        {"640x480 at 90",
         desc(640, 480, 0, 0, 640, 480),
         desc(480, 640, 0, 0, 480, 640),
         90,
         {rotate(p.sy, {640, 480}, 640, {0, 0, 640, 480}, p.dy, 480, {0, 0, 480, 640}, 90, 0, 640,
                 2),
          rotate(p.sv, {320, 240}, 320, {0, 0, 320, 240}, p.dv, 240, {0, 0, 240, 320}, 90, 0, 320,
                 2),
          rotate(p.su, {320, 240}, 320, {0, 0, 320, 240}, p.du, 240, {0, 0, 240, 320}, 90, 0, 320,
                 2)}},
        {"640x480 at 180",
         desc(640, 480, 0, 0, 640, 480),
         desc(640, 480, 0, 0, 640, 480),
         180,
         {rotate(p.sy, {640, 480}, 640, {0, 0, 640, 480}, p.dy, 640, {0, 0, 640, 480}, 180, 640,
                 480, 2),
          rotate(p.sv, {320, 240}, 320, {0, 0, 320, 240}, p.dv, 320, {0, 0, 320, 240}, 180, 320,
                 240, 2),
          rotate(p.su, {320, 240}, 320, {0, 0, 320, 240}, p.du, 320, {0, 0, 320, 240}, 180, 320,
                 240, 2)}},
        {"640x480 at 270",
         desc(640, 480, 0, 0, 640, 480),
         desc(480, 640, 0, 0, 480, 640),
         270,
         {rotate(p.sy, {640, 480}, 640, {0, 0, 640, 480}, p.dy, 480, {0, 0, 480, 640}, 270, 480, 0,
                 2),
          rotate(p.sv, {320, 240}, 320, {0, 0, 320, 240}, p.dv, 240, {0, 0, 240, 320}, 270, 240, 0,
                 2),
          rotate(p.su, {320, 240}, 320, {0, 0, 320, 240}, p.du, 240, {0, 0, 240, 320}, 270, 240, 0,
                 2)}},
        {"5x3 at 90: 2x1 chroma",
         desc(5, 3, 0, 0, 5, 3),
         desc(3, 5, 0, 0, 3, 5),
         90,
         {rotate(p.sy, {5, 3}, 5, {0, 0, 5, 3}, p.dy, 3, {0, 0, 3, 5}, 90, 0, 5, 2),
          rotate(p.sv, {2, 1}, 2, {0, 0, 2, 1}, p.dv, 1, {0, 0, 1, 2}, 90, 0, 2, 2),
          rotate(p.su, {2, 1}, 2, {0, 0, 2, 1}, p.du, 1, {0, 0, 1, 2}, 90, 0, 2, 2)}},
        // The destination region decides only the size test; whole planes are written.
        {"destination region ignored beyond the size test",
         desc(640, 480, 0, 0, 640, 480),
         desc(480, 640, 17, 9, 2, 2),
         90,
         {rotate(p.sy, {640, 480}, 640, {0, 0, 640, 480}, p.dy, 480, {0, 0, 480, 640}, 90, 0, 640,
                 2),
          rotate(p.sv, {320, 240}, 320, {0, 0, 320, 240}, p.dv, 240, {0, 0, 240, 320}, 90, 0, 320,
                 2),
          rotate(p.su, {320, 240}, 320, {0, 0, 320, 240}, p.du, 240, {0, 0, 240, 320}, 90, 0, 320,
                 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // INTERPOLATION_DEFAULT is passed in, and the table expects it to arrive as code 2.
        EXPECT_EQ(rotate_yv12(c.s, c.d, p, INTERPOLATION_DEFAULT, c.angle), 1);
        expect_calls(take(), c.want);
    }
}

// A source region that is part of the frame: the Y step stays the plane's
// width and the chroma regions are the luma region halved, so every call
// describes its plane consistently.
TEST_F(RotateYv12, PartialSourceRegion) {
    const Yv12Planes p;
    ASSERT_EQ(rotate_yv12(desc(640, 480, 33, 17, 321, 241), desc(480, 640, 0, 0, 480, 640), p,
                          INTERPOLATION_NEAREST, 90),
              1);
    // Halving truncates each number of the region: 33, 17, 321, 241 becomes 16, 8, 160, 120. The
    // shift stays at the plane's full width, 640 or 320, and does not follow the region's width of
    // 321.
    expect_calls(take(), {rotate(p.sy, {640, 480}, 640, {33, 17, 321, 241}, p.dy, 480,
                                 {0, 0, 480, 640}, 90, 0, 640, 1),
                          rotate(p.sv, {320, 240}, 320, {16, 8, 160, 120}, p.dv, 240,
                                 {0, 0, 240, 320}, 90, 0, 320, 1),
                          rotate(p.su, {320, 240}, 320, {16, 8, 160, 120}, p.du, 240,
                                 {0, 0, 240, 320}, 90, 0, 320, 1)});
}

TEST_F(RotateYv12, AnglesThatDoNothing) {
    const Yv12Planes p;
    // Angles are compared as given and not reduced to one turn: -270 and 450 describe the same
    // turn as 90, yet neither leads to a call. The result is still 1, so a caller can't tell from
    // it that the destination was left alone.
    for (int angle : {0, 45, 360, -90, -270, 450, 1}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        EXPECT_EQ(rotate_yv12(desc(64, 48, 0, 0, 64, 48), desc(48, 64, 0, 0, 48, 64), p, 2, angle),
                  1);
        EXPECT_TRUE(take().empty());
    }
}

TEST_F(RotateYv12, NarrowDestinationRegion) {
    const Yv12Planes p;
    // Either side below 2 is enough for a refusal; the 2x2 region in the whole-frame table is the
    // smallest that passes.
    const int extents[][2] = {{1, 64}, {48, 1}, {1, 1}, {0, 64}};
    for (const auto& e : extents) {
        // Angle 0 alone would return 1 without a call, so a result of 0 for it shows that the size
        // test comes before the angle is looked at.
        for (int angle : {90, 0}) {
            SCOPED_TRACE(testing::Message() << e[0] << "x" << e[1] << " at " << angle);
            EXPECT_EQ(rotate_yv12(desc(64, 48, 0, 0, 64, 48), desc(48, 64, 0, 0, e[0], e[1]), p, 2,
                                  angle),
                      0);
            EXPECT_TRUE(take().empty());
        }
    }
}

TEST_F(RotateYv12, InterpolationCodes) {
    const Yv12Planes p;
    // Each pair is the code passed in and the code the library receives. 0 and 2 become 2; any
    // other value tried, even the out-of-range -1, falls to 1 and is not refused.
    const int cases[][2] = {{0, 2}, {2, 2}, {1, 1}, {3, 1}, {4, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolation " << c[0]);
        EXPECT_EQ(rotate_yv12(desc(64, 48, 0, 0, 64, 48), desc(64, 48, 0, 0, 64, 48), p, c[0], 180),
                  1);
        const std::vector<Call> got = take();
        // The count is asserted first because the loop below would pass on an empty list.
        ASSERT_EQ(got.size(), 3u);
        for (const Call& call : got) EXPECT_EQ(call.interpolation, c[1]);
    }
}

TEST_F(RotateYv12, FailuresAreNotReported) {
    const Yv12Planes p;
    for (int failing : {0, 1, 2}) {
        // The index follows the call order Y, V, U, so each plane gets its turn to fail. The later
        // planes must still be processed and the result must stay 1.
        zt_recording::set_status_of_call(failing, ztStsNullPtrErr);
        EXPECT_EQ(rotate_yv12(desc(64, 48, 0, 0, 64, 48), desc(48, 64, 0, 0, 48, 64), p, 2, 270),
                  1);
        const std::vector<Call> got = take();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].src, p.sy);
        EXPECT_EQ(got[1].src, p.sv);
        EXPECT_EQ(got[2].src, p.su);
    }
}

// At 0, 180, -180 and 360 degrees the factor is 1. At the other angles listed it is the region's
// shorter side over its longer one, whichever is the width: 640x480 and 480x640 both give 480 /
// 640 = 0.75 at 90.
TEST(CalcResizeScaleforRotate, FitFactorTable) {
    struct Case {
        int w, h, angle;
        double k;
    };
    // The factor does not grow gradually with the angle: 45 degrees gives the same 0.75 as 90, and
    // a single degree already brings 300x100 down to 100 / 300.
    const Case cases[] = {
        {640, 480, 0, 1.0},       {640, 480, 180, 1.0}, {640, 480, -180, 1.0},
        {640, 480, 360, 1.0},     {640, 480, 90, 0.75}, {640, 480, 270, 0.75},
        {640, 480, -90, 0.75},    {640, 480, 45, 0.75}, {480, 640, 90, 0.75},
        {480, 640, 0, 1.0},       {256, 256, 90, 1.0},  {256, 256, 45, 1.0},
        {300, 100, 1, 1.0 / 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        // Only the region counts, not the buffer's size.
        const IMG_PARAM region = desc(1920, 1080, 5, 7, c.w, c.h);
        // A factor taken from the 1920x1080 buffer would be 0.5625 at 90 degrees, which matches no
        // row of the table.
        EXPECT_DOUBLE_EQ(CalcResizeScaleforRotate(region, c.angle), c.k);
    }
}

// Geometry shared by the rotate-fit and drag tables: Y from the descriptors'
// own data and pitch, chroma from the pointer and pitch arguments.
struct YuvCase {
    Yv12Planes p;
    // The luma pointers of the descriptors are kept apart from those in p, so a call that takes
    // luma from the wrong place is noticed.
    unsigned char* s_data = plane(8);
    unsigned char* d_data = plane(9);
    // The pitches differ from each other and from the plane widths used with them, so swapping
    // them or using a width as the step shows up in the records.
    int s_pitch = 3001, d_pitch = 4001;
};

// This wrapper and drag() share one signature so that SharedRules can run the same checks on both
// through a function pointer.
int rotate_resize(const IMG_PARAM& s, const IMG_PARAM& d, const Yv12Planes& p, int interp,
                  int angle) {
    return call_yv12(ImageRotateResizeYUV, s, d, p, interp, angle);
}

int drag(const IMG_PARAM& s, const IMG_PARAM& d, const Yv12Planes& p, int interp, int angle) {
    return call_yv12(ImageDragYUV, s, d, p, interp, angle);
}

using RotateResizeYuv = RecordedCalls;

// Odd origins and sizes make every halving visible. The source is passed as a whole plane with a
// region, but the destination pointer is already moved to the region's corner: 7 rows and 9
// columns for Y, and 7 / 2 = 3 rows and 9 / 2 = 4 columns for chroma.
TEST_F(RotateResizeYuv, FullCallTable) {
    const YuvCase g;
    const Yv12Planes& p = g.p;
    const IMG_PARAM s = desc(641, 481, 17, 9, 401, 301, g.s_data, g.s_pitch);
    const IMG_PARAM d = desc(640, 480, 9, 7, 321, 241, g.d_data, g.d_pitch);
    ASSERT_EQ(rotate_resize(s, d, p, INTERPOLATION_NEAREST, 90), 1);
    // The factor is the destination region's short side over its long side, about 0.7508. Chroma
    // reuses it, although its own 160x120 region would give 0.75.
    const double f = 241.0 / 321.0;
    expect_calls(
        take(),
        {resize_center(g.s_data, {641, 481}, g.s_pitch, {17, 9, 401, 301},
                       g.d_data + 7 * g.d_pitch + 9, g.d_pitch, {321, 241}, f, f, 240, 320, 2),
         resize_center(p.sv, {320, 240}, p.psv, {8, 4, 200, 150}, p.dv + 3 * p.pdv + 4, p.pdv,
                       {160, 120}, f, f, 120, 160, 2),
         resize_center(p.su, {320, 240}, p.psu, {8, 4, 200, 150}, p.du + 3 * p.pdu + 4, p.pdu,
                       {160, 120}, f, f, 120, 160, 2)});
}

TEST_F(RotateResizeYuv, FactorByAngle) {
    const YuvCase g;
    struct Case {
        int w, h, angle;
        double f;
    };
    const Case cases[] = {{640, 480, 90, 0.75}, {640, 480, 270, 0.75}, {640, 480, -90, 0.75},
                          {640, 480, 45, 0.75}, {640, 480, 0, 1.0},    {640, 480, 180, 1.0},
                          {640, 480, 360, 1.0}, {480, 640, 90, 0.75},  {500, 500, 90, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        // The source stays at 800x600 throughout, so the changes in the factor come from the
        // destination region and the angle alone.
        const IMG_PARAM s = desc(800, 600, 0, 0, 800, 600, g.s_data, g.s_pitch);
        const IMG_PARAM d = desc(1000, 1000, 0, 0, c.w, c.h, g.d_data, g.d_pitch);
        ASSERT_EQ(rotate_resize(s, d, g.p, 2, c.angle), 1);
        const std::vector<Call> got = take();
        ASSERT_EQ(got.size(), 3u);
        for (const Call& call : got) {
            EXPECT_DOUBLE_EQ(call.x_factor, c.f);
            EXPECT_DOUBLE_EQ(call.y_factor, c.f);
        }
    }
}

// x centre from the destination's height, y centre from its width; the
// region does not enter.
TEST_F(RotateResizeYuv, Centres) {
    const YuvCase g;
    struct Case {
        int w, h;
        double yx, yy, cx, cy;
    };
    // For 643x483 the Y centre is 483 / 2 = 241 and 643 / 2 = 321. Chroma halves again with
    // truncation, to 120 and 160.
    const Case cases[] = {
        {640, 480, 240, 320, 120, 160}, {643, 483, 241, 321, 120, 160}, {6, 10, 5, 3, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const IMG_PARAM s = desc(100, 100, 0, 0, 100, 100, g.s_data, g.s_pitch);
        const IMG_PARAM d = desc(c.w, c.h, 1, 1, 4, 4, g.d_data, g.d_pitch);
        // Angle 0 still produces three calls here, unlike ImageRotateYV12, which makes none for
        // it.
        ASSERT_EQ(rotate_resize(s, d, g.p, 2, 0), 1);
        const std::vector<Call> got = take();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].x_center, c.yx);
        EXPECT_EQ(got[0].y_center, c.yy);
        for (int i : {1, 2}) {
            EXPECT_EQ(got[i].x_center, c.cx);
            EXPECT_EQ(got[i].y_center, c.cy);
        }
    }
}

TEST_F(RotateResizeYuv, AlwaysLinear) {
    const YuvCase g;
    // The requested code is ignored, -1 included, whereas the drag resize maps it.
    for (int interp : {0, 1, 2, 3, 4, -1}) {
        SCOPED_TRACE(testing::Message() << "interpolation " << interp);
        ASSERT_EQ(rotate_resize(desc(64, 48, 0, 0, 64, 48, g.s_data, 64),
                                desc(64, 48, 0, 0, 64, 48, g.d_data, 64), g.p, interp, 90),
                  1);
        const std::vector<Call> got = take();
        ASSERT_EQ(got.size(), 3u);
        for (const Call& call : got) EXPECT_EQ(call.interpolation, 2);
    }
}

using DragYuv = RecordedCalls;

// Each plane's factor is its own destination extent over its source extent. Y gives 3 / 5 = 0.6;
// chroma first truncates both to 1 and 2 and gives 0.5, so it does not share the luma factor as
// the rotate-fit resize does. Origins truncate too: (2, 1) becomes (1, 0) and (3, 5) becomes (1,
// 2).
TEST_F(DragYuv, FiveByFiveToThreeByThree) {
    const YuvCase g;
    const Yv12Planes& p = g.p;
    const IMG_PARAM s = desc(9, 7, 2, 1, 5, 5, g.s_data, g.s_pitch);
    const IMG_PARAM d = desc(8, 8, 3, 5, 3, 3, g.d_data, g.d_pitch);
    ASSERT_EQ(drag(s, d, p, INTERPOLATION_BILINEAR, 0), 1);
    expect_calls(take(), {resize(g.s_data, {9, 7}, g.s_pitch, {2, 1, 5, 5},
                                 g.d_data + 5 * g.d_pitch + 3, g.d_pitch, {3, 3}, 0.6, 0.6, 2),
                          resize(p.sv, {4, 3}, p.psv, {1, 0, 2, 2}, p.dv + 2 * p.pdv + 1, p.pdv,
                                 {1, 1}, 0.5, 0.5, 2),
                          resize(p.su, {4, 3}, p.psu, {1, 0, 2, 2}, p.du + 2 * p.pdu + 1, p.pdu,
                                 {1, 1}, 0.5, 0.5, 2)});
}

TEST_F(DragYuv, InterpolationCodes) {
    const YuvCase g;
    // The mapping is the same as for the frame rotation: 0 and 2 give 2, anything else tried gives
    // 1.
    const int cases[][2] = {{0, 2}, {2, 2}, {1, 1}, {3, 1}, {9, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolation " << c[0]);
        ASSERT_EQ(drag(desc(64, 48, 0, 0, 64, 48, g.s_data, 64),
                       desc(32, 24, 0, 0, 32, 24, g.d_data, 32), g.p, c[0], 0),
                  1);
        const std::vector<Call> got = take();
        ASSERT_EQ(got.size(), 3u);
        for (const Call& call : got) EXPECT_EQ(call.interpolation, c[1]);
    }
}

// Neither the angle nor the destination's buffer size enters the drag.
TEST_F(DragYuv, AngleAndDestinationSizeNotRead) {
    const YuvCase g;
    const IMG_PARAM s = desc(64, 48, 4, 2, 40, 30, g.s_data, 64);
    ASSERT_EQ(drag(s, desc(100, 90, 2, 2, 20, 10, g.d_data, 100), g.p, 2, 0), 1);
    const std::vector<Call> first = take();
    // The stated 7x3 buffer is smaller than its 20x10 region, so clipping the region to the buffer
    // would change the records.
    ASSERT_EQ(drag(s, desc(7, 3, 2, 2, 20, 10, g.d_data, 100), g.p, 2, 90), 1);
    expect_calls(take(), first);
}

// Both operations: a narrow destination region is refused before any call,
// and the Y plane follows the descriptors, not arguments 2 and 9.
TEST_F(RotateResizeYuv, SharedRules) {
    const YuvCase g;
    using Op = int (*)(const IMG_PARAM&, const IMG_PARAM&, const Yv12Planes&, int, int);
    for (Op op : {Op(rotate_resize), Op(drag)}) {
        const IMG_PARAM s = desc(64, 48, 0, 0, 64, 48, g.s_data, 64);
        for (const auto& e : {std::pair<int, int>{1, 24}, {32, 1}, {1, 1}, {0, 0}}) {
            SCOPED_TRACE(testing::Message() << e.first << "x" << e.second);
            EXPECT_EQ(op(s, desc(32, 24, 0, 0, e.first, e.second, g.d_data, 32), g.p, 2, 90), 0);
            EXPECT_TRUE(take().empty());
        }
        const IMG_PARAM d = desc(32, 24, 0, 0, 32, 24, g.d_data, 32);
        // Only the luma pointers and pitches are replaced, with values that would show in the
        // records if they were used. The chroma arguments stay, because those are read.
        Yv12Planes other = g.p;
        other.sy = plane(12);
        other.dy = nullptr;
        other.psy = other.pdy = -1;
        ASSERT_EQ(op(s, d, g.p, 2, 90), 1);
        const std::vector<Call> first = take();
        ASSERT_EQ(first.size(), 3u);
        EXPECT_EQ(first[0].src, g.s_data);
        EXPECT_EQ(first[0].dst, g.d_data);
        ASSERT_EQ(op(s, d, other, 2, 90), 1);
        expect_calls(take(), first);
        // Failing calls change nothing either.
        for (int i = 0; i < 3; ++i) zt_recording::set_status_of_call(i, ztStsSizeErr);
        // All three calls fail, yet none is skipped and the result is still 1.
        EXPECT_EQ(op(s, d, g.p, 2, 90), 1);
        EXPECT_EQ(take().size(), 3u);
    }
}

}  // namespace
