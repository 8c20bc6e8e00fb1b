// The super-sampling code (8) of the imaging stand-in: against a plain
// double-precision area model, its exact cases (flat pictures, stripes, the
// mean of a ramp), the rules it shares with the other codes, bands, and every
// instruction-set path against the byte code.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zt_area_model.h"
#include "zt_internal.h"
#include "zt_plan.h"
#include "zt_test_util.h"

namespace {

using vframe_test::GuardedBuffer;
using zt_test::CpuPath;
using zt_test::Plane;
using zt_test::run_on;
using zt_test::size_of;
using zt_test::whole_of;
using Bytes = std::vector<unsigned char>;

// Output within 1 of the unrounded model value (the tolerance of the code).
constexpr double kTolerance = 1.0;

// One resize from the region roi of the source into the destination, with xf and yf in output
// pixels per source pixel. Sizes and factors are separate because the written extent comes from
// the region and the factors, then is cut to the destination: 27 rows at 0.3 give 8.1, so 9 rows,
// of which a destination of 8 keeps 8.
struct AreaCase {
    int src_w, src_h;
    IppiRect roi;
    int dst_w, dst_h;
    double xf, yf;
};

// Destination sizes follow the extent rule the test applies: 71 * 0.11 = 7.81 gives 8 columns, 7 *
// 0.5 = 3.5 gives 4. At 0.11 one output covers about 9.1 source columns, hence the wide windows.
const AreaCase kAreaCases[] = {
    {64, 48, {0, 0, 64, 48}, 32, 24, 0.5, 0.5},
    {66, 45, {0, 0, 66, 45}, 22, 15, 1.0 / 3, 1.0 / 3},
    {64, 48, {0, 0, 64, 48}, 16, 12, 0.25, 0.25},
    {63, 45, {0, 0, 63, 45}, 42, 30, 2.0 / 3, 2.0 / 3},
    {120, 40, {0, 0, 120, 40}, 86, 28, 1366.0 / 1920, 0.7},
    {64, 48, {0, 0, 64, 48}, 43, 32, 43.0 / 64, 32.0 / 48},
    {37, 29, {5, 3, 20, 17}, 9, 40, 0.45, 40.0 / 17},  // shrink x, enlarge y
    {37, 29, {2, 1, 30, 27}, 50, 8, 50.0 / 30, 0.3},   // enlarge x, shrink y
    {71, 33, {0, 0, 71, 33}, 8, 4, 0.11, 0.12},        // windows wider than 8
    {50, 40, {0, 0, 50, 40}, 11, 9, 0.22, 0.225},
    {7, 5, {0, 0, 7, 5}, 4, 3, 0.5, 0.5},  // odd sizes: the last interval runs past the edge
    {3, 2, {0, 0, 3, 2}, 1, 1, 0.3, 0.5},
};

TEST(ZtArea, MatchesTheDoubleAreaModel) {
    for (GuardedBuffer::Placement place :
         {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
        // Restarting the seed here gives both placements the same pictures and steps. It also sets
        // the padding: the source uses its low two bits before the increment, the destination its
        // low bit after. The first case has seed 1, so one spare byte per source row, then seed 2,
        // so none in the destination.
        int seed = 1;
        for (const AreaCase& c : kAreaCases) {
            Plane src(c.src_w, c.src_h, c.src_w + (seed & 3), place);
            src.fill_random(seed++);
            Plane dst(c.dst_w, c.dst_h, c.dst_w + (seed & 1) * 3, place);
            dst.fill(0xEE);
            ASSERT_EQ(ztStsNoErr,
                      zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), c.roi, dst.data(),
                                           dst.pitch(), size_of(dst), c.xf, c.yf, ZT_INTER_SUPER));
            // The written extent is the scaled region rounded up, cut to the destination. Taking
            // off 1e-9 keeps a product that floating point leaves a hair above a whole number from
            // gaining an extra column.
            const int nx = std::min(c.dst_w, int(std::ceil(c.roi.width * c.xf - 1e-9)));
            const int ny = std::min(c.dst_h, int(std::ceil(c.roi.height * c.yf - 1e-9)));
            for (int y = 0; y < c.dst_h; ++y)
                for (int x = 0; x < c.dst_w; ++x) {
                    if (x >= nx || y >= ny) {
                        ASSERT_EQ(0xEE, dst.at(x, y));
                        continue;
                    }
                    // A plain resize puts the region's first pixel at output (0, 0), so the model
                    // gets zero centres and the region's origin. The centre test below does the
                    // reverse.
                    const double want =
                        zt_test::area_model(src, x, y, c.xf, c.yf, 0, 0, c.roi.x, c.roi.y);
                    // The model value is not rounded, so rounding to nearest alone may differ by
                    // up to 0.5; the other 0.5 is left for the arithmetic of the resize.
                    ASSERT_LE(std::fabs(dst.at(x, y) - want), kTolerance)
                        << c.src_w << "x" << c.src_h << " -> " << c.dst_w << "x" << c.dst_h
                        << " at " << x << "," << y << " got " << int(dst.at(x, y)) << " model "
                        << want;
                }
        }
    }
}

