// Resize plans: the source positions of one axis from its geometry, the tables
// built from them, and the cache that keeps the most recently used plans.
#include "zt_plan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <list>
#include <mutex>
#include <new>
#include <vector>

namespace zt_internal {

bool operator==(const AxisKey& a, const AxisKey& b) {
    return a.horizontal == b.horizontal && a.filter == b.filter && a.path == b.path && a.size == b.size &&
           a.roi_lo == b.roi_lo && a.roi_extent == b.roi_extent && a.dst_extent == b.dst_extent &&
           a.centred == b.centred && a.factor == b.factor && a.centre == b.centre && a.shared == b.shared &&
           a.phase == b.phase && a.phase_den == b.phase_den;
}

namespace {

// Number of destination samples a region of `extent` source samples fills.
int written_extent(int extent, double factor, int limit) {
    const double n = std::ceil(static_cast<double>(extent) * factor - 1e-9);
    if (!(n > 0)) return 0;
    return n < limit ? static_cast<int>(n) : limit;
}

// Source positions (and, for a shrinking area axis, interval ends) of the
// samples the call writes. Each position comes straight from its index, so a
// band of rows resized on its own matches the same rows of the whole picture.
void positions(const AxisKey& k, int* first, std::vector<SamplePos>* pos, std::vector<SamplePos>* end) {
    const bool ends = static_cast<Filter>(k.filter) == Filter::kArea && k.factor < 1;
    *first = 0;
    if (!k.centred) {
        const AxisMap map(k.factor, 0);
        const int n = written_extent(k.roi_extent, k.factor, k.dst_extent);
        pos->resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            (*pos)[i] = map.at(i);
            (*pos)[i].base += k.roi_lo;
        }
        if (ends && n > 0) {
            // The next sample's position is already known except for the last.
            end->assign(pos->begin() + 1, pos->end());
            end->push_back(area_end(map, n - 1, k.factor, 0));
            end->back().base += k.roi_lo;
        }
        return;
    }
    // Destination sample i maps to c + (i - c) / factor; only those landing
    // inside the source region are written. The map is monotonic, so they form
    // one run.
    const AxisMap map(k.factor, k.centre);
    for (int i = 0; i < k.dst_extent; ++i) {
        if (!map.inside(i, k.roi_lo, k.roi_extent)) continue;
        if (pos->empty()) *first = i;
        pos->push_back(map.at(i));
        if (ends) end->push_back(area_end(map, i, k.factor, k.centre));
    }
}

// Whether every output of the table takes one sample with the whole weight;
// if so, `picks` becomes the nearest table of those samples.
bool whole_samples(const AxisTable& t, AxisTable* picks) {
    if (t.filter == Filter::kNearest || t.count <= 0) return false;
    picks->filter = Filter::kNearest;
    picks->taps = 1;
    picks->count = t.count;
    picks->index.assign(static_cast<std::size_t>(t.count), 0);
    picks->weight.assign(static_cast<std::size_t>(t.count), static_cast<std::int16_t>(kWeightOne));
    for (int i = 0; i < t.count; ++i) {
        int pick = -1;
        for (int k = 0; k < t.taps; ++k) {
            const std::int16_t w = t.weight[static_cast<std::size_t>(i) * t.taps + k];
            if (w == kWeightOne && pick < 0)
                pick = k;
            else if (w != 0)
                return false;
        }
        if (pick < 0) return false;
        picks->index[i] = t.index[static_cast<std::size_t>(i) * t.taps + pick];
    }
    picks->lo = *std::min_element(picks->index.begin(), picks->index.end());
    picks->hi = *std::max_element(picks->index.begin(), picks->index.end());
    return true;
}

std::atomic<bool> g_shortcuts{true};

// Linear table whose every output has the second weight 0 or one half.
bool by_halves(const AxisTable& t) {
    if (t.filter != Filter::kLinear) return false;
    for (int i = 0; i < t.count; ++i) {
        const int w1 = t.weight[2 * static_cast<std::size_t>(i) + 1];
        if (w1 != 0 && w1 != kWeightOne / 2) return false;
    }
    return true;
}

// Linear table whose every output has the second weight a multiple of a quarter.
bool by_quarters(const AxisTable& t) {
    if (t.filter != Filter::kLinear) return false;
    for (int i = 0; i < t.count; ++i)
        if (t.weight[2 * static_cast<std::size_t>(i) + 1] % (kWeightOne / 4) != 0) return false;
    return true;
}

int down32q_run(const AxisTable& t) {
    constexpr int q = kWeightOne / 4;
    int i = 0;
    for (; i < t.count; ++i) {
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        const int k = i / 2, odd = i & 1;
        if (t.index[at] != 3 * k + odd || t.index[at + 1] != 3 * k + odd + 1 || t.weight[at + 1] != (odd ? 3 * q : q))
            break;
    }
    return i & ~1;
}

int up2q_run(const AxisTable& t) {
    constexpr int q = kWeightOne / 4;
    int i = 0;
    for (; i < t.count; ++i) {
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        const int k = i / 2;
        if (t.index[at] != k || t.index[at + 1] != k + 1 || t.weight[at + 1] != (i & 1 ? 3 * q : q)) break;
    }
    return i & ~1;
}

int up2_run(const AxisTable& t) {
    int i = 0;
    for (; i < t.count; ++i) {
        const int i0 = t.index[2 * static_cast<std::size_t>(i)], i1 = t.index[2 * static_cast<std::size_t>(i) + 1];
        const int w1 = t.weight[2 * static_cast<std::size_t>(i) + 1];
        if (i0 != i / 2 || (i & 1 ? (w1 != kWeightOne / 2 || i1 != i0 + 1) : w1 != 0)) break;
    }
    return i & ~1;
}

int down32_run(const AxisTable& t) {
    int i = 0;
    for (; i < t.count; ++i) {
        const int i0 = t.index[2 * static_cast<std::size_t>(i)], i1 = t.index[2 * static_cast<std::size_t>(i) + 1];
        const int w1 = t.weight[2 * static_cast<std::size_t>(i) + 1];
        const int k = i / 2;
        if (i & 1 ? (i0 != 3 * k + 1 || w1 != kWeightOne / 2 || i1 != i0 + 1) : (i0 != 3 * k || w1 != 0)) break;
    }
    return i & ~1;
}

int up23_run(const AxisTable& t, std::int16_t w[4]) {
    if (t.filter != Filter::kLinear || t.count < 3) return 0;
    auto at = [&](int i, int k) { return static_cast<std::size_t>(i) * 2 + k; };
    for (int k = 0; k < 4; ++k) w[k] = t.weight[at(1 + k / 2, k % 2)];
    int i = 0;
    for (; i < t.count; ++i) {
        const int k = i / 3, r = i % 3;
        const int i0 = t.index[at(i, 0)], i1 = t.index[at(i, 1)];
        const std::int16_t w0 = t.weight[at(i, 0)], w1 = t.weight[at(i, 1)];
        const bool ok = r == 0   ? i0 == 2 * k && w1 == 0
                        : r == 1 ? i0 == 2 * k && i1 == i0 + 1 && w0 == w[0] && w1 == w[1]
                                 : i0 == 2 * k + 1 && i1 == i0 + 1 && w0 == w[2] && w1 == w[3];
        if (!ok) break;
    }
    return i - i % 3;
}

int box2_run(const AxisTable& t) {
    int i = 0;
    for (; i < t.count; ++i) {
        const std::size_t at = 2 * static_cast<std::size_t>(i);
        if (t.index[at] != 2 * i || t.index[at + 1] != 2 * i + 1 || t.weight[at + 1] != kWeightOne / 2) break;
    }
    return i;
}

int up23c_run(const AxisTable& t, std::int16_t w[4]) {
    if (t.filter != Filter::kLinear || t.count < 3) return 0;
    auto at = [&](int i, int k) { return static_cast<std::size_t>(i) * 2 + k; };
    for (int k = 0; k < 4; ++k) w[k] = t.weight[at(1 + k / 2, k % 2)];
    int i = 0;
    for (; i < t.count; ++i) {
        const int k = i / 3, r = i % 3;
        const int i0 = t.index[at(i, 0)], i1 = t.index[at(i, 1)];
        const std::int16_t w0 = t.weight[at(i, 0)], w1 = t.weight[at(i, 1)];
        const bool ok = i1 == i0 + 1 && (r == 0 ? i0 == 2 * k && w1 == kWeightOne / 2
                                                : i0 == 2 * k + 1 && w0 == w[2 * r - 2] && w1 == w[2 * r - 1]);
        if (!ok) break;
    }
    return i - i % 3;
}

int down2_run(const AxisTable& t) {
    int i = 0;
    while (i < t.count && t.index[i] == 2 * i) ++i;
    return i;
}

template <class V>
std::size_t bytes_of(const V& v) {
    return v.capacity() * sizeof(typename V::value_type);
}

std::size_t gather_bytes(const GatherPlan& g) {
    return bytes_of(g.base) + bytes_of(g.mask) + bytes_of(g.weight) + bytes_of(g.fits) + bytes_of(g.window) +
           bytes_of(g.window_weight) + bytes_of(g.half_base) + bytes_of(g.half_mask);
}

std::size_t plan_bytes(const SeparablePlan& p) {
    return sizeof(SeparablePlan) + bytes_of(p.table.index) + bytes_of(p.table.weight) + bytes_of(p.picks.index) +
           bytes_of(p.picks.weight) + gather_bytes(p.gather) + gather_bytes(p.pick_gather) +
           bytes_of(p.rows.not_whole) + bytes_of(p.rows.not_halves) + bytes_of(p.rows.not_quarters);
}

std::size_t plan_bytes(const AreaPlan& p) {
    return sizeof(AreaPlan) + bytes_of(p.area.first) + bytes_of(p.area.weight) + gather_bytes(p.gather) +
           bytes_of(p.weight8) + bytes_of(p.area_linear.index) + bytes_of(p.area_linear.weight) +
           bytes_of(p.regular_from[0]) + bytes_of(p.regular_from[1]) + bytes_of(p.regular_from[2]);
}

// The flags of every run of rows of a rows table: the conditions of
// whole_samples, by_halves and by_quarters row by row, and each row's sample
// taken whole.
void finish_rows(SeparablePlan& p) {
    const AxisTable& t = p.table;
    const int n = t.count, taps = t.taps;
    const bool shortcuts = g_shortcuts.load(std::memory_order_relaxed);
    RowFlags& f = p.rows;
    f.not_whole.assign(static_cast<std::size_t>(n) + 1, 0);
    f.not_halves.assign(static_cast<std::size_t>(n) + 1, 0);
    f.not_quarters.assign(static_cast<std::size_t>(n) + 1, 0);
    p.picks.filter = Filter::kNearest;
    p.picks.taps = 1;
    p.picks.count = n;
    p.picks.index.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * taps;
        int pick = -1;
        bool whole = t.filter != Filter::kNearest;
        for (int k = 0; k < taps; ++k) {
            const std::int16_t w = t.weight[at + k];
            if (w == kWeightOne && pick < 0)
                pick = k;
            else if (w != 0)
                whole = false;
        }
        whole = whole && pick >= 0;
        p.picks.index[i] = t.index[at + (pick < 0 ? 0 : pick)];
        const bool linear = t.filter == Filter::kLinear;
        const int w1 = linear ? t.weight[at + 1] : 0;
        const bool halves = linear && (w1 == 0 || w1 == kWeightOne / 2);
        const bool quarters = linear && w1 % (kWeightOne / 4) == 0;
        f.not_whole[i + 1] = f.not_whole[i] + !(shortcuts && whole);
        f.not_halves[i + 1] = f.not_halves[i] + !(shortcuts && halves);
        f.not_quarters[i + 1] = f.not_quarters[i] + !(shortcuts && quarters);
    }
}

