// The plane loops of the nearest, linear and cubic resize. The strategy of a
// plane is chosen once, from its two axis plans and the path's kernels, and
// each strategy is a loop of its own:
//   - whole samples: nearest, or every output one source sample in both axes;
//   - ratio rows: 1:2, 3:2 or 2:1 (the 2:1 box, about pixel centres) columns
//     with rows whole or by halves, one pass;
//   - quarter rows: 3:2 or 1:2 columns about pixel centres, rows by quarters;
//   - 2:3 rows: 2:3 linear columns (plain or about pixel centres), the
//     vertical pass fused in;
//   - two passes: a vertical pass into intermediate rows of int16, then the
//     horizontal pass into the destination rows.
#include <algorithm>
#include <cstring>

#include "zt_plan.h"

namespace zt_internal {

namespace {

// Asks for the n bytes at p in the second-level cache. The plane loops ask
// for the next destination row's source rows while they do this one: rows
// that a shrink skips break the processor's own prefetch of the row stream.
inline void prefetch_row(const std::uint8_t* p, int n) {
    for (int x = 0; x < n; x += 64) __builtin_prefetch(p + x, 0, 2);
}

// The 2:1 box row of a frame out of cache ran at about 22 GB/s of reads (4K to
// 1080p: 0.70 ms, where libyuv's same row takes 0.69 ms); asking for the next
// row's two source rows kBoxChunk outputs at a time between the kernel's
// calls on as many outputs took it to 0.48 ms, and 5% off the same frames in
// cache. The non-temporal hint (into the first-level cache, past the others):
// into the second level, frames in cache ran 14% slower; whole rows asked for
// at once before the row gained nothing.
constexpr int kBoxChunk = 512;

// Source rows from the columns' first sample, destination rows from the
// region's first sample.
struct PlaneRows {
    const PlaneJob<SeparablePlan>& job;
    // y: a rows table entry (the source row plus the view's shift).
    const std::uint8_t* src(int y) const {
        return job.src + static_cast<std::ptrdiff_t>(y - job.y.shift) * job.src_step + job.x->lo;
    }
    std::uint8_t* dst(int j) const {
        return job.dst + static_cast<std::ptrdiff_t>(job.y.first + j) * job.dst_step + job.x->first;
    }
};

constexpr GatherView kNoGather{0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

enum class Strategy { kWholeSamples, kRatioRows, kQuarterRows, kUp23Rows, kTwoPasses };

// The fused rows pay where the path has them as vectors: 1:2 and 2:1 (both
// the decimation and the box) from SSE2, 3:2 (by halves or by quarters) and
// 1:2 by quarters from SSSE3, 2:3 with AVX2. The
// byte path is the two-pass reference.
bool fused_up2(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kSse2 && xp.up2_run >= 32; }
bool fused_down2(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kSse2 && xp.down2_run >= 16; }
bool fused_box2(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kSse2 && xp.box2_run >= 16; }
bool fused_down32(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kSsse3 && xp.down32_run >= 16; }
bool fused_down32q(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kSsse3 && xp.down32q_run >= 16; }
bool fused_up2q(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kSsse3 && xp.up2q_run >= 32; }
bool fused_up23(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kAvx2 && xp.up23_run >= 24; }
bool fused_up23c(const SeparablePlan& xp) { return xp.key.path >= CpuPath::kAvx2 && xp.up23c_run >= 24; }

Strategy strategy_of(const SeparablePlan& xp, const RowsView& yp) {
    const Filter filter = static_cast<Filter>(xp.key.filter);
    if (filter == Filter::kNearest || (xp.whole && yp.whole)) return Strategy::kWholeSamples;
    if (filter == Filter::kLinear && xp.halves && yp.halves && (fused_up2(xp) || fused_down32(xp) || fused_box2(xp)))
        return Strategy::kRatioRows;
    if (filter == Filter::kLinear && yp.quarters && (fused_down32q(xp) || fused_up2q(xp)))
        return Strategy::kQuarterRows;
    if (filter == Filter::kLinear && (fused_up23(xp) || fused_up23c(xp))) return Strategy::kUp23Rows;
    return Strategy::kTwoPasses;
}

// Nearest, or whole samples in both axes (the filters then give the picked
// sample exactly): a gather per row, rows of one source row copied.
void whole_samples_plane(const PlaneJob<SeparablePlan>& job, const ResizeKernels& k) {
    const SeparablePlan& xp = *job.x;
    const RowsView& yp = job.y;
    const PlaneRows r{job};
    const int nx = xp.count, ny = yp.count;
    const bool pick = static_cast<Filter>(xp.key.filter) != Filter::kNearest;
    const AxisTable& xt = pick ? xp.picks : xp.table;
    const int* const yi = pick ? yp.picks : yp.index;  // one sample per row
    const bool gathers = pick ? xp.pick_gathers : xp.gathers;
    const HorzArgs args{&xt, gathers ? view_of(pick ? xp.pick_gather : xp.gather) : kNoGather};
    const bool down2 = fused_down2(xp);
    for (int j = 0; j < ny; ++j) {
        if (j + 1 < ny && yi[j + 1] != yi[j]) prefetch_row(r.src(yi[j + 1]), xp.span);
        if (j > 0 && yi[j] == yi[j - 1]) {
            std::memcpy(r.dst(j), r.dst(j - 1), static_cast<std::size_t>(nx));
        } else if (down2) {
            // 2:1 columns: every other byte, without a gather.
            k.down2(r.src(yi[j]), r.dst(j), xp.down2_run);
            horz_nearest_span(xt, r.src(yi[j]), r.dst(j), xp.down2_run, nx);
        } else {
            k.horz_nearest(args, r.src(yi[j]), xp.row_len, r.dst(j));
        }
    }
}

// 1:2, 3:2 or 2:1 columns, rows whole or by halves: one pass from the source
// rows. With weights of 0 and one half the two passes give
// (A[i0] + A[i1] + 2) >> 2, A = the sum of the output row's two source rows
// (one row taken twice when whole); the 2:1 box row is that sum over samples
// 2i and 2i + 1.
void ratio_rows_plane(const PlaneJob<SeparablePlan>& job, const ResizeKernels& k) {
    const SeparablePlan& xp = *job.x;
    const RowsView& yp = job.y;
    const PlaneRows r{job};
    const int nx = xp.count, ny = yp.count;
    const bool up2 = fused_up2(xp), down32 = !up2 && fused_down32(xp);
    const Box2Fn box2 = area_kernels(xp.key.path).box2;
    const AxisTable& xt = xp.table;
    const RowsView& yt = yp;
    for (int j = 0; j < ny; ++j) {
        const std::uint8_t* a = r.src(yt.index[2 * j]);
        const std::uint8_t* b = yt.weight[2 * j + 1] != 0 ? r.src(yt.index[2 * j + 1]) : a;
        std::uint8_t* o = r.dst(j);
        int x = 0;
        if (up2 || down32) {
            const int pairs = (up2 ? xp.up2_run : xp.down32_run) / 2;
            (up2 ? k.up2 : k.down32)(a, b, o, pairs);
            x = 2 * pairs;
        } else if (j + 1 < ny) {
            const std::uint8_t* na = r.src(yt.index[2 * j + 2]);
            const std::uint8_t* nb = yt.weight[2 * j + 3] != 0 ? r.src(yt.index[2 * j + 3]) : na;
            for (int c = 0; c < xp.box2_run; c += kBoxChunk) {
                const int n = std::min(kBoxChunk, xp.box2_run - c);
                for (int q = 0; q < 2 * n; q += 64) {
                    __builtin_prefetch(na + 2 * c + q, 0, 0);
                    __builtin_prefetch(nb + 2 * c + q, 0, 0);
                }
                box2(a + 2 * c, b + 2 * c, o + c, n);
            }
            x = xp.box2_run;
        } else {
            box2(a, b, o, xp.box2_run);
            x = xp.box2_run;
        }
        // The columns past the run (the edge) from the table.
        for (; x < nx; ++x) {
            const int i0 = xt.index[2 * x], i1 = xt.weight[2 * x + 1] != 0 ? xt.index[2 * x + 1] : i0;
            o[x] = static_cast<std::uint8_t>((a[i0] + b[i0] + a[i1] + b[i1] + 2) >> 2);
        }
    }
}

// 3:2 or 1:2 columns about pixel centres, rows by quarters: one pass from the source
// rows. With weights in quarters the two passes give
// ((4 - n) V[i0] + n V[i1] + 8) >> 4, V = (4 - m) a + m b, for the weights
// m / 4 of row b and n / 4 of column i1.
void quarter_rows_plane(const PlaneJob<SeparablePlan>& job, const ResizeKernels& k) {
    constexpr int q = kWeightOne / 4;
    const SeparablePlan& xp = *job.x;
    const RowsView& yp = job.y;
    const PlaneRows r{job};
    const int nx = xp.count, ny = yp.count;
    const AxisTable& xt = xp.table;
    const RowsView& yt = yp;
    const bool down32q = fused_down32q(xp);
    for (int j = 0; j < ny; ++j) {
        const int m = yt.weight[2 * j + 1] / q;
        const std::uint8_t* a = r.src(yt.index[2 * j]);
        const std::uint8_t* b = m != 0 ? r.src(yt.index[2 * j + 1]) : a;
        std::uint8_t* o = r.dst(j);
        const int run = down32q ? xp.down32q_run : xp.up2q_run;
        (down32q ? k.down32q : k.up2q)(a, b, m, o, run / 2);
        auto v = [&](int i) { return (4 - m) * a[i] + m * b[i]; };
        for (int x = run; x < nx; ++x) {  // the edge, from the table
            const int n = xt.weight[2 * x + 1] / q;
            o[x] = static_cast<std::uint8_t>(((4 - n) * v(xt.index[2 * x]) + n * v(xt.index[2 * x + 1]) + 8) >> 4);
        }
    }
}

// 2:3 columns (plain, or about pixel centres): the vertical pass and the
// columns' constant weights in one pass from the source rows. The rest of the
// row takes the two filter passes over the samples it reads.
void up23_rows_plane(const PlaneJob<SeparablePlan>& job, const ResizeKernels& k) {
    const SeparablePlan& xp = *job.x;
    const RowsView& yp = job.y;
    const bool centre = !fused_up23(xp);
    const PlaneRows r{job};
    const int nx = xp.count, ny = yp.count;
    const AxisTable& xt = xp.table;
    const RowsView& yt = yp;
    std::vector<std::int16_t> rest;
    for (int j = 0; j < ny; ++j) {
        const std::uint8_t* a = r.src(yt.index[2 * j]);
        const std::uint8_t* b = r.src(yt.index[2 * j + 1]);
        const int w1 = yt.weight[2 * j + 1];
        std::uint8_t* o = r.dst(j);
        const int triples = (centre ? xp.up23c_run : xp.up23_run) / 3;
        if (centre)
            k.up23c(a, b, w1, xp.up23c_weight, o, triples);
        else
            k.up23(a, b, w1, xp.up23_weight, o, triples);
        const int x0 = 3 * triples;
        if (x0 >= nx) continue;
        const int s0 = xt.index[2 * x0];  // taps of later outputs are not to the left
        rest.resize(static_cast<std::size_t>(xp.span - s0));
        k.vert_linear(a + s0, b + s0, w1, rest.data(), xp.span - s0);
        for (int x = x0; x < nx; ++x) {
            const int s =
                rest[xt.index[2 * x] - s0] * xt.weight[2 * x] + rest[xt.index[2 * x + 1] - s0] * xt.weight[2 * x + 1];
            o[x] = static_cast<std::uint8_t>((s + (1 << 19)) >> 20);
        }
    }
}

// The vertical pass into intermediate rows of int16, then the horizontal pass,
// kHorzRows rows at a time over whole rows. Strips of rows and column tiles
// (to keep the intermediate rows and the column plan in the first-level cache)
// were measured on the YV12 resize at 4K, 8K and wider: no shape was faster.
void two_pass_plane(const PlaneJob<SeparablePlan>& job, const ResizeKernels& k) {
    const SeparablePlan& xp = *job.x;
    const RowsView& yp = job.y;
    const PlaneRows r{job};
    const int ny = yp.count;
    const Filter filter = static_cast<Filter>(xp.key.filter);
    const AxisTable& xt = xp.table;
    const RowsView& yt = yp;
    const int span = xp.span;
    const HorzArgs args{&xt, xp.gathers ? view_of(xp.gather) : kNoGather};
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
                const int row = now[taps + q];
                if (row > now[taps - 1] && (q == 0 || row != now[taps + q - 1])) prefetch_row(r.src(row), span);
            }
        }
        if (filter == Filter::kLinear) {
            k.vert_linear(r.src(yt.index[2 * j]), r.src(yt.index[2 * j + 1]), yt.weight[2 * j + 1], t, span);
        } else {
            const std::uint8_t* rows[4];
            for (int q = 0; q < 4; ++q) rows[q] = r.src(yt.index[4 * j + q]);
            k.vert_cubic(rows, &yt.weight[4 * j], t, span);
        }
    };
    const HorzFilterFn horz = filter == Filter::kLinear ? k.horz_linear : k.horz_cubic;
    const std::int16_t* t[kHorzRows];
    std::uint8_t* out[kHorzRows];
    for (int j = 0; j < ny; j += kHorzRows) {
        const int rows = ny - j < kHorzRows ? ny - j : kHorzRows;
        for (int q = 0; q < rows; ++q) {
            std::int16_t* row = inter.data() + q * inter_len;
            vertical(j + q, row);
            t[q] = row;
            out[q] = r.dst(j + q);
        }
        horz(args, t, out, rows);
    }
}

}  // namespace

void resize_plane_planned(const PlaneJob<SeparablePlan>& job) {
    if (job.x->count <= 0 || job.y.count <= 0) return;
    const ResizeKernels k = resize_kernels(job.x->key.path);
    switch (strategy_of(*job.x, job.y)) {
        case Strategy::kWholeSamples: return whole_samples_plane(job, k);
        case Strategy::kRatioRows: return ratio_rows_plane(job, k);
        case Strategy::kQuarterRows: return quarter_rows_plane(job, k);
        case Strategy::kUp23Rows: return up23_rows_plane(job, k);
        case Strategy::kTwoPasses: return two_pass_plane(job, k);
    }
}

}  // namespace zt_internal