// Checks two things for a resize about a fixed point: which output pixels are written, derived
// here from the inverse mapping, and their values against the model.
TEST(ZtArea, CentreMatchesTheDoubleAreaModel) {
    struct Case {
        int w, h;
        IppiRect roi;
        int dst_w, dst_h;
        double f, xc, yc;
    };
    const Case cases[] = {
        {40, 30, {0, 0, 40, 30}, 40, 30, 0.75, 15, 20},
        {33, 17, {3, 2, 25, 12}, 30, 20, 0.6, 10, 8},
        {33, 17, {0, 0, 33, 17}, 16, 8, 0.5, 8, 4},
        {40, 30, {0, 0, 40, 30}, 40, 30, 1.25, 20, 15},
        {48, 36, {0, 0, 48, 36}, 48, 36, 1.0 / 3, 24.5, 18},
    };
    int seed = 300;
    for (const Case& c : cases) {
        Plane src(c.w, c.h, c.w + 1);
        src.fill_random(seed++);
        Plane dst(c.dst_w, c.dst_h, c.dst_w + 2);
        dst.fill(0xEE);
        ASSERT_EQ(ztStsNoErr, zt_ippiResizeCenter_8u_C1R(
                                  src.data(), size_of(src), src.pitch(), c.roi, dst.data(),
                                  dst.pitch(), size_of(dst), c.f, c.f, c.xc, c.yc, ZT_INTER_SUPER));
        int written = 0;
        for (int y = 0; y < c.dst_h; ++y)
            for (int x = 0; x < c.dst_w; ++x) {
                // Maps the output pixel back to the source about the fixed point. With f 0.75 and
                // xc 15, column 3 maps to -1 and column 4 to about 0.33, while column 33 maps to
                // 39 and column 34 to about 40.3, so a region 40 wide fills columns 4 to 33.
                const double px = c.xc + (x - c.xc) / c.f, py = c.yc + (y - c.yc) / c.f;
                // The region is half open: a position exactly on its first column or row is
                // written, one exactly on its far edge is not.
                const bool in = px >= c.roi.x && px < c.roi.x + c.roi.width && py >= c.roi.y &&
                                py < c.roi.y + c.roi.height;
                if (!in) {
                    ASSERT_EQ(0xEE, dst.at(x, y)) << x << "," << y;
                    continue;
                }
                ++written;
                // Positions here are in coordinates of the whole plane, so the centre is passed
                // and the region's origin stays zero, even for the case whose region starts at (3,
                // 2).
                const double want = zt_test::area_model(src, x, y, c.f, c.f, c.xc, c.yc, 0, 0);
                ASSERT_LE(std::fabs(dst.at(x, y) - want), kTolerance)
                    << "at " << x << "," << y << " got " << int(dst.at(x, y)) << " model " << want;
            }
        // Without this, a mapping that put every pixel outside the region would pass by finding
        // nothing but the fill value.
        EXPECT_GT(written, 0);
    }
}

