// The maps and tables of one resize axis: destination coordinates to source
// positions (exact for ratios of small whole numbers), and the sampling table
// of a filter over those positions.
#include <cmath>

#include "zt_internal.h"

namespace zt_internal {

namespace {

// Terms of the exact maps: factors num / den with both terms up to
// kRatioLimit, centres cn / cd with cd up to kRatioLimit.
constexpr long long kRatioLimit = 1 << 24;
constexpr long long kCentreNumLimit = 1LL << 40;

int clamp_index(long long i, int size) {
    if (i < 0) return 0;
    if (i >= size - 1) return size - 1;
    return static_cast<int>(i);
}

using u128 = unsigned __int128;

// Finds num / den == x (x >= 0) with num <= num_limit and den <= den_limit:
// the first convergent of the continued fraction of x whose quotient rounds to
// x. The fraction is expanded exactly, over x's binary value, so a ratio of
// small whole numbers that was rounded to x is found whenever it is one of
// x's convergents (always, for terms far below the precision of a double).
bool small_ratio(double x, long long num_limit, long long den_limit, long long* num, long long* den) {
    if (!(x >= 0) || !std::isfinite(x)) return false;
    int e = 0;
    const double m = std::frexp(x, &e);                                // x = m 2^e, m in [0.5, 1)
    const long long mant = static_cast<long long>(std::ldexp(m, 53));  // x = mant 2^(e - 53)
    const int shift = 53 - e;
    if (shift <= 0) return false;   // x >= 2^52, past every limit
    if (shift > 120) return false;  // far below any ratio of the limits' size
    u128 p = static_cast<u128>(mant), q = static_cast<u128>(1) << shift;
    const u128 limit = static_cast<u128>(num_limit > den_limit ? num_limit : den_limit);
    u128 h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    while (q != 0) {
        const u128 a = p / q;
        // h1 or k1 is at least 1, so a larger term passes a limit.
        if (a > limit) return false;
        const u128 h2 = a * h1 + h0, k2 = a * k1 + k0;
        if (h2 > static_cast<u128>(num_limit) || k2 > static_cast<u128>(den_limit)) return false;
        if (h2 > 0 && static_cast<double>(h2) / static_cast<double>(k2) == x) {
            *num = static_cast<long long>(h2);
            *den = static_cast<long long>(k2);
            return true;
        }
        h0 = h1, h1 = h2, k0 = k1, k1 = k2;
        const u128 r = p - a * q;
        p = q;
        q = r;
    }
    return false;
}

// A centre as cn / cd (cd > 0): whole centres as they are, others by their
// continued fraction.
bool centre_ratio(double c, long long* cn, long long* cd) {
    if (!std::isfinite(c)) return false;
    if (std::fabs(c) < (1 << 28) && c == std::floor(c)) {
        *cn = static_cast<long long>(c);
        *cd = 1;
        return true;
    }
    long long n = 0, d = 1;
    if (!small_ratio(std::fabs(c), kCentreNumLimit, kRatioLimit, &n, &d)) return false;
    *cn = c < 0 ? -n : n;
    *cd = d;
    return true;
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
    long long num = 1, den = 1, cn = 0, cd = 1;
    if (!small_ratio(factor, kRatioLimit, kRatioLimit, &num, &den) || !centre_ratio(centre, &cn, &cd)) return;
    // Every product of at() and inside() within 64 bits: coordinates are int,
    // region ends below 2^32.
    const double two62 = 4611686018427387904.0;
    const double a = std::fabs(static_cast<double>(cn)) * static_cast<double>(num + den);
    const double b = 2147483648.0 * static_cast<double>(den) * static_cast<double>(cd);
    const double q = 4294967296.0 * static_cast<double>(num) * static_cast<double>(cd);
    if (!(a + b < two62) || !(q < two62)) return;
    exact_ = true;
    num_ = num;
    den_ = den;
    cn_ = cn;
    cd_ = cd;
}

// p(i) = c + (i - c) den / num with c = cn / cd is P(i) / Q with
// P(i) = cn (num - den) + i den cd and Q = num cd.
SamplePos AxisMap::at(int i) const {
    if (exact_) {
        const long long p = cn_ * (num_ - den_) + static_cast<long long>(i) * den_ * cd_;
        const long long q = num_ * cd_;
        const long long b = floor_div(p, q);
        return SamplePos{b, static_cast<double>(p - b * q) / static_cast<double>(q)};
    }
    const double p = centre_ + (i - centre_) / factor_;
    const double b = std::floor(p);
    return SamplePos{static_cast<long long>(b), p - b};
}

bool AxisMap::inside(int i, int lo, int extent) const {
    if (exact_) {
        const long long p = cn_ * (num_ - den_) + static_cast<long long>(i) * den_ * cd_;
        const long long q = num_ * cd_;
        return p >= lo * q && p < (static_cast<long long>(lo) + extent) * q;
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
