// Strips and column tiles of the two-pass plane loop. A plane may be done in
// strips of destination rows and, within a strip, tile by tile, so that the
// intermediate rows and the part of the column plan a tile uses stay in the
// first-level cache and the strip's source rows in the second. The loop over
// whole rows keeps one group of rows (kHorzRows intermediate rows, the source
// rows they read and the column plan) in the second-level cache already, and
// streams the source rows in order; the tiles are kept for measuring that
// choice again where caches differ (bench/bench_strips.cpp) and for the tests.
#include <algorithm>
#include <atomic>

#include "zt_plan.h"

namespace zt_internal {

namespace {

std::atomic<int> g_strip_rows{0};
std::atomic<int> g_tile_cols{0};

// Destination columns of a tile, before rounding to the gather unit; -1: the
// plane in one piece.
int tile_columns(const AxisPlan&) {
    const int forced = g_tile_cols.load(std::memory_order_relaxed);
    if (forced != 0) return forced;
    // One piece at every width: the Sweep_* rows of bench/bench_strips.cpp
    // found every tile and strip shape slower or no faster than whole rows.
    return -1;
}

}  // namespace

void build_column_tiles(AxisPlan& p) {
    p.tiles.clear();
    const int n = p.table.count;
    const int unit = p.gathers ? p.gather.unit : 16;
    int cols = tile_columns(p);
    if (cols <= 0 || unit <= 0) return;
    cols = (cols + unit - 1) / unit * unit;
    if (cols >= n) return;
    const int taps = p.table.taps;
    for (int x0 = 0; x0 < n; x0 += cols) {
        ColumnTile t;
        t.x0 = x0;
        t.x1 = n - x0 - cols < unit ? n : x0 + cols;  // a short rest joins the last tile
        t.unit0 = x0 / unit;
        if (p.gathers) t.units = std::min(t.x1 / unit, p.gather.units) - t.unit0;
        t.table.filter = p.table.filter;
        t.table.taps = taps;
        t.table.count = t.x1 - x0;
        const auto first = static_cast<std::ptrdiff_t>(x0) * taps, last = static_cast<std::ptrdiff_t>(t.x1) * taps;
        t.table.index.assign(p.table.index.begin() + first, p.table.index.begin() + last);
        t.table.weight.assign(p.table.weight.begin() + first, p.table.weight.begin() + last);
        t.table.lo = *std::min_element(t.table.index.begin(), t.table.index.end());
        t.table.hi = *std::max_element(t.table.index.begin(), t.table.index.end());
        // The vertical pass of a tile covers whole vectors (32 columns, from a
        // multiple of 16) where the row allows: no byte-code tail per tile.
        t.src0 = t.table.lo / 16 * 16;
        t.src1 = std::min(p.span, t.src0 + (t.table.hi + 1 - t.src0 + 31) / 32 * 32);
        p.tiles.push_back(std::move(t));
        if (p.tiles.back().x1 == n) break;
    }
}

HorzArgs tile_args(const AxisPlan& p, const ColumnTile& t) {
    if (!p.gathers) return HorzArgs{&t.table, GatherView{0, 0, 0, nullptr, nullptr, nullptr, nullptr}};
    const GatherView v = view_of(p.gather);
    const std::size_t s = static_cast<std::size_t>(t.unit0) * v.slots;
    return HorzArgs{&t.table, GatherView{v.unit, t.units, v.slots, v.base + s, v.mask + s * 16,
                                         p.gather.weight.empty() ? nullptr : v.weight + s * 8, v.fits + t.unit0}};
}

// Strips only matter with tiles: without a test's choice, a strip is the plane.
int strip_rows(const AxisPlan&, const AxisPlan& y) {
    const int forced = g_strip_rows.load(std::memory_order_relaxed);
    if (forced > 0) return forced;
    return y.count;
}

void set_strip_shape_for_testing(int rows, int cols) {
    g_strip_rows.store(rows, std::memory_order_relaxed);
    g_tile_cols.store(cols, std::memory_order_relaxed);
    plan_cache_clear_for_testing();
}

}  // namespace zt_internal