// The plain means that start at every row of a rows area table (the runs of
// finish_axis in zt_area.cpp, from any row); none for the linear windows of
// an axis that does not shrink.
void finish_area_rows(AreaPlan& p, bool shrinking) {
    const AreaAxis& a = p.area;
    const int n = a.count;
    for (int r = 2; r <= 4; ++r) {
        std::vector<int>& run = p.regular_from[r - 2];
        run.assign(static_cast<std::size_t>(n), 0);
        if (!shrinking || a.taps < r) continue;
        std::int16_t w[4];
        ratio_weights(r, w);
        for (int i = n - 1; i >= 0; --i) {
            const std::int16_t* wi = &a.weight[static_cast<std::size_t>(i) * a.taps];
            bool same = true;
            for (int k = 0; k < a.taps && same; ++k) same = wi[k] == (k < r ? w[k] : 0);
            if (!same) continue;
            run[i] = 1 + (i + 1 < n && a.first[i + 1] == a.first[i] + r ? run[i + 1] : 0);
        }
    }
}

enum Kind { kColumns, kRows, kSharedRows, kKinds };

Kind kind_of(const AxisKey& k) { return k.horizontal ? kColumns : k.shared ? kSharedRows : kRows; }

struct Cache {
    std::mutex mutex;
    std::list<std::shared_ptr<const AxisPlan>> plans;  // most recently used first
    std::size_t bytes = 0;
    PlanCounts counts[kKinds] = {};
    bool enabled = true;
};

