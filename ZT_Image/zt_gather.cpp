// Gather plans of the shuffle kernels: for every unit of output columns, the
// vector loads that hold its source samples and the byte shuffles (and
// weights) that line them up, in the order the SSSE3 or AVX2 kernel uses.
#include <algorithm>
#include <utility>

#include "zt_internal.h"

namespace zt_internal {

namespace {

struct Layout {
    int unit;                                // outputs per unit
    int group;                               // outputs per slot
    int loads;                               // loads per group (cubic: taps -1, 0 and taps 1, 2)
    std::vector<std::pair<int, int>> order;  // slot -> (group, load)
};

// SSSE3 takes the slots in plain order. AVX2 puts two slots in the two lanes
// of one register, so that the lane-wise packs leave the outputs in order.
Layout make_layout(Filter f, int group, bool avx2) {
    Layout l;
    l.group = group;
    l.loads = f == Filter::kCubic ? 2 : 1;
    if (f == Filter::kNearest) {
        l.unit = avx2 ? 32 : 16;
        const int groups = l.unit / group;
        if (avx2 && groups == 4)
            l.order = {{0, 0}, {2, 0}, {1, 0}, {3, 0}};
        else
            for (int g = 0; g < groups; ++g) l.order.push_back({g, 0});
        return l;
    }
    l.unit = 16;
    if (!avx2) {
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < l.loads; ++k) l.order.push_back({g, k});
    } else if (l.loads == 1) {
        l.order = {{0, 0}, {2, 0}, {1, 0}, {3, 0}};
    } else {
        l.order = {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {1, 0}, {3, 0}, {1, 1}, {3, 1}};
    }
    return l;
}

// Fills the plan for one layout; returns the number of units that fit.
int fill_plan(GatherPlan& p, const AxisTable& t, const Layout& l, int readable) {
    const bool bytes = t.filter == Filter::kNearest;
    const int per_load = bytes ? 16 : 8;  // values in one 16-byte load
    const int taps_per_load = bytes ? 1 : 2;
    p.unit = l.unit;
    p.group = l.group;
    p.slots = static_cast<int>(l.order.size());
    p.units = t.count / l.unit;
    p.base.assign(static_cast<std::size_t>(p.units) * p.slots, 0);
    p.mask.assign(static_cast<std::size_t>(p.units) * p.slots * 16, 0x80);
    p.weight.assign(bytes ? 0 : static_cast<std::size_t>(p.units) * p.slots * 8, 0);
    p.fits.assign(static_cast<std::size_t>(p.units), 1);
    int fitting = 0;
    // Range of source values that taps first..first+count-1 of one group use.
    // Source positions grow with the output column and the taps of one column
    // are in order, so the range runs from the group's first tap to its last.
    auto range = [&](int x0, int first, int count, int* lo, int* hi) {
        *lo = t.index[static_cast<std::size_t>(x0) * t.taps + first];
        *hi = t.index[static_cast<std::size_t>(x0 + l.group - 1) * t.taps + first + count - 1];
    };
    for (int u = 0; u < p.units; ++u) {
        // Cubic units whose every group fits one load share it between the
        // group's two slots (fits == 2): both slots then start at one base.
        bool shared = l.loads == 2;
        for (int g = 0; shared && g < l.unit / l.group; ++g) {
            int lo, hi;
            range(u * l.unit + g * l.group, 0, t.taps, &lo, &hi);
            shared = hi - lo < per_load;
        }
        for (int s = 0; s < p.slots; ++s) {
            const int g = l.order[s].first, load = l.order[s].second;
            const int x0 = u * l.unit + g * l.group;
            int lo, hi;
            if (shared)
                range(x0, 0, t.taps, &lo, &hi);
            else
                range(x0, load * taps_per_load, taps_per_load, &lo, &hi);
            const std::size_t slot = static_cast<std::size_t>(u) * p.slots + s;
            p.base[slot] = lo;
            if (hi - lo >= per_load || lo + per_load > readable) {
                p.fits[u] = 0;
                continue;
            }
            std::uint8_t* mask = &p.mask[slot * 16];
            for (int k = 0; k < l.group; ++k)
                for (int m = 0; m < taps_per_load; ++m) {
                    const std::size_t tap = static_cast<std::size_t>(x0 + k) * t.taps + load * taps_per_load + m;
                    const int v = t.index[tap] - lo;
                    if (bytes) {
                        mask[k] = static_cast<std::uint8_t>(v);
                    } else {
                        mask[4 * k + 2 * m] = static_cast<std::uint8_t>(2 * v);
                        mask[4 * k + 2 * m + 1] = static_cast<std::uint8_t>(2 * v + 1);
                        p.weight[slot * 8 + 2 * k + m] = t.weight[tap];
                    }
                }
        }
        if (p.fits[u] && shared) p.fits[u] = 2;
        fitting += p.fits[u] != 0;
    }
    return fitting;
}

}  // namespace

bool build_gather_plan(GatherPlan& plan, const AxisTable& table, int readable, CpuPath path) {
    if (path < CpuPath::kSsse3 || table.count <= 0) return false;
    const bool avx2 = path >= CpuPath::kAvx2;
    if (table.filter != Filter::kNearest) {
        fill_plan(plan, table, make_layout(table.filter, 4, avx2), readable);
        return true;
    }
    // Nearest: 16 outputs per load when the samples are dense enough (scales
    // of about 1 and up), else 8.
    const int wide = fill_plan(plan, table, make_layout(Filter::kNearest, 16, avx2), readable);
    GatherPlan narrow;
    const int narrow_fit = fill_plan(narrow, table, make_layout(Filter::kNearest, 8, avx2), readable);
    if (narrow_fit > wide) plan = std::move(narrow);
    return true;
}

}  // namespace zt_internal
