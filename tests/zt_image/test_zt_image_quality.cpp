// What super-sampling is for: pictures with detail finer than the destination
// grid (one-pixel stripes, a zone plate running up to the finest detail)
// shrunk 2:1, 3:1, 4:1 and 1920 to 1366. The output stays within 1 of the
// double-precision area model everywhere; the linear code, which samples one
// or two source pixels per output, aliases the same input far from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "zt_area_model.h"
#include "zt_test_util.h"

namespace {

using zt_test::Plane;
using zt_test::size_of;
using zt_test::whole_of;

struct Picture {
    std::string name;
    int w, h;
    unsigned char (*at)(int x, int y, int w);
};

unsigned char column_stripes(int x, int, int) { return (x & 1) ? 255 : 0; }
unsigned char row_stripes(int, int y, int) { return (y & 1) ? 235 : 16; }
// Zone plate: cos(pi r^2 / (2 w)) has a local frequency of x / (2 w) cycles per
// pixel along the rows, half a cycle (the finest a grid holds) at the right edge.
unsigned char zone_plate(int x, int y, int w) {
    const double r2 = double(x) * x + double(y) * y;
    return static_cast<unsigned char>(std::lround(127.5 + 127.0 * std::cos(M_PI * r2 / (2.0 * w))));
}

struct Errors {
    double max = 0, rms = 0;
};

// Differences of the destination from the area model of the same call.
Errors against_model(const Plane& src, double xf, double yf, int interp) {
    const int dw = int(std::ceil(src.width() * xf - 1e-9)),
              dh = int(std::ceil(src.rows() * yf - 1e-9));
    Plane dst(dw, dh, dw);
    EXPECT_EQ(ztStsNoErr,
              zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), whole_of(src), dst.data(),
                                   dst.pitch(), size_of(dst), xf, yf, interp));
    Errors e;
    double sum = 0;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const double d =
                std::fabs(dst.at(x, y) - zt_test::area_model(src, x, y, xf, yf, 0, 0, 0, 0));
            e.max = std::max(e.max, d);
            sum += d * d;
        }
    e.rms = std::sqrt(sum / (double(dw) * dh));
    return e;
}

TEST(ZtAreaQuality, FineDetailShrinksWithoutAliasing) {
    const Picture pictures[] = {
        {"column stripes", 1920, 36, column_stripes},
        {"row stripes", 240, 216, row_stripes},
        {"zone plate", 1920, 72, zone_plate},
        {"zone plate, square", 480, 480, zone_plate},
    };
    const double factors[] = {0.5, 1.0 / 3, 0.25, 1366.0 / 1920};
    for (const Picture& p : pictures) {
        Plane src(p.w, p.h, p.w);
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) src.at(x, y) = p.at(x, y, p.w);
        for (double f : factors) {
            SCOPED_TRACE(p.name + " at " + std::to_string(f));
            const Errors area = against_model(src, f, f, ZT_INTER_SUPER);
            EXPECT_LE(area.max, 1.0);
            const Errors linear = against_model(src, f, f, ZT_INTER_LINEAR);
            // The linear code's departure from the filtered picture is aliasing:
            // tens of levels where the area code stays within one.
            EXPECT_GT(linear.max, 40.0) << "linear rms " << linear.rms;
            EXPECT_GT(linear.rms, 10 * area.rms + 5.0) << "area rms " << area.rms;
        }
    }
}

}  // namespace
