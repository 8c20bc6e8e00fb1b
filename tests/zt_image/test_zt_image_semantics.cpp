// Hand-computed cases of the imaging stand-in: status values, the region and
// write-extent rules, small resizes, rotations by right angles and mirrors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "zt_test_util.h"

namespace {

using zt_test::Plane;
using zt_test::size_of;
using zt_test::whole_of;
using Bytes = std::vector<unsigned char>;

// Runs the resize, centred resize, rotate and mirror calls on tiny or seeded random pictures and
// compares status and destination bytes with values worked out in the test. Destinations are
// mostly filled with 0xEE first, so a byte that should have been left alone can be told from a
// written one. The tests share no data and can run in any order. The resize_row helper treats a
// vector as a picture one row high, so that an expectation reads as a plain list of bytes.
Bytes resize_row(const Bytes& src, double factor, int interp, int dst_w) {
    Bytes dst(dst_w, 0xEE);
    const IppiSize size{int(src.size()), 1};
    EXPECT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), size, size.width, IppiRect{0, 0, size.width, 1},
                                   dst.data(), dst_w, IppiSize{dst_w, 1}, factor, 1.0, interp));
    return dst;
}

// Output x samples position x / factor, counted from the first pixel. At factor 2 the positions
// are 0, 0.5, 1, 1.5 and so on, which is what the expected rows follow.
TEST(ZtResize, HandComputedRows) {
    // Nearest rounds the position half up; the last position repeats the edge.
    EXPECT_EQ(Bytes({10, 20, 20, 30, 30, 30}), resize_row({10, 20, 30}, 2.0, ZT_INTER_NN, 6));
    // Positions 0, 2, 4 and 6: nearest picks these pixels and does no averaging when it shrinks.
    EXPECT_EQ(Bytes({1, 3, 5, 7}), resize_row({1, 2, 3, 4, 5, 6, 7, 8}, 0.5, ZT_INTER_NN, 4));
    // Positions 0, 0.5, 1 and 1.5; the last has no right neighbour, so 100 is blended with itself.
    EXPECT_EQ(Bytes({0, 50, 100, 100}), resize_row({0, 100}, 2.0, ZT_INTER_LINEAR, 4));
    // Cubic through four samples: 90 * 9/16 = 50.6 between the peak and zero,
    // undershoot clamped to 0.
    EXPECT_EQ(Bytes({0, 0, 0, 51, 90, 51, 0, 0, 0, 0}),
              resize_row({0, 0, 90, 0, 0}, 2.0, ZT_INTER_CUBIC, 10));
    // Overshoot 255 * 17/16 clamped to 255.
    EXPECT_EQ(255, resize_row({0, 255, 255, 255}, 2.0, ZT_INTER_CUBIC, 8)[3]);
}

TEST(ZtResize, LinearTwoByTwo) {
    const Bytes src = {0, 100, 200, 60};
    Bytes dst(16, 0xEE);
    ASSERT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), IppiSize{2, 2}, 2, IppiRect{0, 0, 2, 2}, dst.data(),
                                   4, IppiSize{4, 4}, 2.0, 2.0, ZT_INTER_LINEAR));
    // Rows sample y = 0, 0.5, 1 and 1.5. The second row is halfway between 0 100 and 200 60, that
    // is 100 80, which widens to 100 90 80 80. The fourth row lies past the last source row and
    // repeats it, so it equals the third.
    EXPECT_EQ(Bytes({0, 50, 100, 100, 100, 90, 80, 80, 200, 130, 60, 60, 200, 130, 60, 60}), dst);
}

// At factor 1 the samples fall on whole pixels, where the neighbours' weights are zero, so linear
// and cubic must return the source bytes without rounding error. The pitches 29 and 31 differ from
// each other and from the width 23, so mixing them up would shift the rows.
TEST(ZtResize, IdentityCopiesExactly) {
    for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC}) {
        Plane src(23, 17, 29), dst(23, 17, 31);
        src.fill_random(7);
        ASSERT_EQ(ztStsNoErr,
                  zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), whole_of(src),
                                       dst.data(), dst.pitch(), size_of(dst), 1.0, 1.0, interp));
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_EQ(src.at(x, y), dst.at(x, y)) << interp << " " << x << "," << y;
    }
}

