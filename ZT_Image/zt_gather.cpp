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
    // Nearest in groups of 4 (AVX2): each slot's shuffle puts its group at
    // bytes 4 (g % 4) of its lane, so that the unit is the OR of its slots.
    bool spread = false;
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
        if (avx2 && groups == 8) {  // lane 0 groups 0..3, lane 1 groups 4..7
            l.order = {{0, 0}, {4, 0}, {1, 0}, {5, 0}, {2, 0}, {6, 0}, {3, 0}, {7, 0}};
            l.spread = true;
        } else if (avx2 && groups == 4)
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
    p.fits.assign(static_cast<std::size_t>(p.units), kShuffleUnit);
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
                p.fits[u] = kByteUnit;
                continue;
            }
            std::uint8_t* mask = &p.mask[slot * 16];
            for (int k = 0; k < l.group; ++k)
                for (int m = 0; m < taps_per_load; ++m) {
                    const std::size_t tap = static_cast<std::size_t>(x0 + k) * t.taps + load * taps_per_load + m;
                    const int v = t.index[tap] - lo;
                    if (bytes) {
                        mask[(l.spread ? 4 * (g % 4) : 0) + k] = static_cast<std::uint8_t>(v);
                    } else {
                        mask[4 * k + 2 * m] = static_cast<std::uint8_t>(2 * v);
                        mask[4 * k + 2 * m + 1] = static_cast<std::uint8_t>(2 * v + 1);
                        p.weight[slot * 8 + 2 * k + m] = t.weight[tap];
                    }
                }
        }
        if (p.fits[u] != kByteUnit && shared) p.fits[u] = kSharedUnit;
        fitting += p.fits[u] != kByteUnit;
    }
    return fitting;
}

// Output k (0..15) of a unit in the pair gathers' order: outputs 0-3 and
// 8-11 in the first register, 4-7 and 12-15 in the second.
int pair_output(int k) { return (k & 3) | ((k & 4) << 1) | ((k & 8) >> 1); }

// Pair-gather units whose windows, two outputs at a time, lie within one
// 16-byte load: the loads and shuffles that give the gathers' pairs (cubic: a
// shuffle for the pairs of taps 0, 1 and one for taps 2, 3 of every load).
void fill_halves(GatherPlan& p, int taps, int readable) {
    const int sets = taps / 2;
    p.half_base.assign(static_cast<std::size_t>(p.units) * 8, 0);
    p.half_mask.assign(static_cast<std::size_t>(p.units) * sets * 8 * 16, 0x80);
    for (int u = 0; u < p.units; ++u) {
        if (p.fits[u] != kPairUnit) continue;
        const int* first = &p.window[static_cast<std::size_t>(u) * 16];
        bool ok = true;
        for (int s = 0; s < 8 && ok; ++s) {
            // Slot s: register s / 4, 128-bit lane s & 1, byte half (s / 2) & 1;
            // its two outputs at 32-bit lanes k, k + 1 of the register.
            const int lane = s & 1, high = (s / 2) & 1;
            const int k = (s / 4) * 8 + lane * 4 + high * 2;
            const int lo = first[k], hi = first[k + 1] + taps - 1;
            ok = hi - lo < 8 && lo + 8 <= readable;
            if (!ok) break;
            p.half_base[static_cast<std::size_t>(u) * 8 + s] = lo;
            for (int set = 0; set < sets; ++set) {
                std::uint8_t* mask = &p.half_mask[((static_cast<std::size_t>(u) * sets + set) * 8 + s) * 16];
                for (int o = 0; o < 2; ++o)
                    for (int m = 0; m < 2; ++m) {
                        const int v = first[k + o] + 2 * set + m - lo;
                        mask[high * 8 + 4 * o + 2 * m] = static_cast<std::uint8_t>(2 * v);
                        mask[high * 8 + 4 * o + 2 * m + 1] = static_cast<std::uint8_t>(2 * v + 1);
                    }
            }
        }
        if (ok) p.fits[u] = kHalfUnit;
    }
}

// The pair gathers of the units that the shuffle loads leave to the byte code.
// Each output's taps are folded into the `taps` values from its first tap on:
// the taps are in order and, clamped at an edge, repeat a value, so they lie
// within that window; a repeated value takes the sum of its weights (the same
// sum as the byte code's, in whole numbers). A unit stays with the byte code
// if a window reaches past the readable values or a summed weight leaves the
// range of int16.
void fill_pairs(GatherPlan& p, const AxisTable& t, int readable) {
    const int taps = t.taps;
    bool any = false;
    for (int u = 0; u < p.units && !any; ++u) any = p.fits[u] == kByteUnit;
    if (!any) return;  // every unit has its shuffle loads
    p.window.assign(static_cast<std::size_t>(p.units) * 16, 0);
    p.window_weight.assign(static_cast<std::size_t>(p.units) * 16 * taps, 0);
    for (int u = 0; u < p.units; ++u) {
        if (p.fits[u] != kByteUnit) continue;
        bool ok = true;
        for (int k = 0; k < 16 && ok; ++k) {
            const int half = k / 8, lane = k % 8;  // register, and output in it
            const std::size_t x = static_cast<std::size_t>(u) * 16 + pair_output(k);
            const int* idx = &t.index[x * taps];
            const std::int16_t* w = &t.weight[x * taps];
            const int first = idx[0];
            int folded[4] = {0, 0, 0, 0};
            for (int m = 0; m < taps && ok; ++m) {
                const int at = idx[m] - first;
                ok = at >= 0 && at < taps;
                if (ok) folded[at] += w[m];
            }
            ok = ok && first >= 0 && first + taps <= readable;
            for (int m = 0; m < taps && ok; ++m) ok = folded[m] >= -32768 && folded[m] <= 32767;
            if (!ok) break;
            p.window[static_cast<std::size_t>(u) * 16 + k] = first;
            // Per half: the pairs of taps 0, 1 (and, cubic, then of taps 2, 3).
            std::int16_t* ww = &p.window_weight[(static_cast<std::size_t>(u) * 2 + half) * 8 * taps];
            for (int m = 0; m < taps; ++m) ww[(m / 2) * 16 + 2 * lane + (m & 1)] = static_cast<std::int16_t>(folded[m]);
        }
        if (ok) p.fits[u] = kPairUnit;
    }
    fill_halves(p, taps, readable);
}

}  // namespace

bool build_gather_plan(GatherPlan& plan, const AxisTable& table, int readable, CpuPath path) {
    if (path < CpuPath::kSsse3 || table.count <= 0) return false;
    const bool avx2 = path >= CpuPath::kAvx2;
    if (table.filter != Filter::kNearest) {
        fill_plan(plan, table, make_layout(table.filter, 4, avx2), readable);
        if (avx2) fill_pairs(plan, table, readable);
        return true;
    }
    // Nearest: 16 outputs per load when the samples are dense enough (scales
    // of about 1 and up), else 8, else (AVX2, shrinks by about 2 to 5) 4.
    int best = fill_plan(plan, table, make_layout(Filter::kNearest, 16, avx2), readable);
    for (const int group : {8, 4}) {
        if (group == 4 && !avx2) break;
        GatherPlan narrow;
        const int fit = fill_plan(narrow, table, make_layout(Filter::kNearest, group, avx2), readable);
        if (fit > best) plan = std::move(narrow), best = fit;
    }
    return true;
}

}  // namespace zt_internal