Cache& cache() {
    static Cache* c = new Cache;  // never destroyed: calls may come while the process exits
    return *c;
}

}  // namespace

namespace {

std::shared_ptr<const AxisPlan> build_area(const AxisKey& key) {
    auto plan = std::make_shared<AreaPlan>();
    AreaPlan& p = *plan;
    p.key = key;
    std::vector<SamplePos> pos, end;
    positions(key, &p.first, &pos, &end);
    p.count = static_cast<int>(pos.size());
    if (p.count > 0) build_area_plan(p, pos.data(), end.empty() ? nullptr : end.data(), p.count);
    if (!key.horizontal) finish_area_rows(p, !end.empty());
    p.bytes = plan_bytes(p);
    return plan;
}

std::shared_ptr<const AxisPlan> build_separable(const AxisKey& key) {
    auto plan = std::make_shared<SeparablePlan>();
    SeparablePlan& p = *plan;
    p.key = key;
    const Filter filter = static_cast<Filter>(key.filter);
    std::vector<SamplePos> pos, end;
    positions(key, &p.first, &pos, &end);
    p.count = static_cast<int>(pos.size());
    if (p.count > 0) {
        build_axis(p.table, filter, pos.data(), p.count, key.size);
        const bool shortcuts = g_shortcuts.load(std::memory_order_relaxed);
        p.whole = shortcuts && whole_samples(p.table, &p.picks);
        p.halves = shortcuts && by_halves(p.table);
        p.quarters = shortcuts && by_quarters(p.table);
        if (key.horizontal) {
            p.lo = p.table.lo;
            for (int& v : p.table.index) v -= p.lo;
            p.span = p.table.hi - p.lo + 1;
            p.row_len = key.size - p.lo;
            const int readable = filter == Filter::kNearest ? p.row_len : p.span + kInterPad;
            p.gathers = build_gather_plan(p.gather, p.table, readable, key.path);
            if (p.whole) {
                // The picks read source bytes straight from the row.
                for (int& v : p.picks.index) v -= p.lo;
                p.picks.lo -= p.lo;
                p.picks.hi -= p.lo;
                p.pick_gathers = build_gather_plan(p.pick_gather, p.picks, p.row_len, key.path);
            }
            if (shortcuts) {
                if (p.halves) p.up2_run = up2_run(p.table);
                if (p.halves) p.down32_run = down32_run(p.table);
                if (p.halves) p.box2_run = box2_run(p.table);
                if (p.quarters) p.down32q_run = down32q_run(p.table);
                if (p.quarters) p.up2q_run = up2q_run(p.table);
                if (filter == Filter::kLinear) p.up23_run = up23_run(p.table, p.up23_weight);
                if (filter == Filter::kLinear) p.up23c_run = up23c_run(p.table, p.up23c_weight);
                // The 2:1 row reads both bytes of each pair.
                if (p.whole || filter == Filter::kNearest)
                    p.down2_run = std::min(down2_run(p.whole ? p.picks : p.table), p.row_len / 2);
            }
        }
    }
    if (!key.horizontal) finish_rows(p);
    p.bytes = plan_bytes(p);
    return plan;
}

}  // namespace