TEST(ZtResize, NeighboursOutsideTheRegionAreRead) {
    // Region = column 1 only; linear upscale reads column 2 as the right neighbour.
    const Bytes src = {0, 100, 200, 40};
    Bytes dst(2, 0xEE);
    ASSERT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), IppiSize{4, 1}, 4, IppiRect{1, 0, 1, 1}, dst.data(),
                                   2, IppiSize{2, 1}, 2.0, 1.0, ZT_INTER_LINEAR));
    // Column 1 of the output samples 1 + 0.5 = 1.5, halfway between 100 and 200. Repeating the
    // region's own edge would give 100 instead.
    EXPECT_EQ(Bytes({100, 150}), dst);
}

// Only x < min(dst width, ceil(roi width * factor - 1e-9)) and the like rows
// are written; everything else in the destination plane stays as it was.
TEST(ZtResize, WritesOnlyTheCoveredExtent) {
    struct Case {
        int roi_w, roi_h;
        double xf, yf;
        int dst_w, dst_h;
        int want_w, want_h;
    };
    const Case cases[] = {
        {3, 2, 1.5, 0.5, 8, 4, 5, 1},       // 4.5 -> 5 columns, 1 row
        {5, 3, 1.8, 5.0 / 3, 12, 7, 9, 5},  // products a hair above 9 and 5
        {5, 3, 1.8, 5.0 / 3, 6, 4, 6, 4},   // the destination region bounds it
        {4, 4, 0.1, 0.1, 4, 4, 1, 1},
    };
    for (const Case& c : cases) {
        for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC}) {
            Plane src(c.roi_w, c.roi_h, c.roi_w + 3), dst(c.dst_w, c.dst_h, c.dst_w + 5);
            src.fill_random(3);
            dst.fill(0xEE);
            ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                       whole_of(src), dst.data(), dst.pitch(),
                                                       size_of(dst), c.xf, c.yf, interp));
            // Starting at -1 makes an untouched destination fail, since the expected last column
            // and row are at least 0.
            int max_x = -1, max_y = -1;
            // The scan runs 5 bytes into the row padding to catch writes past the region's width.
            // The last row stops at the width, because the plane need not extend beyond its final
            // pixel.
            for (int y = 0; y < c.dst_h; ++y)
                for (int x = 0; x < c.dst_w + 5 && (y < c.dst_h - 1 || x < c.dst_w); ++x) {
                    const bool inside = x < c.want_w && y < c.want_h;
                    if (!inside) {
                        ASSERT_EQ(0xEE, dst.at(x, y)) << x << "," << y << " interp " << interp;
                    } else if (dst.at(x, y) != 0xEE) {
                        max_x = std::max(max_x, x);
                        max_y = std::max(max_y, y);
                    }
                }
            // Random source bytes are never 0xEE at every written position.
            EXPECT_EQ(c.want_w - 1, max_x);
            EXPECT_EQ(c.want_h - 1, max_y);
        }
    }
}

TEST(ZtResize, SourceRegionIsClippedToTheSourceSize) {
    Plane src(9, 7, 9);
    src.fill_random(11);
    for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC}) {
        Bytes a(64, 0xEE), b(64, 0xEE);
        // (-3, -2, 8, 6) clipped is (0, 0, 5, 4).
        ASSERT_EQ(ztStsNoErr,
                  zt_ippiResize_8u_C1R(src.data(), size_of(src), 9, IppiRect{-3, -2, 8, 6},
                                       a.data(), 8, IppiSize{8, 8}, 1.5, 1.5, interp));
        ASSERT_EQ(ztStsNoErr,
                  zt_ippiResize_8u_C1R(src.data(), size_of(src), 9, IppiRect{0, 0, 5, 4}, b.data(),
                                       8, IppiSize{8, 8}, 1.5, 1.5, interp));
        // The 5x4 region at 1.5 covers 8 columns and 6 rows, so equality also includes the two
        // untouched rows below. It further shows that sampling starts from the clipped corner, not
        // from -3, -2.
        EXPECT_EQ(a, b);
    }
}

