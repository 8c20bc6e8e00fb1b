// Resize plans: the source positions of one axis from its geometry, the tables
// built from them, and the cache that keeps the most recently used plans.
#include "zt_plan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <mutex>
#include <new>
#include <vector>

namespace zt_internal {

bool operator==(const AxisKey& a, const AxisKey& b) {
    return a.horizontal == b.horizontal && a.filter == b.filter && a.path == b.path && a.size == b.size &&
           a.roi_lo == b.roi_lo && a.roi_extent == b.roi_extent && a.dst_extent == b.dst_extent &&
           a.centred == b.centred && a.factor == b.factor && a.centre == b.centre;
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
           bytes_of(p.picks.weight) + gather_bytes(p.gather) + gather_bytes(p.pick_gather);
}

std::size_t plan_bytes(const AreaPlan& p) {
    return sizeof(AreaPlan) + bytes_of(p.area.first) + bytes_of(p.area.weight) + gather_bytes(p.gather) +
           bytes_of(p.weight8) + bytes_of(p.area_linear.index) + bytes_of(p.area_linear.weight);
}

struct Cache {
    std::mutex mutex;
    std::list<std::shared_ptr<const AxisPlan>> plans;  // most recently used first
    std::size_t bytes = 0;
    long long hits = 0, builds = 0;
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
    p.bytes = plan_bytes(p);
    return plan;
}

}  // namespace

std::shared_ptr<const AxisPlan> build_axis_plan(const AxisKey& key) {
    return static_cast<Filter>(key.filter) == Filter::kArea ? build_area(key) : build_separable(key);
}

std::shared_ptr<const AxisPlan> axis_plan(const AxisKey& key) {
    Cache& c = cache();
    // Built under the lock: a geometry is built once however many threads and
    // bands ask for it at the same time.
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.enabled) return build_axis_plan(key);
    for (auto it = c.plans.begin(); it != c.plans.end(); ++it) {
        if ((*it)->key == key) {
            if (it != c.plans.begin()) c.plans.splice(c.plans.begin(), c.plans, it);
            ++c.hits;
            return c.plans.front();
        }
    }
    std::shared_ptr<const AxisPlan> plan = build_axis_plan(key);
    ++c.builds;
    if (plan->bytes > kPlanCacheMaxPlan) return plan;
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

std::shared_ptr<const SeparablePlan> separable_plan(const AxisKey& key) {
    return std::static_pointer_cast<const SeparablePlan>(axis_plan(key));
}

std::shared_ptr<const AreaPlan> area_plan(const AxisKey& key) {
    return std::static_pointer_cast<const AreaPlan>(axis_plan(key));
}

PlanCacheStats plan_cache_stats() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return PlanCacheStats{static_cast<int>(c.plans.size()), c.bytes, c.hits, c.builds};
}

void plan_cache_clear_for_testing() {
    Cache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.plans.clear();
    c.bytes = 0;
    c.hits = c.builds = 0;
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