// Resizes a picture of one row with a vertical factor of 1, so the result shows the horizontal
// weights alone. Output bytes that are not written stay 0xEE and show up in the caller's
// comparison.
Bytes resize_row(const Bytes& src, double factor, int dst_w) {
    Bytes dst(dst_w, 0xEE);
    const IppiSize size{int(src.size()), 1};
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns one.
    EXPECT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size, size.width,
                                               IppiRect{0, 0, size.width, 1}, dst.data(), dst_w,
                                               IppiSize{dst_w, 1}, factor, 1.0, ZT_INTER_SUPER));
    return dst;
}

// The expected bytes can be redone by hand. At 3:2 the second output covers [1.5, 3): half of the
// sample 90 and all of 30, so (45 + 30) / 1.5 = 50.
TEST(ZtArea, HandComputedRows) {
    // The mean of each pair, where a single sample is sampled by the other codes.
    EXPECT_EQ(Bytes({15, 75, 135, 195}), resize_row({0, 30, 60, 90, 120, 150, 180, 210}, 0.5, 4));
    // 3:2: two thirds and one third of the samples each output covers.
    EXPECT_EQ(Bytes({30, 50, 110, 130}), resize_row({0, 90, 30, 90, 150, 120}, 2.0 / 3, 4));
    // An odd last sample: its interval [4, 6) runs past the end and repeats it.
    EXPECT_EQ(Bytes({5, 25, 40}), resize_row({0, 10, 20, 30, 40}, 0.5, 3));
    // 4:1 and 3:1 means, rounded to nearest (halves up).
    EXPECT_EQ(Bytes({3, 7}), resize_row({1, 2, 3, 4, 5, 6, 7, 8}, 0.25, 2));
    // The second mean is 16 / 3 = 5.33, which rounds down to 5, while the halves in the 4:1 row go
    // up, 2.5 to 3.
    EXPECT_EQ(Bytes({1, 5}), resize_row({0, 1, 2, 4, 5, 7}, 1.0 / 3, 2));
}

// The comparison is exact, with no tolerance: the weights of an output have to add up to a full
// unit on both axes, or a flat 255 would come out as 254. The factors mix shrinking, unchanged and
// enlarged axes.
TEST(ZtArea, FlatStaysFlat) {
    const double factors[] = {0.5, 1.0 / 3, 0.25,  2.0 / 3, 1366.0 / 1920,
                              0.3, 0.07,    0.999, 1.0,     1.7};
    for (int v : {0, 1, 127, 128, 254, 255})
        for (double xf : factors)
            for (double yf : {0.5, 0.37, 1.0 / 3, 1.3}) {
                Plane src(61, 23, 64);
                src.fill(static_cast<unsigned char>(v));
                // The destination is exactly the written extent, so the loops below can check each
                // pixel without allowing for unwritten ones. For example 61 * 0.07 = 4.27 gives 5
                // columns.
                const int dw = std::max(1, int(std::ceil(61 * xf - 1e-9))),
                          dh = std::max(1, int(std::ceil(23 * yf - 1e-9)));
                Plane dst(dw, dh, dw);
                ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                           whole_of(src), dst.data(), dst.pitch(),
                                                           size_of(dst), xf, yf, ZT_INTER_SUPER));
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x)
                        ASSERT_EQ(v, dst.at(x, y))
                            << "value " << v << " x" << xf << " y" << yf << " at " << x << "," << y;
            }
}