// Every error writes nothing; the first failing check decides the status.
TEST(ZtStatus, ResizeAndResizeCenter) {
    struct Case {
        const char* what;
        int status;
        // Flags instead of pointers, because the buffers are created only when the cases run.
        bool null_src, null_dst;
        IppiSize src_size;
        int src_step;
        IppiRect roi;
        int dst_step;
        IppiSize dst_size;
        double xf, yf;
        int interp;
    };
    // Comparisons with NaN are false, so a test such as factor <= 0 does not catch it; infinity
    // passes such a test as well. Both need a case of their own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A valid base call: 8 * 0.75 = 6 columns and 6 * 0.8 = 4.8, rounded up to 5 rows, fill D
    // exactly. The error cases depart from it in one argument, or in two where the order of checks
    // is at stake.
    const IppiSize S{8, 6}, D{6, 5};
    const IppiRect R{0, 0, 8, 6};
    // The cases with "before" in their name break two rules at once and fix the order: null
    // pointer, size, step, factor, interpolation, then region against source. A region that only
    // touches the source does not intersect it: x = 8 starts just past the last column 7, and y =
    // -6 with height 6 ends just above row 0.
    const Case cases[] = {
        {"ok", ztStsNoErr, false, false, S, 8, R, 6, D, 0.75, 0.8, 2},
        {"null src", ztStsNullPtrErr, true, false, S, 8, R, 6, D, 0.75, 0.8, 2},
        {"null dst", ztStsNullPtrErr, false, true, S, 8, R, 6, D, 0.75, 0.8, 2},
        {"null before size", ztStsNullPtrErr, true, false, IppiSize{0, 6}, 8, R, 6, D, 0.75, 0.8,
         2},
        {"src width 0", ztStsSizeErr, false, false, IppiSize{0, 6}, 8, R, 6, D, 0.75, 0.8, 2},
        {"src height -1", ztStsSizeErr, false, false, IppiSize{8, -1}, 8, R, 6, D, 0.75, 0.8, 2},
        {"roi width 0", ztStsSizeErr, false, false, S, 8, IppiRect{0, 0, 0, 6}, 6, D, 0.75, 0.8, 2},
        {"roi height 0", ztStsSizeErr, false, false, S, 8, IppiRect{0, 0, 8, 0}, 6, D, 0.75, 0.8,
         2},
        {"dst width 0", ztStsSizeErr, false, false, S, 8, R, 6, IppiSize{0, 5}, 0.75, 0.8, 2},
        {"dst height -2", ztStsSizeErr, false, false, S, 8, R, 6, IppiSize{6, -2}, 0.75, 0.8, 2},
        {"size before step", ztStsSizeErr, false, false, IppiSize{0, 6}, 0, R, 6, D, 0.75, 0.8, 2},
        {"src step 0", ztStsStepErr, false, false, S, 0, R, 6, D, 0.75, 0.8, 2},
        {"src step below row", ztStsStepErr, false, false, S, 7, R, 6, D, 0.75, 0.8, 2},
        {"dst step -6", ztStsStepErr, false, false, S, 8, R, -6, D, 0.75, 0.8, 2},
        {"dst step below row", ztStsStepErr, false, false, S, 8, R, 5, D, 0.75, 0.8, 2},
        {"step before factor", ztStsStepErr, false, false, S, 7, R, 6, D, 0.0, 0.8, 2},
        {"x factor 0", ztStsResizeFactorErr, false, false, S, 8, R, 6, D, 0.0, 0.8, 2},
        {"y factor -1", ztStsResizeFactorErr, false, false, S, 8, R, 6, D, 0.75, -1.0, 2},
        {"x factor nan", ztStsResizeFactorErr, false, false, S, 8, R, 6, D, nan, 0.8, 2},
        {"y factor inf", ztStsResizeFactorErr, false, false, S, 8, R, 6, D, 0.75, inf, 2},
        {"factor before interp", ztStsResizeFactorErr, false, false, S, 8, R, 6, D, 0.0, 0.8, 3},
        {"interp 0", ztStsInterpolationErr, false, false, S, 8, R, 6, D, 0.75, 0.8, 0},
        {"interp 3", ztStsInterpolationErr, false, false, S, 8, R, 6, D, 0.75, 0.8, 3},
        {"interp 16", ztStsInterpolationErr, false, false, S, 8, R, 6, D, 0.75, 0.8, 16},
        {"roi right of source", ztStsWrongIntersectROI, false, false, S, 8, IppiRect{8, 0, 4, 6}, 6,
         D, 0.75, 0.8, 2},
        {"roi above source", ztStsWrongIntersectROI, false, false, S, 8, IppiRect{0, -6, 8, 6}, 6,
         D, 0.75, 0.8, 2},
        {"interp before roi", ztStsInterpolationErr, false, false, S, 8, IppiRect{8, 0, 4, 6}, 6, D,
         0.75, 0.8, 5},
    };
    Plane src(8, 6, 8);
    src.fill_random(5);
    // Both functions must report the same status for the same arguments, so one table serves them;
    // the centred call gets a fixed centre of 3, 2.
    for (bool centre : {false, true}) {
        for (const Case& c : cases) {
            // A fresh buffer for each case keeps the output of the valid call from showing up in a
            // later check.
            Bytes dst(64, 0xEE);
            const unsigned char* ps = c.null_src ? nullptr : src.data();
            unsigned char* pd = c.null_dst ? nullptr : dst.data();
            const int st =
                centre
                    ? zt_ippiResizeCenter_8u_C1R(ps, c.src_size, c.src_step, c.roi, pd, c.dst_step,
                                                 c.dst_size, c.xf, c.yf, 3.0, 2.0, c.interp)
                    : zt_ippiResize_8u_C1R(ps, c.src_size, c.src_step, c.roi, pd, c.dst_step,
                                           c.dst_size, c.xf, c.yf, c.interp);
            EXPECT_EQ(c.status, st) << c.what << (centre ? " (centre)" : "");
            // The valid case is left out because it does write to the destination.
            if (c.status != ztStsNoErr) {
                EXPECT_EQ(Bytes(64, 0xEE), dst) << c.what;
            }
        }
    }
}

