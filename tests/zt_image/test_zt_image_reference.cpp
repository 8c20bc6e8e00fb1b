// The stand-in's resizes against a plain double-precision model on random
// pictures, in planes that end at (or start after) an inaccessible page, and
// the band property: rows resized alone equal the same rows of the whole.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zt_test_util.h"

namespace {

using vframe_test::GuardedBuffer;
using zt_test::Plane;
using zt_test::size_of;
using zt_test::whole_of;

// Resizes random pictures through the zt_ippi calls and checks the output byte by byte. The two
// parameterised tests take the interpolation from GetParam(), map a destination pixel back to a
// source position and let model_matches judge the byte written there. Pixels the call should not
// reach must still hold the 0xEE fill. The band test needs no model: it compares the library with
// itself, the whole picture against separately resized bands.
struct RefCase {
    int src_w, src_h;
    IppiRect roi;
    int dst_w, dst_h;
    double xf, yf;
};

// Factors need not equal destination size over region size. For 70x9 into 17x33, 70 * 0.2431 =
// 17.02 would give 18 columns and 9 * 3.7 = 33.3 would give 34 rows, so the destination size is
// the limit.
const RefCase kRefCases[] = {
    {64, 48, {0, 0, 64, 48}, 43, 32, 43.0 / 64, 32.0 / 48},
    {64, 48, {0, 0, 64, 48}, 96, 72, 1.5, 1.5},
    {37, 29, {0, 0, 37, 29}, 70, 13, 70.0 / 37, 13.0 / 29},
    {37, 29, {5, 3, 20, 17}, 31, 40, 31.0 / 20, 40.0 / 17},
    {70, 9, {0, 0, 70, 9}, 17, 33, 0.2431, 3.7},
    {9, 70, {2, 1, 7, 69}, 50, 20, 7.3, 0.29},
    {1, 1, {0, 0, 1, 1}, 5, 3, 5.0, 3.0},
    {3, 2, {0, 0, 3, 2}, 1, 1, 0.3, 0.5},
    {50, 40, {0, 0, 50, 40}, 11, 9, 0.22, 0.225},  // more than 4:1 down
};

class ZtResizeReference : public ::testing::TestWithParam<int> {};

TEST_P(ZtResizeReference, MatchesTheDoubleModel) {
    const int interp = GetParam();
    // The guard page sits on one side at a time, so it takes both placements to catch accesses
    // past the end and before the start.
    for (GuardedBuffer::Placement place :
         {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
        int seed = 1;
        for (const RefCase& c : kRefCases) {
            Plane src(c.src_w, c.src_h, c.src_w + (seed & 3), place);
            src.fill_random(seed++);
            // The seed has already advanced here: the first case sees 2 and gets no padding, the
            // second sees 3 and gets 3 bytes.
            Plane dst(c.dst_w, c.dst_h, c.dst_w + (seed & 1) * 3, place);
            dst.fill(0xEE);
            ASSERT_EQ(ztStsNoErr,
                      zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), c.roi, dst.data(),
                                           dst.pitch(), size_of(dst), c.xf, c.yf, interp));
            const int nx = std::min(c.dst_w, int(std::ceil(c.roi.width * c.xf - 1e-9)));
            const int ny = std::min(c.dst_h, int(std::ceil(c.roi.height * c.yf - 1e-9)));
            for (int y = 0; y < c.dst_h; ++y)
                for (int x = 0; x < c.dst_w; ++x) {
                    if (x >= nx || y >= ny) {
                        ASSERT_EQ(0xEE, dst.at(x, y));
                        continue;
                    }
                    // Positions align at the region's corner with no half-pixel offset: with
                    // region x 5 and factor 31/20, column 0 samples 5.0 and column 10 samples
                    // 11.45.
                    const double px = c.roi.x + x / c.xf, py = c.roi.y + y / c.yf;
                    ASSERT_TRUE(zt_test::model_matches(src, px, py, interp, dst.at(x, y)))
                        << c.src_w << "x" << c.src_h << " -> " << c.dst_w << "x" << c.dst_h
                        << " at " << x << "," << y << " got " << int(dst.at(x, y)) << " model "
                        << (interp == ZT_INTER_NN ? -1 : zt_test::model_value(src, px, py, interp));
                }
        }
    }
}