// One-pixel stripes, across and along the rows, become their mean at 2:1.
TEST(ZtArea, StripesAtTwoToOneBecomeTheirMean) {
    // With columns true the values change along x only, so the horizontal averaging is tested;
    // with false they change along y and the vertical averaging is. The mean of 0 and 255 is
    // 127.5, so 127 and 128 both pass, while picking single samples would give 0 or 255.
    for (bool columns : {true, false}) {
        Plane src(64, 32, 64);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) src.at(x, y) = ((columns ? x : y) & 1) ? 255 : 0;
        Plane dst(32, 16, 32);
        ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                   whole_of(src), dst.data(), dst.pitch(),
                                                   size_of(dst), 0.5, 0.5, ZT_INTER_SUPER));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_NEAR(127.5, dst.at(x, y), 1.0) << x << "," << y;
    }
}

// Where neither axis shrinks, the code is the linear code, byte for byte (the
// entry point hands such a resize to the linear code, and the area code's own
// passes write the same bytes, on every path); a non-shrinking axis beside a
// shrinking one filters like it too.
TEST(ZtArea, NonShrinkingAxesAreTheLinearCode) {
    // Both factors of each pair are at least 1, which is the condition for the two codes to agree.
    // A pair with a shrinking axis does not belong here.
    const double factors[][2] = {{1.0, 1.0}, {1.5, 1.5},  {2.0, 1.0},
                                 {1.0, 3.7}, {1.17, 2.3}, {2.0, 2.0}};
    for (const auto& f : factors) {
        Plane src(37, 21, 40);
        src.fill_random(77);
        const int dw = int(std::ceil(37 * f[0] - 1e-9)), dh = int(std::ceil(21 * f[1] - 1e-9));
        // The steps equal the width, so there is no padding and comparing whole buffers compares
        // pixels only.
        Plane a(dw, dh, dw), b(dw, dh, dw), c(dw, dh, dw);
        for (CpuPath path : vframe_test::available_paths()) {
            const int area = static_cast<int>(zt_internal::Filter::kArea);
            // The plans are built by hand and passed to the area passes directly, because the
            // public call would hand these factors to the linear code and never reach them. The
            // columns use area_plan and the rows row_plan.
            const zt_internal::AxisKey xk{1, area, path, 37, 0, 37, dw, 0, f[0], 0};
            const zt_internal::AxisKey yk{0, area, path, 21, 0, 21, dh, 0, f[1], 0};
            const auto xp = zt_internal::area_plan(xk);
            const zt_internal::RowPlan rows = zt_internal::row_plan(yk);
            // A fill value set anew for each path, so that a pixel the area passes skip does not
            // keep the right byte from the path before.
            c.fill(0xA5);
            zt_internal::resize_plane_area_planned(
                {src.data(), src.pitch(), c.data(), c.pitch(), xp.get(), rows.view});
            const auto linear = run_on(path, b, [&] {
                ASSERT_EQ(ztStsNoErr,
                          zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), whole_of(src),
                                               b.data(), b.pitch(), size_of(b), f[0], f[1],
                                               ZT_INTER_LINEAR));
            });
            EXPECT_EQ(linear, c.bytes())
                << "path " << cpu_path_name(path) << " " << f[0] << " " << f[1];
        }
        // The same comparison through the public call, with whichever path is in force outside
        // run_on.
        ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                   whole_of(src), a.data(), a.pitch(), size_of(a),
                                                   f[0], f[1], ZT_INTER_SUPER));
        ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                   whole_of(src), b.data(), b.pitch(), size_of(b),
                                                   f[0], f[1], ZT_INTER_LINEAR));
        EXPECT_EQ(b.bytes(), a.bytes()) << f[0] << " " << f[1];
    }
    // Shrinking rows only: a picture with equal rows gives the linear code's
    // columns in every row.
    Plane src(37, 20, 37);
    Bytes row(37);
    // A pattern without equal neighbours, so a shifted column shows. It wraps once, at x = 36,
    // where 252 becomes 1.
    for (int x = 0; x < 37; ++x) row[x] = static_cast<unsigned char>(x * 7 % 251);
    for (int y = 0; y < 20; ++y) std::memcpy(&src.at(0, y), row.data(), 37);
    Plane a(59, 10, 59), b(59, 1, 59);
    // The mean of equal rows is that row, so halving the height must leave the columns untouched.
    // By the extent rule 37 * 1.6 = 59.2 would give 60 columns; the destination cuts the last one
    // in both calls.
    ASSERT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), whole_of(src), a.data(),
                                   a.pitch(), size_of(a), 1.6, 0.5, ZT_INTER_SUPER));
    ASSERT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(row.data(), IppiSize{37, 1}, 37, IppiRect{0, 0, 37, 1}, b.data(),
                                   b.pitch(), size_of(b), 1.6, 1.0, ZT_INTER_LINEAR));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 59; ++x) ASSERT_EQ(b.at(x, 0), a.at(x, y)) << x << "," << y;
}