TEST(ZtStatus, RotateAndMirror) {
    Plane src(6, 4, 6);
    src.fill_random(9);
    Bytes dst(64, 0xEE);
    // Angle and shifts stay fixed at 90, 0 and 6, which bring the 6x4 source onto a 4x6
    // destination. A failure therefore comes from the argument a line changes.
    auto rot = [&](const unsigned char* s, IppiSize ss, int sstep, IppiRect roi, unsigned char* d,
                   int dstep, IppiRect droi, int interp) {
        return zt_ippiRotate_8u_C1R(s, ss, sstep, roi, d, dstep, droi, 90, 0, 6, interp);
    };
    const IppiSize S{6, 4};
    const IppiRect R{0, 0, 6, 4}, DR{0, 0, 4, 6};
    EXPECT_EQ(ztStsNullPtrErr, rot(nullptr, S, 6, R, dst.data(), 4, DR, 1));
    EXPECT_EQ(ztStsNullPtrErr, rot(src.data(), S, 6, R, nullptr, 4, DR, 1));
    EXPECT_EQ(ztStsSizeErr, rot(src.data(), IppiSize{6, 0}, 6, R, dst.data(), 4, DR, 1));
    EXPECT_EQ(ztStsSizeErr, rot(src.data(), S, 6, IppiRect{0, 0, -1, 4}, dst.data(), 4, DR, 1));
    EXPECT_EQ(ztStsSizeErr, rot(src.data(), S, 6, R, dst.data(), 4, IppiRect{0, 0, 4, 0}, 1));
    EXPECT_EQ(ztStsStepErr, rot(src.data(), S, 5, R, dst.data(), 4, DR, 1));
    EXPECT_EQ(ztStsStepErr, rot(src.data(), S, 6, R, dst.data(), 3, DR, 1));
    // The step is measured against the region's right edge, not its width: x 1 plus width 4 needs
    // 5 bytes, and the step is 4.
    EXPECT_EQ(ztStsStepErr, rot(src.data(), S, 6, R, dst.data(), 4, IppiRect{1, 0, 4, 6}, 1));
    EXPECT_EQ(ztStsInterpolationErr, rot(src.data(), S, 6, R, dst.data(), 4, DR, 4));
    EXPECT_EQ(ztStsInterpolationErr, rot(src.data(), S, 6, R, dst.data(), 4, DR, 0));
    // The region starts at column 6, one past the source's last column.
    EXPECT_EQ(ztStsWrongIntersectROI,
              rot(src.data(), S, 6, IppiRect{6, 0, 2, 4}, dst.data(), 4, DR, 1));
    // One check is enough for the rejected calls above: they share this buffer, so a write by one
    // of them would still be visible here.
    EXPECT_EQ(Bytes(64, 0xEE), dst);

    // Mirroring takes a single size for both planes, so 4 is the smallest step allowed on either
    // side; the calls below try 3 and 0.
    const IppiSize M{4, 3};
    EXPECT_EQ(ztStsNullPtrErr, zt_ippiMirror_8u_C1R(nullptr, 6, dst.data(), 4, M, 1));
    EXPECT_EQ(ztStsNullPtrErr, zt_ippiMirror_8u_C1R(src.data(), 6, nullptr, 4, M, 1));
    EXPECT_EQ(ztStsSizeErr, zt_ippiMirror_8u_C1R(src.data(), 6, dst.data(), 4, IppiSize{0, 3}, 1));
    EXPECT_EQ(ztStsSizeErr, zt_ippiMirror_8u_C1R(src.data(), 6, dst.data(), 4, IppiSize{4, -3}, 1));
    EXPECT_EQ(ztStsStepErr, zt_ippiMirror_8u_C1R(src.data(), 3, dst.data(), 4, M, 1));
    EXPECT_EQ(ztStsStepErr, zt_ippiMirror_8u_C1R(src.data(), 6, dst.data(), 0, M, 1));
    // The axis values 0, 1 and 2 are the valid ones, so 3 and -1 probe just outside both ends.
    EXPECT_EQ(ztStsMirrorFlipErr, zt_ippiMirror_8u_C1R(src.data(), 6, dst.data(), 4, M, 3));
    EXPECT_EQ(ztStsMirrorFlipErr, zt_ippiMirror_8u_C1R(src.data(), 6, dst.data(), 4, M, -1));
    EXPECT_EQ(Bytes(64, 0xEE), dst);
}

