// The maps and tables of one resize axis: destination coordinates to source
// positions (exact for ratios of small whole numbers), and the sampling table
// of a filter over those positions.
#include <cmath>

#include "zt_internal.h"

namespace zt_internal {

namespace {

int clamp_index(long long i, int size) {
    if (i < 0) return 0;
    if (i >= size - 1) return size - 1;
    return static_cast<int>(i);
}

// Finds num / den == f exactly in double precision with both terms small, by
// the continued fraction of f.
bool small_ratio(double f, long long* num, long long* den) {
    constexpr long long kLimit = 1 << 24;
    long long h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double x = f;
    for (int i = 0; i < 40; ++i) {
        const double a = std::floor(x);
        if (!(a >= 0) || a > kLimit) return false;
        const long long ai = static_cast<long long>(a);
        const long long h2 = ai * h1 + h0, k2 = ai * k1 + k0;
        if (h2 > kLimit || k2 > kLimit) return false;
        if (h2 > 0 && static_cast<double>(h2) / static_cast<double>(k2) == f) {
            *num = h2;
            *den = k2;
            return true;
        }
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        const double rest = x - a;
        if (!(rest > 0)) return false;
        x = 1.0 / rest;
    }
    return false;
}

long long floor_div(long long a, long long b) {  // b > 0
    long long q = a / b;
    if (a % b < 0) --q;
    return q;
}

// Weights of the cubic through the samples at -1, 0, 1, 2 evaluated at f.
void cubic_weights(double f, double w[4]) {
    w[0] = -f * (f - 1) * (f - 2) / 6;
    w[1] = (f + 1) * (f - 1) * (f - 2) / 2;
    w[2] = -(f + 1) * f * (f - 2) / 2;
    w[3] = (f + 1) * f * (f - 1) / 6;
}

}  // namespace

AxisMap::AxisMap(double factor, double centre) : factor_(factor), centre_(centre) {
    if (std::fabs(centre) < (1 << 28) && centre == std::floor(centre) && small_ratio(factor, &num_, &den_)) {
        exact_ = true;
        c_ = static_cast<long long>(centre);
    }
}

SamplePos AxisMap::at(int i) const {
    if (exact_) {
        if (num_ == 1) return SamplePos{c_ + (i - c_) * den_, 0.0};  // shrinking by a whole ratio
        const long long p = (i - c_) * den_;                         // (i - c) / factor, times num
        const long long q = floor_div(p, num_);
        return SamplePos{c_ + q, static_cast<double>(p - q * num_) / static_cast<double>(num_)};
    }
    const double p = centre_ + (i - centre_) / factor_;
    const double b = std::floor(p);
    return SamplePos{static_cast<long long>(b), p - b};
}

bool AxisMap::inside(int i, int lo, int extent) const {
    if (exact_) {
        const long long p = c_ * num_ + (i - c_) * den_;
        return p >= lo * num_ && p < (static_cast<long long>(lo) + extent) * num_;
    }
    const double p = centre_ + (i - centre_) / factor_;
    return p >= lo && p < static_cast<double>(lo) + extent;
}

void build_axis(AxisTable& table, Filter filter, const SamplePos* pos, int n, int size) {
    const int taps = filter_taps(filter);
    table.filter = filter;
    table.taps = taps;
    table.count = n;
    table.index.assign(static_cast<std::size_t>(n) * taps, 0);
    table.weight.assign(static_cast<std::size_t>(n) * taps, 0);
    for (int i = 0; i < n; ++i) {
        int* idx = &table.index[static_cast<std::size_t>(i) * taps];
        std::int16_t* w = &table.weight[static_cast<std::size_t>(i) * taps];
        long long base = pos[i].base;
        const double f = pos[i].frac;
        if (filter == Filter::kNearest) {
            idx[0] = clamp_index(f >= 0.5 ? base + 1 : base, size);  // half up
            w[0] = static_cast<std::int16_t>(kWeightOne);
            continue;
        }
        if (filter == Filter::kLinear) {
            int w1 = floor_int(f * kWeightOne + 0.5);
            if (w1 >= kWeightOne) {  // f rounds up to a whole sample
                base += 1;
                w1 = 0;
            }
            idx[0] = clamp_index(base, size);
            idx[1] = clamp_index(base + 1, size);
            w[0] = static_cast<std::int16_t>(kWeightOne - w1);
            w[1] = static_cast<std::int16_t>(w1);
            continue;
        }
        double wd[4];
        cubic_weights(f, wd);
        int wi[4];
        int sum = 0;
        int largest = 0;
        for (int k = 0; k < 4; ++k) {
            wi[k] = floor_int(wd[k] * kWeightOne + 0.5);
            sum += wi[k];
            if (std::fabs(wd[k]) > std::fabs(wd[largest])) largest = k;
        }
        const int rest = kWeightOne - sum;  // goes to the largest: weights sum to one, flat stays flat
        for (int k = 0; k < 4; ++k) {
            idx[k] = clamp_index(base - 1 + k, size);
            w[k] = static_cast<std::int16_t>(wi[k] + (k == largest ? rest : 0));
        }
    }
    // Positions grow with i and the taps of one output are in order.
    table.lo = n > 0 ? table.index.front() : size;
    table.hi = n > 0 ? table.index.back() : -1;
}

}  // namespace zt_internal
