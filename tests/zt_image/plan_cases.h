// Resize calls over a table of geometries and codes, shared by the plan tests:
// each case resizes a fixed random source into a fresh destination and returns
// its bytes, so that calls made with and without the plan cache, on several
// threads or with the shortcuts off can be compared byte for byte.
#ifndef VFRAME_TESTS_ZT_PLAN_CASES_H
#define VFRAME_TESTS_ZT_PLAN_CASES_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zt_image.h"
#include "zt_test_util.h"

namespace zt_test {

struct PlanCase {
    int sw, sh;
    IppiRect roi;
    int dw, dh;
    double xf, yf;
    int code;
    bool centred;
    double xc, yc;
    std::string name() const {
        return std::to_string(sw) + "x" + std::to_string(sh) + " roi " + std::to_string(roi.x) +
               "," + std::to_string(roi.y) + " " + std::to_string(roi.width) + "x" +
               std::to_string(roi.height) + " to " + std::to_string(dw) + "x" + std::to_string(dh) +
               " code " + std::to_string(code) + (centred ? " centred" : "");
    }
};

inline std::vector<PlanCase> plan_cases() {
    struct Geometry {
        int sw, sh;
        IppiRect roi;
        int dw, dh;
        bool centred;
    };
    const Geometry geometries[] = {
        {64, 36, {0, 0, 64, 36}, 32, 18, false},  // 2:1
        {96, 54, {0, 0, 96, 54}, 64, 36, false},  // 3:2
        {61, 37, {0, 0, 61, 37}, 61, 37, false},  // 1:1
        {33, 17, {0, 0, 33, 17}, 66, 34, false},  // 1:2
        {70, 45, {3, 5, 60, 30}, 20, 10, false},  // 3:1 in a region
        {50, 40, {0, 0, 50, 40}, 50, 20, false},  // 1:1 by 2:1
        {45, 31, {0, 0, 45, 31}, 77, 53, false},  // odd up
        {80, 64, {0, 0, 80, 64}, 20, 16, false},  // 4:1
        {64, 48, {0, 0, 64, 48}, 51, 29, false},  // no simple ratio
        {40, 30, {4, 2, 30, 24}, 60, 44, true},   // centred, up
        {40, 30, {0, 0, 40, 30}, 40, 30, true},   // centred, down
    };
    std::vector<PlanCase> cases;
    for (const Geometry& g : geometries)
        for (int code : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC, ZT_INTER_SUPER}) {
            PlanCase c{g.sw, g.sh, g.roi, g.dw, g.dh, 0, 0, code, g.centred, 0, 0};
            c.xf = double(g.dw) / g.roi.width;
            c.yf = double(g.dh) / g.roi.height;
            if (g.centred) {
                c.xf = c.yf = g.dw > g.roi.width ? 1.5 : 0.6;
                c.xc = g.dw / 2.0;
                c.yc = 11;
            }
            cases.push_back(c);
        }
    return cases;
}

// The destination bytes of one case (destination filled with 0xA5 first).
inline std::vector<unsigned char> run_case(const PlanCase& c, int* status = nullptr) {
    Plane src(c.sw, c.sh, c.sw + 3), dst(c.dw, c.dh, c.dw + 1);
    std::mt19937 rng(static_cast<std::uint32_t>(c.sw * 131 + c.sh));
    for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x) src.at(x, y) = static_cast<unsigned char>(rng() >> 24);
    dst.fill(0xA5);
    const int st =
        c.centred
            ? zt_ippiResizeCenter_8u_C1R(src.data(), size_of(src), src.pitch(), c.roi, dst.data(),
                                         dst.pitch(), size_of(dst), c.xf, c.yf, c.xc, c.yc, c.code)
            : zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), c.roi, dst.data(),
                                   dst.pitch(), size_of(dst), c.xf, c.yf, c.code);
    if (status) *status = st;
    return dst.bytes();
}

}  // namespace zt_test

#endif  // VFRAME_TESTS_ZT_PLAN_CASES_H