// Column 4 is the centre, so it keeps its value 40 in the three expected rows, whatever the
// factor, region or interpolation.
TEST(ZtResizeCenter, KeepsTheCentreAndWritesInsideTheRegionOnly) {
    const Bytes src = {0, 10, 20, 30, 40, 50, 60, 70};
    // The vertical factor 1 and centre row 0 keep the single row in place, which leaves the
    // horizontal mapping as the only thing under test.
    auto run = [&](IppiRect roi, double f, int interp) {
        Bytes dst(8, 0xEE);
        EXPECT_EQ(ztStsNoErr,
                  zt_ippiResizeCenter_8u_C1R(src.data(), IppiSize{8, 1}, 8, roi, dst.data(), 8,
                                             IppiSize{8, 1}, f, 1.0, 4.0, 0.0, interp));
        return dst;
    };
    // x samples 4 + (x - 4) / 2.
    EXPECT_EQ(Bytes({20, 25, 30, 35, 40, 45, 50, 55}),
              run(IppiRect{0, 0, 8, 1}, 2.0, ZT_INTER_LINEAR));
    // Region [3, 5): x = 2..5; 4.5 reads column 5 outside the region.
    EXPECT_EQ(Bytes({0xEE, 0xEE, 30, 35, 40, 45, 0xEE, 0xEE}),
              run(IppiRect{3, 0, 2, 1}, 2.0, ZT_INTER_LINEAR));
    // x samples 4 + (x - 4) * 2: x = 2..5 land inside [0, 8).
    EXPECT_EQ(Bytes({0xEE, 0xEE, 0, 20, 40, 60, 0xEE, 0xEE}),
              run(IppiRect{0, 0, 8, 1}, 0.5, ZT_INTER_NN));
}

