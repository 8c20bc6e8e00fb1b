// Super-sampling resize: the weight tables of both axes and the area plan of an
// axis. The row kernels are in zt_area_rows.cpp (byte-at-a-time, the reference
// of every vector form) and zt_area_<isa>.cpp; the plane loop is in
// zt_area_plane.cpp.
#include "zt_area.h"
#include "zt_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zt_internal {

namespace {

// Weights of a pixel run by cumulative rounding: pixel k gets
// round(one * c(k + 1)) - round(one * c(k)), c the covered share so far, so the
// weights sum to kWeightOne exactly and none is off by more than one.
inline int share(double covered, double len, double scale) {
    if (covered <= 0) return 0;
    if (covered >= len) return kWeightOne;
    return floor_int(covered * scale + 0.5);
}

// Number of leading outputs that are plain means of n samples.
int regular_run(const AreaAxis& a, int n) {
    if (a.taps < n || a.count == 0) return 0;
    std::int16_t w[4];
    ratio_weights(n, w);
    int i = 0;
    for (; i < a.count; ++i) {
        if (a.first[i] != a.first[0] + n * i) break;
        const std::int16_t* wi = &a.weight[static_cast<std::size_t>(i) * a.taps];
        bool same = true;
        for (int k = 0; k < a.taps && same; ++k) same = wi[k] == (k < n ? w[k] : 0);
        if (!same) break;
    }
    return i;
}

void finish_axis(AreaAxis& a, int size) {
    a.lo = a.count > 0 ? a.first.front() : size;
    a.hi = -1;
    for (int i = 0; i < a.count; ++i) {
        const std::int16_t* w = &a.weight[static_cast<std::size_t>(i) * a.taps];
        for (int k = 0; k < a.taps; ++k)
            if (w[k] != 0) a.hi = std::max(a.hi, a.first[i] + k);
    }
    if (a.hi < a.lo) a.hi = a.lo;
    a.ratio = 0;
    a.regular = 0;
    for (int n = 2; n <= 4; ++n) {
        const int run = regular_run(a, n);
        if (run > 0) {
            a.ratio = n;
            a.regular = run;
            break;
        }
    }
}

}  // namespace

void ratio_weights(int n, std::int16_t* w) {
    int prev = 0;
    for (int k = 0; k < n; ++k) {
        const int next = ((k + 1) * 2 * kWeightOne + n) / (2 * n);  // round((k + 1) / n * one)
        w[k] = static_cast<std::int16_t>(next - prev);
        prev = next;
    }
}

SamplePos area_end(const AxisMap& map, int i, double factor, double centre) {
    constexpr double kFar = 1099511627776.0;  // 2^40
    const double p = centre + (static_cast<double>(i) + 1 - centre) / factor;
    if (!(p < kFar)) return SamplePos{static_cast<long long>(kFar), 0.0};
    if (!(p > -kFar)) return SamplePos{-static_cast<long long>(kFar), 0.0};
    return map.at(i + 1);
}

namespace {

// Whole-ratio shrink (every interval m whole samples from a whole start, the
// starts m apart): the plain means, built without the general arithmetic.
// Returns false for any other axis.
// The outputs of a whole-ratio axis that lie inside, M samples each.
template <int M>
void fill_whole(int* first, std::int16_t* wt, int b0, int inside, const std::int16_t* w) {
    for (int i = 0; i < inside; ++i) {
        first[i] = b0 + M * i;
        for (int k = 0; k < M; ++k) wt[i * M + k] = w[k];
    }
}

bool build_ratio_axis(AreaAxis& a, const SamplePos* start, const SamplePos* end, int n, int size) {
    if (n <= 0) return false;
    const long long b0 = start[0].base, m = end[0].base - b0;
    if (m < 2 || m > 4 || b0 < 0 || b0 >= size) return false;
    bool whole = true;  // every interval m whole samples from b0 + m i
    for (int i = 0; i < n; ++i)
        whole &= (start[i].frac == 0) & (end[i].frac == 0) & (start[i].base == b0 + m * i) &
                 (end[i].base == b0 + m * (i + 1));
    if (!whole) return false;
    const int taps = static_cast<int>(m);
    std::int16_t w[4];
    ratio_weights(taps, w);
    a.count = n;
    a.taps = taps;
    a.first.resize(static_cast<std::size_t>(n));
    a.weight.resize(static_cast<std::size_t>(n) * taps);
    int* first = a.first.data();
    std::int16_t* wt = a.weight.data();
    // Outputs whose samples all lie inside, then those that reach past the end.
    const int inside = static_cast<int>(std::min<long long>(n, (size - b0) / m));
    switch (taps) {
        case 2: fill_whole<2>(first, wt, static_cast<int>(b0), inside, w); break;
        case 3: fill_whole<3>(first, wt, static_cast<int>(b0), inside, w); break;
        default: fill_whole<4>(first, wt, static_cast<int>(b0), inside, w); break;
    }
    for (int i = inside; i < n; ++i) {
        // Past the source's end: the samples beyond fold onto its last.
        const long long f = b0 + m * i;
        first[i] = f > size - 1 ? size - 1 : static_cast<int>(f);
        const int left = size - first[i];
        std::int16_t* wi = wt + static_cast<std::size_t>(i) * taps;
        int sum = 0;
        for (int k = 0; k < taps; ++k) {
            wi[k] = k + 1 < left ? w[k] : 0;
            sum += wi[k];
        }
        wi[left - 1] = static_cast<std::int16_t>(kWeightOne - sum);
    }
    a.lo = first[0];
    a.hi = static_cast<int>(std::min<long long>(static_cast<long long>(first[n - 1]) + taps - 1, size - 1));
    a.ratio = inside > 0 ? taps : 0;
    a.regular = inside;
    return true;
}

}  // namespace