namespace {

using i128 = __int128;

i128 floor_div(i128 a, i128 b) {  // b > 0
    i128 q = a / b;
    if (a % b < 0) --q;
    return q;
}
i128 mod_of(i128 a, i128 b) { return a - floor_div(a, b) * b; }
i128 gcd_of(i128 a, i128 b) {
    if (a < 0) a = -a;
    while (b != 0) {
        const i128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}
// x with d x = 1 modulo m (d and m coprime, m >= 1).
i128 inverse_mod(i128 d, i128 m) {
    i128 r0 = mod_of(d, m), r1 = m, x0 = 1, x1 = 0;
    while (r1 != 0) {
        const i128 q = r0 / r1;
        i128 t = r0 - q * r1;
        r0 = r1, r1 = t;
        t = x0 - q * x1;
        x0 = x1, x1 = t;
    }
    return mod_of(x0, m);
}

// Shared rows: table row m sits at (phase + m step) / phase_den, step =
// den phase_den / num for the factor num / den, and kSharedLead rows lower,
// so that no tap of the covered rows is clamped at either end.
constexpr int kSharedLead = 2;
// Longest shared table: rows of maps whose factor has a larger numerator
// come from their own plans.
constexpr int kMaxSharedRows = 1 << 15;

struct SharedSlice {
    AxisKey key;
    int j0, first, count, shift, need;
};

bool factor_terms(double factor, long long* num, long long* den) {
    long long cn = 0, cd = 1;
    return AxisMap(factor, 0).exact_terms(num, den, &cn, &cd);
}

// The rows of `key` as a run of its map's shared table, when its map is exact
// and every tap of its rows lies inside the source (no clamp at an edge
// decides a tap, so the rows are the shared table's shifted by a whole number
// of source rows).
bool shared_slice(const AxisKey& key, SharedSlice* out) {
    if (key.horizontal || key.shared) return false;
    long long num = 1, den = 1, cn = 0, cd = 1;
    if (!AxisMap(key.factor, key.centred ? key.centre : 0).exact_terms(&num, &den, &cn, &cd)) return false;
    // Position of destination sample i: (a + i b) / q, exactly.
    i128 a, b, q;
    if (key.centred) {
        a = static_cast<i128>(cn) * (num - den);
        b = static_cast<i128>(den) * cd;
        q = static_cast<i128>(num) * cd;
    } else {
        a = static_cast<i128>(key.roi_lo) * num;
        b = den;
        q = num;
    }
    i128 first = 0, stop = 0;
    if (key.centred) {
        const i128 lo = key.roi_lo, hi = lo + key.roi_extent;
        first = std::max<i128>(0, -floor_div(a - lo * q, b));  // ceil((lo q - a) / b)
        stop = std::min<i128>(key.dst_extent, -floor_div(a - hi * q, b));
    } else {
        stop = written_extent(key.roi_extent, key.factor, key.dst_extent);
    }
    if (stop <= first) return false;
    const Filter filter = static_cast<Filter>(key.filter);
    const bool shrinking_area = filter == Filter::kArea && key.factor < 1;
    auto base = [&](i128 i) { return floor_div(a + i * b, q); };
    // Taps reach one row up (cubic) and two down (a fraction that rounds up
    // to the next row); an area window up to its end's row.
    const i128 lo_tap = base(first) - (filter == Filter::kCubic ? 1 : 0);
    const i128 hi_tap = shrinking_area ? base(stop) : base(stop - 1) + 2;
    if (lo_tap < 0 || hi_tap > key.size - 1) return false;
    if (num > kMaxSharedRows) return false;
    // The offset a / q over the least common denominator L of the offset and
    // 1 / num; positions modulo 1 / num (= L / num over L) are the phase.
    const i128 g1 = gcd_of(a, q);
    const i128 on = a / g1, od = q / g1;
    const i128 L = od / gcd_of(od, num) * num;
    const i128 aL = on * (L / od);
    const i128 g = L / num;
    const i128 phase = mod_of(aL, g);
    // aL - phase = g (t den + d num): destination row i is shared row i + t,
    // its source rows those of the shared row plus d.
    const i128 k = (aL - phase) / g;
    const i128 t0 = num == 1 ? 0 : mod_of(mod_of(k, num) * inverse_mod(den, num), num);
    const i128 m0 = mod_of(first + t0, num);
    const i128 t = m0 - first;
    const i128 d = (k - t * den) / num;
    const i128 shift = kSharedLead - d;
    const i128 count = stop - first;
    if (shift < INT_MIN / 2 || shift > INT_MAX / 2 || m0 + count > kMaxSharedRows) return false;
    out->key = AxisKey{0,
                       key.filter,
                       key.path,
                       0,
                       0,
                       0,
                       0,
                       0,
                       key.factor,
                       0,
                       1,
                       static_cast<long long>(phase),
                       static_cast<long long>(L)};
    out->j0 = static_cast<int>(m0);
    out->first = static_cast<int>(first);
    out->count = static_cast<int>(count);
    out->shift = static_cast<int>(shift);
    out->need = static_cast<int>(m0 + count);
    return true;
}

// The shared table of a map over rows 0 .. rows - 1.
std::shared_ptr<const AxisPlan> build_shared_rows(const AxisKey& key, int rows) {
    long long num = 1, den = 1;
    factor_terms(key.factor, &num, &den);
    const i128 L = key.phase_den, step = static_cast<i128>(den) * (L / num);
    const Filter filter = static_cast<Filter>(key.filter);
    std::vector<SamplePos> pos(static_cast<std::size_t>(rows) + 1);
    for (int m = 0; m <= rows; ++m) {
        const i128 v = key.phase + m * step;
        const i128 whole = floor_div(v, L);
        pos[m] = SamplePos{static_cast<long long>(whole) + kSharedLead,
                           static_cast<double>(static_cast<long long>(v - whole * L)) / static_cast<double>(L)};
    }
    const int size = static_cast<int>(pos[rows].base) + 4;  // past every tap
    std::shared_ptr<AxisPlan> out;
    if (filter == Filter::kArea) {
        auto plan = std::make_shared<AreaPlan>();
        const bool shrinking = key.factor < 1;
        if (shrinking)
            build_area_axis(plan->area, pos.data(), pos.data() + 1, rows, size);
        else
            build_linear_window(plan->area, pos.data(), rows, size);
        finish_area_rows(*plan, shrinking);
        plan->bytes = plan_bytes(*plan);
        out = plan;
    } else {
        auto plan = std::make_shared<SeparablePlan>();
        build_axis(plan->table, filter, pos.data(), rows, size);
        finish_rows(*plan);
        plan->bytes = plan_bytes(*plan);
        out = plan;
    }
    out->key = key;
    out->first = 0;
    out->count = rows;
    return out;
}

std::shared_ptr<const AxisPlan> build_for(const AxisKey& key, int rows) {
    return key.shared ? build_shared_rows(key, rows) : build_axis_plan(key);
}

// The plan of `key` covering `need` rows (shared rows; 0 for other keys),
// from the cache or built. Built outside the lock, so that a build holds up
// no other call; when two threads build the same plan the first one kept
// wins and the other's goes with its call.
std::shared_ptr<const AxisPlan> cached_plan(const AxisKey& key, int need) {
    Cache& c = cache();
    const Kind kind = kind_of(key);
    int rows = need;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (!c.enabled) {
            ++c.counts[kind].builds;
            rows = -1;
        } else {
            for (auto it = c.plans.begin(); it != c.plans.end(); ++it) {
                if (!((*it)->key == key)) continue;
                if ((*it)->count >= need) {
                    if (it != c.plans.begin()) c.plans.splice(c.plans.begin(), c.plans, it);
                    ++c.counts[kind].hits;
                    return c.plans.front();
                }
                // A shared table too short for this call: one twice as long.
                rows = std::min(kMaxSharedRows, std::max(need, 2 * (*it)->count));
                break;
            }
        }
    }
    if (rows < 0) return build_for(key, need);
    if (key.shared) rows = std::min(kMaxSharedRows, (rows + 15) / 16 * 16);
    std::shared_ptr<const AxisPlan> plan = build_for(key, rows);
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.counts[kind].builds;
    for (auto it = c.plans.begin(); it != c.plans.end(); ++it) {
        if (!((*it)->key == key)) continue;
        if ((*it)->count >= need) {
            if (it != c.plans.begin()) c.plans.splice(c.plans.begin(), c.plans, it);
            return c.plans.front();
        }
        c.bytes -= (*it)->bytes;  // the shorter shared table gives way
        c.plans.erase(it);
        break;
    }
    if (!c.enabled || plan->bytes > kPlanCacheMaxPlan) return plan;
    try {
        c.plans.push_front(plan);
    } catch (const std::bad_alloc&) {
        return plan;  // not kept: the next call builds it again
    }
    c.bytes += plan->bytes;
    while (static_cast<int>(c.plans.size()) > kPlanCacheEntries || c.bytes > kPlanCacheBytes) {
        c.bytes -= c.plans.back()->bytes;
        c.plans.pop_back();  // a call still using it keeps its own reference
    }
    return plan;
}

RowsView rows_view(const AxisPlan& plan, int j0, int first, int count, int shift) {
    RowsView v;
    v.first = first;
    v.count = count;
    v.shift = shift;
    const std::size_t j = static_cast<std::size_t>(j0), end = j + static_cast<std::size_t>(count);
    if (static_cast<Filter>(plan.key.filter) == Filter::kArea) {
        const AreaPlan& p = static_cast<const AreaPlan&>(plan);
        v.taps = p.area.taps;
        v.area_first = p.area.first.data() + j;
        v.weight = p.area.weight.data() + j * static_cast<std::size_t>(p.area.taps);
        for (int r = 2; r <= 4 && count > 0; ++r) {
            const int run = p.regular_from[r - 2][j];
            if (run > 0) {
                v.ratio = r;
                v.regular = std::min(run, count);
                break;
            }
        }
        return v;
    }
    const SeparablePlan& p = static_cast<const SeparablePlan&>(plan);
    const RowFlags& f = p.rows;
    v.taps = p.table.taps;
    v.index = p.table.index.data() + j * static_cast<std::size_t>(p.table.taps);
    v.weight = p.table.weight.data() + j * static_cast<std::size_t>(p.table.taps);
    v.picks = p.picks.index.data() + j;
    v.whole = count > 0 && f.not_whole[end] == f.not_whole[j];
    v.halves = count > 0 && f.not_halves[end] == f.not_halves[j];
    v.quarters = count > 0 && f.not_quarters[end] == f.not_quarters[j];
    return v;
}

}  // namespace