// Right-angle turns with the shifts that bring the plane back onto a
// destination of the turned size are permutations.
TEST(ZtRotate, RightAnglesArePermutations) {
    // Sizes with unequal sides matter most here: on a square, swapping width and height would go
    // unnoticed.
    const int sizes[][2] = {{1, 1}, {2, 3}, {5, 3}, {16, 16}, {17, 9}, {33, 70}, {64, 31}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        Plane src(w, h, w + 3);
        src.fill_random(w * 100 + h);
        for (int angle : {90, 180, 270, -90, 450}) {
            // The % operator keeps the sign in C++, so -90 needs the added 360 to become 270; 450
            // becomes 90. The call itself still receives the raw angle, which checks that it does
            // its own reduction.
            const int a = ((angle % 360) + 360) % 360;
            const bool quarter = a == 90 || a == 270;
            const int dw = quarter ? h : w, dh = quarter ? w : h;
            // The shift is the full destination size, not size minus one. A 5x3 picture turned by
            // 90 gives a 3x5 destination and a vertical shift of 5.
            const double xs = a == 180 || a == 270 ? dw : 0, ys = a == 90 || a == 180 ? dh : 0;
            // Linear must match exactly too: at right angles a sample falls on one source pixel,
            // and any blending would alter the random bytes.
            for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR}) {
                Plane dst(dw, dh, dw + 2);
                dst.fill(0xEE);
                ASSERT_EQ(ztStsNoErr,
                          zt_ippiRotate_8u_C1R(src.data(), size_of(src), src.pitch(), whole_of(src),
                                               dst.data(), dst.pitch(), IppiRect{0, 0, dw, dh},
                                               angle, xs, ys, interp));
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x) {
                        // At 90 the source's top right corner arrives at the top left, a
                        // counterclockwise turn; at 270 the bottom left corner arrives there. For
                        // 5x3 at 90, destination (0, 0) takes source (4, 0). The last branch is
                        // 180, the one angle left.
                        const unsigned char want = a == 90    ? src.at(w - 1 - y, x)
                                                   : a == 270 ? src.at(y, h - 1 - x)
                                                              : src.at(w - 1 - x, h - 1 - y);
                        ASSERT_EQ(want, dst.at(x, y))
                            << w << "x" << h << " angle " << angle << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(ZtRotate, ShiftsAndRegions) {
    const Bytes row = {0, 100, 50, 10};
    Bytes dst(4, 0xEE);
    // Angle 0, shift one half: linear averages neighbours, the left edge repeats.
    ASSERT_EQ(ztStsNoErr,
              zt_ippiRotate_8u_C1R(row.data(), IppiSize{4, 1}, 4, IppiRect{0, 0, 4, 1}, dst.data(),
                                   4, IppiRect{0, 0, 4, 1}, 0, 0.5, 0, ZT_INTER_LINEAR));
    // Output x samples x - 0.5. Position -0.5 repeats the edge value 0, then 0.5 gives 50, 1.5
    // gives 75 and 2.5 gives 30.
    EXPECT_EQ(Bytes({0, 50, 75, 30}), dst);
    // Whole shifts translate; the part of the destination no source pixel
    // reaches stays untouched.
    Plane src(5, 4, 5);
    src.fill_random(21);
    Plane out(7, 6, 7);
    out.fill(0xEE);
    ASSERT_EQ(ztStsNoErr,
              zt_ippiRotate_8u_C1R(src.data(), size_of(src), 5, IppiRect{1, 1, 3, 2}, out.data(), 7,
                                   IppiRect{0, 0, 7, 6}, 0, 2, 1, ZT_INTER_NN));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            // The shift moves the picture 2 right and 1 down without regard to the region's
            // corner: source columns 1 to 3 and rows 1 to 2 land on columns 3 to 5 and rows 2 to
            // 3.
            const int sx = x - 2, sy = y - 1;
            const bool in = sx >= 1 && sx < 4 && sy >= 1 && sy < 3;
            ASSERT_EQ(in ? src.at(sx, sy) : 0xEE, out.at(x, y)) << x << "," << y;
        }
}

// With a single grey value, interpolation inside the picture must give that value back, so the
// test needs no model of the sampling positions.
TEST(ZtRotate, GeneralAngleOfAFlatPictureIsFlatInsideItsImage) {
    Plane src(20, 12, 20);
    src.fill(77);
    for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR}) {
        // The turned picture spans about 23.3 by 20.4 pixels and lies within this 40x40 plane at
        // shift 10, 20. If it were cut off, the area count below would not hold.
        Plane dst(40, 40, 40);
        dst.fill(0);
        ASSERT_EQ(ztStsNoErr,
                  zt_ippiRotate_8u_C1R(src.data(), size_of(src), 20, whole_of(src), dst.data(), 40,
                                       IppiRect{0, 0, 40, 40}, 30, 10, 20, interp));
        int written = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // A third value would mean that source pixels had been blended with the background
                // at the border.
                ASSERT_TRUE(dst.at(x, y) == 0 || dst.at(x, y) == 77);
                written += dst.at(x, y) == 77;
            }
        // A turn keeps the area: 240 pixels, give or take the edge.
        EXPECT_NEAR(240, written, 30);
    }
}