void build_area_axis(AreaAxis& a, const SamplePos* start, const SamplePos* end, int n, int size) {
    if (build_ratio_axis(a, start, end, n, size)) return;
    a.count = n;
    a.first.assign(static_cast<std::size_t>(n), 0);
    // Interval i runs from start[i] to end[i]; every coordinate is taken
    // relative to the interval's own whole start, so a band of rows resized on
    // its own gets the weights of the whole picture.
    std::vector<int> runs(static_cast<std::size_t>(n));
    std::vector<double> lens(static_cast<std::size_t>(n));
    int taps = 1;
    for (int i = 0; i < n; ++i) {
        const long long first = start[i].base;
        const double len = static_cast<double>(end[i].base - first) + (end[i].frac - start[i].frac);
        const long long stop = end[i].base + (end[i].frac > 0 ? 1 : 0);  // one past the last sample touched
        long long last = std::min<long long>(stop, size) - 1;
        const int f = first < 0 ? 0 : first > size - 1 ? size - 1 : static_cast<int>(first);
        if (last < f) last = f;
        a.first[i] = f;
        runs[i] = static_cast<int>(last - f + 1);
        lens[i] = len;
        taps = std::max(taps, runs[i]);
    }
    a.taps = taps;
    a.weight.assign(static_cast<std::size_t>(n) * taps, 0);
    for (int i = 0; i < n; ++i) {
        std::int16_t* w = &a.weight[static_cast<std::size_t>(i) * taps];
        const long long base = start[i].base;
        const double frac = start[i].frac, len = lens[i], scale = kWeightOne / len;
        int prev = 0;
        for (int k = 0; k < runs[i]; ++k) {
            // Share covered up to the end of pixel first + k; the last pixel of
            // the run takes the rest (samples past the source's end fold onto it).
            const double upto = static_cast<double>(a.first[i] + k + 1 - base) - frac;
            const int next = k + 1 == runs[i] ? kWeightOne : share(upto, len, scale);
            w[k] = static_cast<std::int16_t>(next - prev);
            prev = next;
        }
    }
    finish_axis(a, size);
}

void build_linear_window(AreaAxis& a, const SamplePos* pos, int n, int size) {
    AxisTable t;
    build_axis(t, Filter::kLinear, pos, n, size);
    a.count = n;
    a.taps = 2;
    a.first.assign(static_cast<std::size_t>(n), 0);
    a.weight.assign(static_cast<std::size_t>(n) * 2, 0);
    for (int i = 0; i < n; ++i) {
        const int i0 = t.index[2 * i], i1 = t.index[2 * i + 1];
        a.first[i] = i0;
        if (i1 == i0) {  // clamped at an edge: one sample
            a.weight[2 * i] = static_cast<std::int16_t>(t.weight[2 * i] + t.weight[2 * i + 1]);
        } else {
            a.weight[2 * i] = t.weight[2 * i];
            a.weight[2 * i + 1] = t.weight[2 * i + 1];
        }
    }
    finish_axis(a, size);
    a.ratio = 0;  // the linear code keeps its own rows
    a.regular = 0;
}