std::shared_ptr<const AxisPlan> build_axis_plan(const AxisKey& key) {
    return static_cast<Filter>(key.filter) == Filter::kArea ? build_area(key) : build_separable(key);
}

std::shared_ptr<const AxisPlan> axis_plan(const AxisKey& key) { return cached_plan(key, 0); }

std::shared_ptr<const SeparablePlan> separable_plan(const AxisKey& key) {
    return std::static_pointer_cast<const SeparablePlan>(axis_plan(key));
}

std::shared_ptr<const AreaPlan> area_plan(const AxisKey& key) {
    return std::static_pointer_cast<const AreaPlan>(axis_plan(key));
}

RowPlan row_plan(const AxisKey& key) {
    SharedSlice sl;
    if (shared_slice(key, &sl)) {
        std::shared_ptr<const AxisPlan> plan = cached_plan(sl.key, sl.need);
        return RowPlan{plan, rows_view(*plan, sl.j0, sl.first, sl.count, sl.shift)};
    }
    std::shared_ptr<const AxisPlan> plan = axis_plan(key);
    return RowPlan{plan, rows_view(*plan, 0, plan->first, plan->count, 0)};
}

PlanCacheStats plan_cache_stats() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    PlanCacheStats s{
        static_cast<int>(c.plans.size()), c.bytes, 0, 0, c.counts[kColumns], c.counts[kRows], c.counts[kSharedRows]};
    for (const PlanCounts& k : c.counts) {
        s.hits += k.hits;
        s.builds += k.builds;
    }
    return s;
}

void plan_cache_clear_for_testing() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.plans.clear();
    c.bytes = 0;
    for (PlanCounts& k : c.counts) k = PlanCounts{0, 0};
}

void plan_cache_enable_for_testing(bool on) {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.enabled = on;
}

}  // namespace zt_internal

namespace zt_internal {

void plan_shortcuts_for_testing(bool on) {
    g_shortcuts.store(on, std::memory_order_relaxed);
    plan_cache_clear_for_testing();
}

}  // namespace zt_internal
