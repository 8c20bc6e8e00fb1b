// Guarded planes and the plain double-precision model of the imaging
// stand-in's resize, shared by its tests.
#ifndef VFRAME_TESTS_ZT_TEST_UTIL_H
#define VFRAME_TESTS_ZT_TEST_UTIL_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu_path_scope.h"
#include "plane.h"
#include "zt_image.h"

namespace zt_test {

using vframe_test::Plane;

// The plane's extent and its whole rectangle, as the imaging library takes them.
inline IppiSize size_of(const Plane& p) { return IppiSize{p.width(), p.rows()}; }
inline IppiRect whole_of(const Plane& p) { return IppiRect{0, 0, p.width(), p.rows()}; }

using vframe_test::CpuPath;

// The destination bytes of one call with `path` in force.
template <class Call>
std::vector<unsigned char> run_on(CpuPath path, Plane& dst, Call call) {
    vframe_test::ScopedCpuPath scope(path);
    dst.fill(0xA5);
    call();
    return dst.bytes();
}

// The vector paths this processor runs (every path but the byte path).
inline std::vector<CpuPath> vector_paths() {
    std::vector<CpuPath> paths;
    for (CpuPath p : vframe_test::available_paths())
        if (p != CpuPath::kByte) paths.push_back(p);
    return paths;
}

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

inline void cubic_weights(double f, double w[4]) {
    w[0] = -f * (f - 1) * (f - 2) / 6;
    w[1] = (f + 1) * (f - 1) * (f - 2) / 2;
    w[2] = -(f + 1) * f * (f - 2) / 2;
    w[3] = (f + 1) * f * (f - 1) / 6;
}

// Value of the interpolated source at (px, py) in source pixels (top-left
// convention), edge samples repeated, before rounding. interp: 2 or 4.
inline double model_value(const Plane& s, double px, double py, int interp) {
    const int bx = int(std::floor(px)), by = int(std::floor(py));
    const double fx = px - bx, fy = py - by;
    double wx[4], wy[4];
    int n, first;
    if (interp == ZT_INTER_LINEAR) {
        n = 2, first = 0;
        wx[0] = 1 - fx, wx[1] = fx, wy[0] = 1 - fy, wy[1] = fy;
    } else {
        n = 4, first = -1;
        cubic_weights(fx, wx);
        cubic_weights(fy, wy);
    }
    double v = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            v += wy[j] * wx[i] *
                 s.at(clampi(bx + first + i, 0, s.width() - 1),
                      clampi(by + first + j, 0, s.rows() - 1));
    return v;
}

inline int round_clamp(double v) { return clampi(int(std::floor(v + 0.5)), 0, 255); }

// Checks one destination sample against the model at source position (px, py):
// nearest must be exact (either neighbour at an exact tie); linear and cubic
// within 1 of the rounded model.
inline bool model_matches(const Plane& s, double px, double py, int interp, int got) {
    if (interp == ZT_INTER_NN) {
        auto cands = [](double p, int size, int out[2]) {
            out[0] = out[1] = clampi(int(std::floor(p + 0.5)), 0, size - 1);
            const double f = p - std::floor(p);
            if (std::fabs(f - 0.5) < 1e-9) out[1] = clampi(int(std::floor(p)), 0, size - 1);
        };
        int cx[2], cy[2];
        cands(px, s.width(), cx);
        cands(py, s.rows(), cy);
        for (int a : cx)
            for (int b : cy)
                if (s.at(a, b) == got) return true;
        return false;
    }
    return std::abs(round_clamp(model_value(s, px, py, interp)) - got) <= 1;
}

}  // namespace zt_test

#endif  // VFRAME_TESTS_ZT_TEST_UTIL_H