// Statuses, the written extent and the clipping of the source region are the
// other codes'.
TEST(ZtArea, SharesTheRulesOfTheOtherCodes) {
    Plane src(9, 7, 9);
    src.fill_random(11);
    struct Call {
        const unsigned char* s;
        IppiSize size;
        int step;
        IppiRect roi;
        int dst_step;
        IppiSize dst;
        double xf, yf;
    };
    // No statuses are listed: the linear code is the reference for each call. The table holds a
    // null source, an empty size, steps shorter than a row, a zero and a NaN factor, a region
    // outside the picture or partly so, a destination smaller than the extent, and factors so
    // extreme that a scaled size or interval no longer fits an int.
    const Call calls[] = {
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 0.5, 0.5},
        {nullptr, {9, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 0.5, 0.5},
        {src.data(), {0, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 0.5, 0.5},
        {src.data(), {9, 7}, 8, {0, 0, 9, 7}, 8, {8, 8}, 0.5, 0.5},
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 7, {8, 8}, 0.5, 0.5},
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 0.0, 0.5},
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 0.5, std::nan("")},
        {src.data(), {9, 7}, 9, {20, 0, 9, 7}, 8, {8, 8}, 0.5, 0.5},
        {src.data(), {9, 7}, 9, {-3, -2, 8, 6}, 8, {8, 8}, 0.4, 0.6},
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 0.1, 0.1},
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 8, {3, 2}, 0.5, 0.5},
        {src.data(), {9, 7}, 9, {0, 0, 9, 7}, 8, {8, 8}, 1e-300, 1e-300},  // one interval past any
                                                                           // plane
        {src.data(), {9, 7}, 9, {2, 1, 5, 5}, 8, {8, 8}, 1e300, 0.01},
    };
    for (const Call& c : calls) {
        // Both buffers start as 0xEE, and a byte still 0xEE afterwards counts as unwritten.
        // Refused calls are compared too, so the codes must also agree on what they leave alone.
        Bytes want(64, 0xEE), got(64, 0xEE);
        const int st_lin = zt_ippiResize_8u_C1R(c.s, c.size, c.step, c.roi, want.data(), c.dst_step,
                                                c.dst, c.xf, c.yf, ZT_INTER_LINEAR);
        const int st = zt_ippiResize_8u_C1R(c.s, c.size, c.step, c.roi, got.data(), c.dst_step,
                                            c.dst, c.xf, c.yf, ZT_INTER_SUPER);
        EXPECT_EQ(st_lin, st);
        // The same bytes are written (values differ, the extent does not).
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(want[i] == 0xEE, got[i] == 0xEE) << i;
        // The same calls about the fixed point (3, 2), again comparing status and written extent.
        Bytes cw(64, 0xEE), cg(64, 0xEE);
        EXPECT_EQ(zt_ippiResizeCenter_8u_C1R(c.s, c.size, c.step, c.roi, cw.data(), c.dst_step,
                                             c.dst, c.xf, c.yf, 3, 2, ZT_INTER_LINEAR),
                  zt_ippiResizeCenter_8u_C1R(c.s, c.size, c.step, c.roi, cg.data(), c.dst_step,
                                             c.dst, c.xf, c.yf, 3, 2, ZT_INTER_SUPER));
        for (std::size_t i = 0; i < cw.size(); ++i) EXPECT_EQ(cw[i] == 0xEE, cg[i] == 0xEE) << i;
    }
    // (-3, -2, 8, 6) clipped is (0, 0, 5, 4).
    Bytes a(64, 0xEE), b(64, 0xEE);
    // The part cut off at the left and top must not shift the output. Both calls see a 5 x 4
    // region, and 5 * 0.6 = 3 by 4 * 0.7 = 2.8 gives 3 x 3 written pixels; the other bytes stay
    // 0xEE in both.
    ASSERT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), size_of(src), 9, IppiRect{-3, -2, 8, 6}, a.data(), 8,
                                   IppiSize{8, 8}, 0.6, 0.7, ZT_INTER_SUPER));
    ASSERT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), size_of(src), 9, IppiRect{0, 0, 5, 4}, b.data(), 8,
                                   IppiSize{8, 8}, 0.6, 0.7, ZT_INTER_SUPER));
    EXPECT_EQ(a, b);
    // Codes next to 8 stay refused.
    for (int code : {3, 5, 7, 9, 16}) {
        EXPECT_EQ(ztStsInterpolationErr,
                  zt_ippiResize_8u_C1R(src.data(), size_of(src), 9, whole_of(src), a.data(), 8,
                                       IppiSize{8, 8}, 0.5, 0.5, code));
    }
}