TEST(ZtMirror, AllAxesInAndOutOfPlace) {
    const int sizes[][2] = {{1, 1},  {1, 5},  {7, 1},  {2, 2},  {5, 3},
                            {16, 4}, {31, 7}, {33, 8}, {64, 3}, {70, 9}};
    for (const auto& sz : sizes) {
        const int w = sz[0], h = sz[1];
        for (int axis : {0, 1, 2}) {
            Plane src(w, h, w + 5);
            src.fill_random(w + 7 * h + axis);
            // Axis 0 reverses the order of the rows, axis 1 reverses each row from left to right,
            // and axis 2 does both.
            auto want = [&](int x, int y) {
                return src.at(axis == 0 ? x : w - 1 - x, axis == 1 ? y : h - 1 - y);
            };
            Plane dst(w, h, w + 1);
            dst.fill(0xEE);
            ASSERT_EQ(ztStsNoErr, zt_ippiMirror_8u_C1R(src.data(), src.pitch(), dst.data(),
                                                       dst.pitch(), size_of(src), axis));
            // The pitch must equal that of src, because the copy below takes the raw bytes with
            // their padding.
            Plane inplace(w, h, w + 5);
            std::memcpy(inplace.data(), src.data(), src.size());
            // In place, a pixel and its mirror partner overwrite each other, so both have to be
            // read before either is written. Odd sizes also have a middle row or column that maps
            // onto itself.
            ASSERT_EQ(ztStsNoErr,
                      zt_ippiMirror_8u_C1R(inplace.data(), inplace.pitch(), inplace.data(),
                                           inplace.pitch(), size_of(inplace), axis));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(want(x, y), dst.at(x, y)) << w << "x" << h << " axis " << axis;
                    ASSERT_EQ(want(x, y), inplace.at(x, y))
                        << w << "x" << h << " axis " << axis << " in place";
                }
            // Padding between rows stays untouched.
            for (int y = 0; y + 1 < h; ++y) ASSERT_EQ(0xEE, dst.at(w, y));
        }
    }
}

TEST(ZtMirror, OverlappingPlanesMirrorTheOriginal) {
    // Destination one row below the source in the same buffer.
    const int w = 9, h = 6, step = 12;
    // One row more than the picture's height: the source uses rows 0 to 5 and the destination rows
    // 1 to 6.
    Bytes buf = vframe_test::random_bytes(step * (h + 1), 4);
    // The call overwrites source rows 1 to 5, so the expected values must come from a copy.
    const Bytes orig = buf;
    // A plain copy from the top down would fail here: its first output row lands on source row 1,
    // which is still needed for output row 4.
    ASSERT_EQ(ztStsNoErr,
              zt_ippiMirror_8u_C1R(buf.data(), step, buf.data() + step, step, IppiSize{w, h}, 2));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(orig[(h - 1 - y) * step + (w - 1 - x)], buf[(y + 1) * step + x])
                << x << "," << y;
}

}  // namespace