// The centre is the point that stays put: a destination pixel at distance d from it samples the
// source at distance d / f. Coverage is therefore decided per pixel, by whether its sample falls
// inside the region, and not by a written extent.
TEST_P(ZtResizeReference, CentreMatchesTheDoubleModel) {
    const int interp = GetParam();
    struct Case {
        int w, h;
        IppiRect roi;
        int dst_w, dst_h;
        double f, xc, yc;
    };
    const Case cases[] = {
        {40, 30, {0, 0, 40, 30}, 40, 30, 0.75, 15, 20},  // the library's swapped centre
        {40, 30, {0, 0, 40, 30}, 40, 30, 1.25, 20, 15},
        {33, 17, {3, 2, 25, 12}, 30, 20, 0.6, 10, 8},
        {33, 17, {0, 0, 33, 17}, 16, 8, 0.5, 8, 4},
    };
    int seed = 100;
    for (const Case& c : cases) {
        Plane src(c.w, c.h, c.w + 1);
        src.fill_random(seed++);
        Plane dst(c.dst_w, c.dst_h, c.dst_w + 2);
        dst.fill(0xEE);
        ASSERT_EQ(ztStsNoErr, zt_ippiResizeCenter_8u_C1R(
                                  src.data(), size_of(src), src.pitch(), c.roi, dst.data(),
                                  dst.pitch(), size_of(dst), c.f, c.f, c.xc, c.yc, interp));
        int written = 0;
        for (int y = 0; y < c.dst_h; ++y)
            for (int x = 0; x < c.dst_w; ++x) {
                // With f 0.75 and xc 15, column 4 samples 0.33 and is inside, column 3 samples -1
                // and is not; on the right, column 33 samples 39 and column 34 samples 40.33.
                const double px = c.xc + (x - c.xc) / c.f, py = c.yc + (y - c.yc) / c.f;
                const bool in = px >= c.roi.x && px < c.roi.x + c.roi.width && py >= c.roi.y &&
                                py < c.roi.y + c.roi.height;
                if (!in) {
                    ASSERT_EQ(0xEE, dst.at(x, y)) << x << "," << y;
                    continue;
                }
                ++written;
                ASSERT_TRUE(zt_test::model_matches(src, px, py, interp, dst.at(x, y)))
                    << "at " << x << "," << y << " got " << int(dst.at(x, y));
            }
        // Guards against a vacuous pass in which no pixel was compared with the model.
        EXPECT_GT(written, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Interpolations, ZtResizeReference,
                         ::testing::Values(ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC));

// Two bands of a 1080-row picture resized to 720 rows, each as a picture of its
// own (its own source height), give the rows of the whole resize except where
// a band's filter would reach past its own rows.
TEST(ZtResizeBands, BandsEqualTheWholePicture) {
    struct Case {
        int sw, sh, dw, dh, bands;
    };
    // Both heights must divide evenly by the band count: 108 / 2 = 54 source rows and 72 / 2 = 36
    // output rows keep the ratio 2/3 of the whole. A remainder would change the band's factor and
    // leave rows unfilled.
    const Case cases[] = {
        {96, 108, 64, 72, 2}, {64, 72, 96, 108, 2}, {50, 90, 35, 60, 3}, {31, 40, 31, 100, 2}};
    for (const Case& c : cases) {
        Plane src(c.sw, c.sh, c.sw + 2);
        src.fill_random(c.sw + c.sh);
        for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC}) {
            const double xf = double(c.dw) / c.sw, yf = double(c.dh) / c.sh;
            std::vector<unsigned char> whole(std::size_t(c.dw) * c.dh, 0), banded(whole.size(), 0);
            ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                       whole_of(src), whole.data(), c.dw,
                                                       IppiSize{c.dw, c.dh}, xf, yf, interp));
            const int hs = c.sh / c.bands, hd = c.dh / c.bands;
            for (int b = 0; b < c.bands; ++b) {
                const double bf = double(hd) / hs;
                ASSERT_EQ(ztStsNoErr, zt_ippiResize_8u_C1R(
                                          src.data() + std::ptrdiff_t(b) * hs * src.pitch(),
                                          IppiSize{c.sw, hs}, src.pitch(), IppiRect{0, 0, c.sw, hs},
                                          banded.data() + std::size_t(b) * hd * c.dw, c.dw,
                                          IppiSize{c.dw, hd}, xf, bf, interp));
                // Rows whose filter stays inside the band's own source rows.
                for (int j = 0; j < hd; ++j) {
                    const double p = j / bf;
                    // First and last source row the filter touches, counted from the band's top:
                    // one row for nearest, two for linear, four for cubic.
                    const double lowest = interp == ZT_INTER_NN      ? std::floor(p + 0.5)
                                          : interp == ZT_INTER_CUBIC ? std::floor(p) - 1
                                                                     : std::floor(p);
                    const double highest = interp == ZT_INTER_NN       ? std::floor(p + 0.5)
                                           : interp == ZT_INTER_LINEAR ? std::floor(p) + 1
                                                                       : std::floor(p) + 2;
                    // With hs 54 and factor 2/3, row 35 sits at 52.5: linear needs row 53 and is
                    // compared, cubic needs row 54 and is skipped. The picture's own top and
                    // bottom stay in the comparison, because band and whole end at the same row
                    // there.
                    if ((b > 0 && lowest < 0) || (b + 1 < c.bands && highest > hs - 1)) continue;
                    const std::size_t row = std::size_t(b * hd + j) * c.dw;
                    for (int x = 0; x < c.dw; ++x)
                        ASSERT_EQ(whole[row + x], banded[row + x])
                            << c.sw << "x" << c.sh << " band " << b << " row " << j << " interp "
                            << interp;
                }
            }
        }
    }
}

}  // namespace
