// Two-pass fixed-point resize of one 8-bit plane: sampling tables per axis, the
// byte-at-a-time row kernels, and the plane loop (vertical pass into an
// intermediate row of int16, then horizontal pass into the destination row).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "zt_plan.h"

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

// Asks for the n bytes at p in the second-level cache. The plane loops ask
// for the next destination row's source rows while they do this one: rows
// that a shrink skips break the processor's own prefetch of the row stream.
inline void prefetch_row(const std::uint8_t* p, int n) {
    for (int x = 0; x < n; x += 64) __builtin_prefetch(p + x, 0, 2);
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

void vert_linear_c(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        const int d = (b[i] - a[i]) * 128;
        out[i] = static_cast<std::int16_t>(a[i] * kInterOne + ((d * w1 + (1 << 14)) >> 15));
    }
}

void vert_cubic_c(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n) {
    for (int i = 0; i < n; ++i) {
        int s = 0;
        for (int k = 0; k < 4; ++k) s += (rows[k][i] * 128 * w[k] + (1 << 14)) >> 15;
        out[i] = static_cast<std::int16_t>(s);
    }
}

void horz_nearest_span(const AxisTable& t, const std::uint8_t* row, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) out[x] = row[t.index[x]];
}

void horz_linear_span(const AxisTable& t, const std::int16_t* v, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) out[x] = horz_linear_one(v, &t.index[2 * x], &t.weight[2 * x]);
}

void horz_cubic_span(const AxisTable& t, const std::int16_t* v, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x) out[x] = horz_cubic_one(v, &t.index[4 * x], &t.weight[4 * x]);
}

void horz_nearest_c(const HorzArgs& args, const std::uint8_t* row, int, std::uint8_t* out) {
    horz_nearest_span(*args.table, row, out, 0, args.table->count);
}

void horz_linear_c(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    for (int q = 0; q < rows; ++q) horz_linear_span(*args.table, t[q], out[q], 0, args.table->count);
}

void horz_cubic_c(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    for (int q = 0; q < rows; ++q) horz_cubic_span(*args.table, t[q], out[q], 0, args.table->count);
}