// Bands of rows, each a picture from its first row to the plane's end, give
// the bytes of the whole picture: positions come straight from the row index.
TEST(ZtArea, BandsEqualTheWholePicture) {
    // bands has to divide both sh and dh, so that a band of hs source rows makes a whole number hd
    // of output rows.
    struct Case {
        int sw, sh, dw, dh, bands;
    };
    const Case cases[] = {{96, 108, 48, 54, 2}, {96, 108, 64, 72, 2}, {90, 120, 30, 40, 2},
                          {64, 96, 16, 24, 2},  {50, 90, 35, 60, 3},  {66, 108, 44, 36, 3}};
    for (const Case& c : cases) {
        Plane src(c.sw, c.sh, c.sw + 2);
        src.fill_random(c.sw * 3 + c.sh);
        const double xf = double(c.dw) / c.sw, yf = double(c.dh) / c.sh;
        // Different fill values, so a byte that neither call writes makes the comparison fail.
        Bytes whole(std::size_t(c.dw) * c.dh, 0), banded(whole.size(), 1);
        ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                   whole_of(src), whole.data(), c.dw,
                                                   IppiSize{c.dw, c.dh}, xf, yf, ZT_INTER_SUPER));
        const int hs = c.sh / c.bands, hd = c.dh / c.bands;
        for (int b = 0; b < c.bands; ++b) {
            // Since the band count divides both heights, hd / hs is the same fraction as yf and
            // rounds to the same double: 20 / 30 and 60 / 90. A band height that did not divide
            // evenly would change the factor and with it the positions.
            const double bf = double(hd) / hs;
            // The size reaches to the end of the plane while the region holds the band's own rows.
            // For 108 rows in 3 bands, band 1 starts at source row 36 with 72 rows left, uses 36
            // of them and writes 12 rows from output row 12.
            ASSERT_EQ(ztStsNoErr,
                      zt_ippiResize_8u_C1R(src.data() + std::ptrdiff_t(b) * hs * src.pitch(),
                                           IppiSize{c.sw, c.sh - b * hs}, src.pitch(),
                                           IppiRect{0, 0, c.sw, hs},
                                           banded.data() + std::size_t(b) * hd * c.dw, c.dw,
                                           IppiSize{c.dw, hd}, xf, bf, ZT_INTER_SUPER));
        }
        EXPECT_EQ(whole, banded) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " in "
                                 << c.bands;
    }
}

}  // namespace