void build_area_plan(AreaPlan& p, const SamplePos* pos, const SamplePos* end, int n) {
    AreaAxis& xa = p.area;
    if (!end)
        build_linear_window(xa, pos, n, p.key.size);
    else
        build_area_axis(xa, pos, end, n, p.key.size);
    if (!p.key.horizontal) return;
    const int nx = n;
    p.lo = xa.lo;
    for (int& v : xa.first) v -= p.lo;
    p.span = xa.hi - p.lo + 1;
    p.row_len = p.key.size - p.lo;

    const CpuPath path = p.key.path;
    // The ratio rows and the 2:1 box pay on the vector paths (the 3:2 row from
    // SSSE3); the byte path runs the general rows only: the reference.
    // Leading columns in the 3:2 pattern, for the path's 3:2 row.
    int run32 = 0;
    if (path >= CpuPath::kSsse3 && xa.taps == 2 && xa.ratio == 0) {
        for (; run32 < nx; ++run32) {
            const int x = run32, odd = x & 1;
            const std::int16_t* w = &xa.weight[static_cast<std::size_t>(x) * 2];
            if (xa.first[x] != 3 * (x / 2) + odd || w[0] != kThreeTwo[odd] || w[1] != kThreeTwo[1 - odd]) break;
        }
    }
    p.run32 = run32;
    p.ratio_row = path != CpuPath::kByte && ((xa.ratio >= 2 && xa.ratio <= 4) || run32 > 0);
    // Windows padded to 8 for the vector forms of the general columns (all of
    // them, or those after a ratio row's run).
    if (xa.taps <= 8 && path != CpuPath::kByte && (!p.ratio_row || nx - std::max(xa.regular, run32) >= 8)) {
        p.weight8.assign(static_cast<std::size_t>(nx) * 8, 0);
        for (int x = 0; x < nx; ++x)
            std::memcpy(&p.weight8[static_cast<std::size_t>(x) * 8], &xa.weight[static_cast<std::size_t>(x) * xa.taps],
                        sizeof(std::int16_t) * xa.taps);
    }
    // Two-tap windows (shrinking by up to 2:1 at phases that touch two samples,
    // and the linear axis) go through the linear code's gathering kernels: the
    // sums are the same. (Not when a ratio row takes the columns.)
    if (xa.taps == 2 && path >= CpuPath::kSsse3 && !p.ratio_row) {
        AxisTable& lt = p.area_linear;
        lt.filter = Filter::kLinear;
        lt.taps = 2;
        lt.count = nx;
        lt.index.resize(static_cast<std::size_t>(nx) * 2);
        lt.weight = xa.weight;
        for (int x = 0; x < nx; ++x) {
            lt.index[2 * x] = xa.first[x];
            lt.index[2 * x + 1] = xa.first[x] + 1;
        }
        lt.lo = 0;
        lt.hi = lt.index.back();
        p.gathers = build_gather_plan(p.gather, lt, p.span + kInterPad, path);
    } else if ((xa.taps == 3 || xa.taps == 4) && path >= CpuPath::kAvx2 && !p.ratio_row) {
        // Three- and four-tap windows (shrinks up to about 3:1) as four-tap
        // tables of the cubic code's kernels, which take any ratio on AVX2:
        // the same sums (the padded taps weigh zero, and the clamp to 0..255
        // of a mean of samples changes nothing).
        AxisTable& lt = p.area_linear;
        lt.filter = Filter::kCubic;
        lt.taps = 4;
        lt.count = nx;
        lt.index.resize(static_cast<std::size_t>(nx) * 4);
        lt.weight.assign(static_cast<std::size_t>(nx) * 4, 0);
        for (int x = 0; x < nx; ++x)
            for (int k = 0; k < 4; ++k) {
                const std::size_t at = static_cast<std::size_t>(x) * 4 + k;
                lt.index[at] = xa.first[x] + k;
                if (k < xa.taps) lt.weight[at] = xa.weight[static_cast<std::size_t>(x) * xa.taps + k];
            }
        lt.lo = 0;
        lt.hi = lt.index.back();
        p.gathers = build_gather_plan(p.gather, lt, p.span + kInterPad, path);
    }
    p.box2 = path != CpuPath::kByte && xa.ratio == 2 && xa.first[0] == 0;
}

}  // namespace zt_internal