void resize_plane_planned(const PlaneJob& job) {
    const AxisPlan& xp = *job.x;
    const AxisPlan& yp = *job.y;
    const int nx = xp.count, ny = yp.count;
    if (nx <= 0 || ny <= 0) return;
    const Filter filter = static_cast<Filter>(xp.key.filter);
    const ResizeKernels k = resize_kernels(xp.key.path);
    auto src_row = [&](int y) { return job.src + static_cast<std::ptrdiff_t>(y) * job.src_step + xp.lo; };
    auto dst_row = [&](int j) { return job.dst + static_cast<std::ptrdiff_t>(yp.first + j) * job.dst_step + xp.first; };

    // Nearest, or whole samples in both axes (the filters then give the
    // picked sample exactly): a gather per row, rows of one source row copied.
    const bool pick = filter != Filter::kNearest && xp.whole && yp.whole;
    if (filter == Filter::kNearest || pick) {
        const AxisTable& xt = pick ? xp.picks : xp.table;
        const AxisTable& yt = pick ? yp.picks : yp.table;
        const bool gathers = pick ? xp.pick_gathers : xp.gathers;
        const HorzArgs args{&xt, gathers ? view_of(pick ? xp.pick_gather : xp.gather)
                                         : GatherView{0, 0, 0, nullptr, nullptr, nullptr, nullptr}};
        const bool down2 = k.down2 && xp.down2_run >= 16;
        for (int j = 0; j < ny; ++j) {
            if (j + 1 < ny && yt.index[j + 1] != yt.index[j]) prefetch_row(src_row(yt.index[j + 1]), xp.span);
            if (j > 0 && yt.index[j] == yt.index[j - 1]) {
                std::memcpy(dst_row(j), dst_row(j - 1), static_cast<std::size_t>(nx));
            } else if (down2) {
                // 2:1 columns: every other byte, without a gather.
                const int done = k.down2(src_row(yt.index[j]), dst_row(j), xp.down2_run);
                horz_nearest_span(xt, src_row(yt.index[j]), dst_row(j), done, nx);
            } else {
                k.horz_nearest(args, src_row(yt.index[j]), xp.row_len, dst_row(j));
            }
        }
        return;
    }

    const bool up2 = k.up2 && xp.up2_run >= 32, down32 = k.down32 && xp.down32_run >= 16;
    if (filter == Filter::kLinear && xp.halves && yp.halves && (up2 || down32)) {
        // 1:2 or 3:2 columns, rows whole or by halves: one pass from the source rows.
        // With weights of 0 and one half the two passes give
        // (A[i0] + A[i1] + 2) >> 2, A = the sum of the output row's two source
        // rows (one row taken twice when whole).
        const AxisTable& xt = xp.table;
        const AxisTable& yt = yp.table;
        for (int j = 0; j < ny; ++j) {
            const std::uint8_t* a = src_row(yt.index[2 * j]);
            const std::uint8_t* b = yt.weight[2 * j + 1] != 0 ? src_row(yt.index[2 * j + 1]) : a;
            std::uint8_t* o = dst_row(j);
            const int x0 = up2 ? 2 * k.up2(a, b, o, xp.up2_run / 2) : 2 * k.down32(a, b, o, xp.down32_run / 2);
            for (int x = x0; x < nx; ++x) {
                const int i0 = xt.index[2 * x], i1 = xt.weight[2 * x + 1] != 0 ? xt.index[2 * x + 1] : i0;
                o[x] = static_cast<std::uint8_t>((a[i0] + b[i0] + a[i1] + b[i1] + 2) >> 2);
            }
        }
        return;
    }

    if (filter == Filter::kLinear && k.up23 && xp.up23_run >= 24) {
        // 2:3 columns: the vertical pass and the columns' constant weights in
        // one pass from the source rows. The rest of the row takes the two
        // filter passes over the samples it reads.
        const AxisTable& xt = xp.table;
        const AxisTable& yt = yp.table;
        std::vector<std::int16_t> rest;
        for (int j = 0; j < ny; ++j) {
            const std::uint8_t* a = src_row(yt.index[2 * j]);
            const std::uint8_t* b = src_row(yt.index[2 * j + 1]);
            const int w1 = yt.weight[2 * j + 1];
            std::uint8_t* o = dst_row(j);
            const int x0 = 3 * k.up23(a, b, w1, xp.up23_weight, o, xp.up23_run / 3);
            if (x0 >= nx) continue;
            const int s0 = xt.index[2 * x0];  // taps of later outputs are not to the left
            rest.resize(static_cast<std::size_t>(xp.span - s0));
            k.vert_linear(a + s0, b + s0, w1, rest.data(), xp.span - s0);
            for (int x = x0; x < nx; ++x) {
                const int s = rest[xt.index[2 * x] - s0] * xt.weight[2 * x] +
                              rest[xt.index[2 * x + 1] - s0] * xt.weight[2 * x + 1];
                o[x] = static_cast<std::uint8_t>((s + (1 << 19)) >> 20);
            }
        }
        return;
    }

    const AxisTable& xt = xp.table;
    const AxisTable& yt = yp.table;
    const int span = xp.span;
    const HorzArgs args{&xt, xp.gathers ? view_of(xp.gather) : GatherView{0, 0, 0, nullptr, nullptr, nullptr, nullptr}};
    // kHorzRows intermediate rows, so that the horizontal pass can take
    // several rows per pass over its plan.
    const std::size_t inter_len = static_cast<std::size_t>(span) + kInterPad;
    std::vector<std::int16_t> inter(kHorzRows * inter_len, 0);
    const int taps = yt.taps;
    // The intermediate row of destination row j.
    auto vertical = [&](int j, std::int16_t* t) {
        if (j + 1 < ny) {  // the next row's source rows that this one does not read
            const int* now = &yt.index[static_cast<std::size_t>(j) * taps];
            for (int q = 0; q < taps; ++q) {
                const int r = now[taps + q];
                if (r > now[taps - 1] && (q == 0 || r != now[taps + q - 1])) prefetch_row(src_row(r), span);
            }
        }
        if (filter == Filter::kLinear) {
            k.vert_linear(src_row(yt.index[2 * j]), src_row(yt.index[2 * j + 1]), yt.weight[2 * j + 1], t, span);
        } else {
            const std::uint8_t* rows[4];
            for (int q = 0; q < 4; ++q) rows[q] = src_row(yt.index[4 * j + q]);
            k.vert_cubic(rows, &yt.weight[4 * j], t, span);
        }
    };
    const HorzFilterFn horz = filter == Filter::kLinear ? k.horz_linear : k.horz_cubic;
    // Whole rows, kHorzRows at a time. Strips of rows and column tiles (to keep
    // the intermediate rows and the column plan in the first-level cache) were
    // measured on the YV12 resize at 4K, 8K and wider: no shape was faster.
    const std::int16_t* t[kHorzRows];
    std::uint8_t* out[kHorzRows];
    for (int j = 0; j < ny; j += kHorzRows) {
        const int rows = ny - j < kHorzRows ? ny - j : kHorzRows;
        for (int q = 0; q < rows; ++q) {
            std::int16_t* row = inter.data() + q * inter_len;
            vertical(j + q, row);
            t[q] = row;
            out[q] = dst_row(j + q);
        }
        horz(args, t, out, rows);
    }
}

}  // namespace zt_internal
