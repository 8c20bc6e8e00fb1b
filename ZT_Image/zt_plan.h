// Resize plans: everything a plane resize derives from its geometry alone (the
// sampling tables of one axis, the gather plan of the horizontal kernels), and
// the small cache that keeps recent plans across calls. Only the plain-code
// units include this header; the row kernels see plain pointers.
#ifndef ZT_IMAGE_PLAN_H
#define ZT_IMAGE_PLAN_H

#include <cstddef>
#include <cstdint>
#include <memory>

#include "zt_area.h"
#include "zt_internal.h"

namespace zt_internal {

// The geometry of one axis of a resize call: every input its plan depends on.
struct AxisKey {
    int horizontal;          // 1: columns (the plan carries the path's gather plan), 0: rows
    int filter;              // Filter
    CpuPath path;            // instruction-set path of the kernels
    int size;                // source size in this axis
    int roi_lo, roi_extent;  // source region, clipped to the size
    int dst_extent;          // destination region size
    int centred;             // 1: resize about `centre`; 0: plain resize
    double factor;
    double centre;
    // Rows shared by every call of one map (shared 1): positions
    // (phase + m step) / phase_den for table row m, every other field but the
    // filter, the path and the factor 0. See row_plan.
    int shared = 0;
    long long phase = 0, phase_den = 0;
};
bool operator==(const AxisKey& a, const AxisKey& b);

// One axis, ready for the plane loops: what every kind of plan has.
// Destination samples first .. first + count - 1 are written (a centred resize
// writes only those whose position falls in the source region).
struct AxisPlan {
    AxisKey key;
    int first = 0;
    int count = 0;
    // Columns only.
    int lo = 0;             // first source sample read
    int span = 0;           // source samples read, from lo
    int row_len = 0;        // bytes readable from a row's sample lo
    std::size_t bytes = 0;  // memory held, for the cache's bound
};

// Rows plans: per table row, the count of earlier rows that do not take one
// sample whole, by halves, or by quarters (count + 1 values), so that any run
// of rows has the flags its own plan would have; and the sample of each row
// taken whole (picks.index holds every row).
struct RowFlags {
    std::vector<int> not_whole, not_halves, not_quarters;
};
// The plan of a separable filter (kNearest, kLinear, kCubic).
struct SeparablePlan : AxisPlan {
    // Columns: indices relative to lo.
    AxisTable table;
    // Every output takes one source sample with the whole weight (whole
    // ratios and 1:1): the linear and cubic results are then that sample.
    bool whole = false;
    AxisTable picks;  // the sample of each output (nearest table), when whole
    // Linear: every output takes one sample whole or two samples by halves.
    bool halves = false;
    // Columns: leading outputs at 1:2 (output i from samples i / 2 and, when
    // odd, i / 2 + 1 by halves), an even number; and leading outputs of the
    // nearest table (or picks) that take sample 2i.
    int up2_run = 0;
    int down32_run = 0;  // the same at 3:2 (samples 3k; 3k + 1 and 3k + 2)
    int down2_run = 0;
    // Linear columns: leading outputs i from samples 2i and 2i + 1 by halves
    // (2:1 about pixel centres), for the 2:1 box row.
    int box2_run = 0;
    // Linear: every second weight 0, 1/4, 1/2 or 3/4; and columns: leading
    // outputs at 3:2 about pixel centres (output 2k from samples 3k and
    // 3k + 1 by 3/4 and 1/4, 2k + 1 from 3k + 1 and 3k + 2 by 1/4 and 3/4),
    // and at 1:2 (outputs 2k and 2k + 1 from samples k and k + 1, by 3/4 and
    // 1/4, then 1/4 and 3/4), even numbers.
    bool quarters = false;
    int down32q_run = 0;
    int up2q_run = 0;
    // Linear columns: leading outputs at 2:3 (output 3k from sample 2k whole,
    // 3k + 1 from 2k and 2k + 1, 3k + 2 from 2k + 1 and 2k + 2), a multiple of
    // 3, and the weights of outputs 3k + 1 and 3k + 2, the same for every k.
    int up23_run = 0;
    std::int16_t up23_weight[4] = {0, 0, 0, 0};
    // The same about pixel centres (output 3k from samples 2k and 2k + 1 by
    // halves, 3k + 1 and 3k + 2 from 2k + 1 and 2k + 2), and the weights of
    // outputs 3k + 1 and 3k + 2.
    int up23c_run = 0;
    std::int16_t up23c_weight[4] = {0, 0, 0, 0};
    // Columns: the gather plans of the table and of the picks.
    GatherPlan gather;
    bool gathers = false;
    GatherPlan pick_gather;
    bool pick_gathers = false;
    RowFlags rows;  // rows only
};

// The plan of the super-sampling resize (kArea).
struct AreaPlan : AxisPlan {
    // The window table (interval means, or the linear taps as a window in an
    // axis that does not shrink). Columns: first[] relative to lo.
    AreaAxis area;
    // Columns: leading columns in the 3:2 pattern, whether a ratio row takes
    // the columns, the windows padded to 8, the two-tap window as a linear
    // table (three or four taps: a cubic one) and its gather plan, and
    // whether 2:1 columns start at sample 0.
    int run32 = 0;
    bool ratio_row = false;
    std::vector<std::int16_t> weight8;
    AxisTable area_linear;
    GatherPlan gather;
    bool gathers = false;
    bool box2 = false;
    // Rows only: the plain means of n = 2, 3, 4 samples that start at each
    // row (regular_from[n - 2][m]: rows m .. m + run - 1 form a run).
    std::vector<int> regular_from[3];
};

// The rows a call writes, as the plane loops read them: rows j0 .. j0 +
// count - 1 of a plan's table (a shared plan holds the rows of every band
// of a picture), with the flags of that run of rows alone. Table entries
// are source rows shifted by `shift` (source row = entry - shift).
struct RowsView {
    int first = 0, count = 0;  // destination rows first .. first + count - 1
    int shift = 0;
    int taps = 1;
    const int* index = nullptr;            // separable: taps entries per row
    const std::int16_t* weight = nullptr;  // separable and area: taps per row
    const int* picks = nullptr;            // separable: the sample taken whole
    bool whole = false, halves = false, quarters = false;
    const int* area_first = nullptr;  // area: each row's first sample
    int ratio = 0, regular = 0;       // area: as AreaAxis, for this run
};

// The rows of a call (key.horizontal 0) and the plan that holds them. Rows of
// an exact map whose taps all lie inside the source come from the map's shared
// plan, keyed on what the table depends on (the filter, the path, the factor
// and the positions modulo whole shifts of source and destination), so bands
// of one picture share one plan; other rows from a plan of their own geometry.
struct RowPlan {
    std::shared_ptr<const AxisPlan> plan;
    RowsView view;
};
RowPlan row_plan(const AxisKey& key);

// The plan of an axis, from the cache when one of its geometry is kept;
// otherwise built (and kept, unless memory runs short or it is too large).
// Plans are never changed once built, so any number of threads may use one.
// A SeparablePlan or, for kArea, an AreaPlan; the typed forms below.
std::shared_ptr<const AxisPlan> axis_plan(const AxisKey& key);
std::shared_ptr<const SeparablePlan> separable_plan(const AxisKey& key);  // key.filter not kArea
std::shared_ptr<const AreaPlan> area_plan(const AxisKey& key);            // key.filter kArea
// The plan built afresh, without the cache.
std::shared_ptr<const AxisPlan> build_axis_plan(const AxisKey& key);

// The cache keeps at most kPlanCacheEntries plans, together at most
// kPlanCacheBytes (a single plan above kPlanCacheMaxPlan bytes is not kept);
// the least recently used plan goes first.
constexpr int kPlanCacheEntries = 64;
constexpr std::size_t kPlanCacheBytes = std::size_t{4} << 20;
constexpr std::size_t kPlanCacheMaxPlan = std::size_t{1} << 20;

struct PlanCounts {
    long long hits, builds;
};
// Calls that found their plan kept and plans built, in all and by kind:
// columns, rows of their own geometry, shared rows.
struct PlanCacheStats {
    int entries;
    std::size_t bytes;
    long long hits, builds;
    PlanCounts columns, rows, shared_rows;
};
PlanCacheStats plan_cache_stats();
// Test hooks: empties the cache; turns it off (every call builds its plans)
// or on again.
void plan_cache_clear_for_testing();
void plan_cache_enable_for_testing(bool on);
// Test hook: off builds plans without the whole-sample shortcut (every
// linear or cubic call then takes both filter passes); empties the cache.
void plan_shortcuts_for_testing(bool on);

// Area plans (zt_area.cpp).
void build_area_plan(AreaPlan& p, const SamplePos* pos, const SamplePos* end, int n);

// One plane resize from the plan of its columns and its rows.
template <class Plan>
struct PlaneJob {
    const std::uint8_t* src;
    std::ptrdiff_t src_step;
    std::uint8_t* dst;  // the destination region's first sample
    std::ptrdiff_t dst_step;
    const Plan* x;
    RowsView y;
};
void resize_plane_planned(const PlaneJob<SeparablePlan>& job);
void resize_plane_area_planned(const PlaneJob<AreaPlan>& job);

}  // namespace zt_internal

#endif  // ZT_IMAGE_PLAN_H
