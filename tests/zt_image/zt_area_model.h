// The plain double-precision model of the super-sampling code: in a
// shrinking axis the covered share of every source sample of the interval
// [p(i), p(i + 1)), samples past the end counting as the last; in any other
// axis the linear code's two weights (edges repeated).
#ifndef VFRAME_TESTS_ZT_AREA_MODEL_H
#define VFRAME_TESTS_ZT_AREA_MODEL_H

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "zt_test_util.h"

namespace zt_test {

inline std::vector<std::pair<int, double>> model_axis(double p0, double p1, double factor,
                                                      int size) {
    std::vector<std::pair<int, double>> w;
    if (factor < 1) {
        const double len = p1 - p0;
        for (int k = int(std::floor(p0)); k < p1; ++k) {
            const double cover = std::min(p1, k + 1.0) - std::max(p0, double(k));
            if (cover > 0) w.push_back({clampi(k, 0, size - 1), cover / len});
        }
    } else {
        const int b = int(std::floor(p0));
        const double f = p0 - b;
        w.push_back({clampi(b, 0, size - 1), 1 - f});
        w.push_back({clampi(b + 1, 0, size - 1), f});
    }
    return w;
}

// Model value of destination (x, y) for the map p(i) = c + (i - c) / factor
// plus the region origin (ox, oy).
inline double area_model(const Plane& s, int x, int y, double xf, double yf, double xc, double yc,
                         int ox, int oy) {
    auto pos = [](int i, double c, double f) { return c + (i - c) / f; };
    const auto wx = model_axis(ox + pos(x, xc, xf), ox + pos(x + 1, xc, xf), xf, s.width());
    const auto wy = model_axis(oy + pos(y, yc, yf), oy + pos(y + 1, yc, yf), yf, s.rows());
    double v = 0;
    for (const auto& b : wy)
        for (const auto& a : wx) v += b.second * a.second * s.at(a.first, b.first);
    return v;
}

}  // namespace zt_test

#endif  // VFRAME_TESTS_ZT_AREA_MODEL_H
