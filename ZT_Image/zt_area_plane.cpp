// The plane loop of the super-sampling resize. The strategy is chosen once per
// plane from the two axis plans and the path's kernels:
//   - area box: both axes 2:1, the regular rows in one pass from the source
//     rows (the rest as below);
//   - the columns: ratio rows (2:1, 3:1, 4:1 or 3:2 columns, then the general
//     windows), the linear code's gathering kernels (two-tap windows; three
//     and four taps as cubic tables on AVX2), or the general windows;
// and every row's vertical pass sums its source rows by their window.
#include <algorithm>
#include <vector>

#include "zt_area.h"
#include "zt_plan.h"

namespace zt_internal {

namespace {
// Frames out of cache: while a row's vertical pass runs, the source rows that
// row j + kPrefetchRows adds are asked for, kPrefetchChunk columns at a time
// between the kernel's calls on as many columns. Measured on 1080p and 4K
// area shrinks (r = 1.4 to 2.4) with frames out of cache: the vertical pass
// ran at about 4 GB/s without (the rows a shrink steps over break the
// processor's own prefetch), twice as fast with; whole rows asked for at
// once before the kernel gained little. The non-temporal hint (into the
// first-level cache, past the others) measured a little faster than into the
// second level, warm and cold.
constexpr int kPrefetchRows = 2;
constexpr int kPrefetchChunk = 1024;
// The box row (both axes 2:1) likewise asks for the next row's two source
// rows, kBoxChunk outputs at a time (4K to 1080p out of cache: 0.70 to 0.48 ms).
constexpr int kBoxChunk = 512;

constexpr GatherView kNoGather{0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

enum class Columns { kRatio, kGather, kGeneral };

class AreaPlane {
public:
    explicit AreaPlane(const PlaneJob<AreaPlan>& job)
        : job_(job),
          xp_(*job.x),
          yp_(job.y),
          xa_(xp_.area),
          path_(xp_.key.path),
          k_(area_kernels(path_)),
          lin_(resize_kernels(path_)),
          view_{xa_.count,
                xa_.taps,
                xa_.ratio,
                xa_.regular,
                xa_.first.data(),
                xa_.weight.data(),
                xp_.weight8.empty() ? nullptr : xp_.weight8.data()},
          largs_{&xp_.area_linear, xp_.gathers ? view_of(xp_.gather) : kNoGather},
          // Intermediate rows, padded so that window loads at any output's
          // first sample stay inside (their weights past the output's samples
          // are zero).
          inter_len_(static_cast<std::size_t>(xp_.span) + xa_.taps + 2 * kInterPad),
          inter_(kHorzRows * inter_len_, 0) {
        ratio_weights(3, ratio3_);
        ratio_weights(4, ratio4_);
        columns_ = xp_.gathers ? Columns::kGather : xp_.ratio_row ? Columns::kRatio : Columns::kGeneral;
        choose_ratio_row();
    }

    void run() {
        int j = 0;
        // Both axes 2:1: one pass from the source rows; the columns past the
        // regular run (an odd last column) take the two passes.
        if (xp_.box2 && yp_.ratio == 2) {
            for (; j < yp_.regular; ++j) box_row(j);
        }
        if (columns_ == Columns::kGather) {
            const std::int16_t* t[kHorzRows];
            std::uint8_t* out[kHorzRows];
            for (; j < yp_.count;) {
                int rows = 0;
                for (; rows < kHorzRows && j + rows < yp_.count; ++rows) {
                    std::int16_t* row = inter_.data() + rows * inter_len_;
                    vertical(j + rows, row, 0, xp_.span);
                    t[rows] = row;
                    out[rows] = dst_row(j + rows);
                }
                (xp_.area_linear.taps == 4 ? lin_.horz_cubic : lin_.horz_linear)(largs_, t, out, rows);
                j += rows;
            }
            return;
        }
        for (; j < yp_.count; ++j) {
            std::int16_t* row = inter_.data();
            vertical(j, row, 0, xp_.span);
            std::uint8_t* out = dst_row(j);
            int x = 0;
            if (columns_ == Columns::kRatio) {
                ratio_row_(row + ratio_offset_, out, ratio_count_);
                x = ratio_count_;
            }
            k_.horz_area(view_, row, out, x, xp_.count);
        }
    }

private:
    // The columns' ratio row (2:1, 3:1 or 4:1 from the first window's sample,
    // else 3:2 from sample 0) and the columns it takes.
    void choose_ratio_row() {
        if (columns_ != Columns::kRatio) return;
        ratio_offset_ = xa_.first[0];
        ratio_count_ = xa_.regular;
        if (xa_.ratio == 2) {
            ratio_row_ = k_.horz_ratio2;
        } else if (xa_.ratio == 3) {
            ratio_row_ = k_.horz_ratio3;
        } else if (xa_.ratio == 4) {
            ratio_row_ = k_.horz_ratio4;
        } else {
            ratio_row_ = k_.horz_ratio32;
            ratio_offset_ = 0;
            ratio_count_ = xp_.run32;
        }
    }

    // y: a rows table entry (the source row plus the view's shift).
    const std::uint8_t* src_row(int y) const {
        return job_.src + static_cast<std::ptrdiff_t>(y - yp_.shift) * job_.src_step + xp_.lo;
    }
    std::uint8_t* dst_row(int j) const {
        return job_.dst + static_cast<std::ptrdiff_t>(yp_.first + j) * job_.dst_step + xp_.first;
    }

    // Both axes 2:1, row j: the box row, kPrefetchChunk outputs at a time,
    // the next row's two source rows asked for between the calls.
    void box_row(int j) {
        std::uint8_t* o = dst_row(j);
        const std::uint8_t* a = src_row(yp_.area_first[j]);
        const std::uint8_t* b = src_row(yp_.area_first[j] + 1);
        const bool next = j + 1 < yp_.regular;
        const std::uint8_t* na = next ? src_row(yp_.area_first[j + 1]) : nullptr;
        const std::uint8_t* nb = next ? src_row(yp_.area_first[j + 1] + 1) : nullptr;
        for (int c = 0; c < xa_.regular; c += kBoxChunk) {
            const int n = std::min(kBoxChunk, xa_.regular - c);
            for (int q = 0; next && q < 2 * n; q += 64) {
                __builtin_prefetch(na + 2 * c + q, 0, 0);
                __builtin_prefetch(nb + 2 * c + q, 0, 0);
            }
            k_.box2(a + 2 * c, b + 2 * c, o + c, n);
        }
        if (xa_.regular < xp_.count) {
            std::int16_t* row = inter_.data();
            vertical(j, row, xa_.first[xa_.regular], xp_.span);
            k_.horz_area(view_, row, o, xa_.regular, xp_.count);
        }
    }

    // The source rows of row j + d that row j + d - 1 does not read (at most 16).
    int next_rows(int j, int d, const std::uint8_t** out) const {
        if (j + d >= yp_.count) return 0;
        const int taps = yp_.taps;
        const std::int16_t* w = &yp_.weight[static_cast<std::size_t>(j + d - 1) * taps];
        int last = yp_.area_first[j + d - 1];
        for (int q = 0; q < taps; ++q)
            if (w[q] != 0) last = yp_.area_first[j + d - 1] + q;
        const int next = yp_.area_first[j + d];
        int n = 0;
        for (int q = std::max(0, last + 1 - next); q < taps && n < 16; ++q)
            if (w[taps + q] != 0) out[n++] = src_row(next + q);
        return n;
    }

    // The vertical pass over len columns of the n rows rp weighed with wp.
    void run_vertical(const std::uint8_t* const* rp, const std::int16_t* wp, int n, std::int16_t* t, int len) {
        if (path_ != CpuPath::kByte) {
            if (n == 1) return lin_.vert_linear(rp[0], rp[0], 0, t, len);
            if (n == 2) return lin_.vert_linear(rp[0], rp[1], wp[1], t, len);
            if (n == 3 && std::equal(wp, wp + 3, ratio3_)) return k_.vert_ratio3(rp, t, len);
            if (n == 4 && std::equal(wp, wp + 4, ratio4_)) return k_.vert_ratio4(rp, t, len);
        }
        k_.vert_area(rp, wp, n, t, len);
    }

    // Vertical pass of row j over intermediate columns c0 .. c1 - 1.
    void vertical(int j, std::int16_t* t, int c0, int c1) {
        const std::uint8_t* rows[64];
        std::int16_t w[64];
        const std::uint8_t* const* rp = rows;
        const std::int16_t* wp = w;
        std::vector<const std::uint8_t*> many_rows;
        std::vector<std::int16_t> many_w;
        int n = 0;
        const std::int16_t* wj = &yp_.weight[static_cast<std::size_t>(j) * yp_.taps];
        if (yp_.taps <= 64) {
            for (int q = 0; q < yp_.taps; ++q)
                if (wj[q] != 0) {
                    rows[n] = src_row(yp_.area_first[j] + q) + c0;
                    w[n++] = wj[q];
                }
        } else {
            for (int q = 0; q < yp_.taps; ++q)
                if (wj[q] != 0) {
                    many_rows.push_back(src_row(yp_.area_first[j] + q) + c0);
                    many_w.push_back(wj[q]);
                }
            n = static_cast<int>(many_w.size());
            rp = many_rows.data();
            wp = many_w.data();
        }
        const int len = c1 - c0;
        if (len <= 0) return;
        const std::uint8_t* pre[16];
        const int np = rp == rows ? next_rows(j, kPrefetchRows, pre) : 0;
        if (np == 0) return run_vertical(rp, wp, n, t + c0, len);
        for (int x = 0; x < len; x += kPrefetchChunk) {
            const int m = std::min(kPrefetchChunk, len - x);
            for (int q = 0; q < np; ++q)
                for (int b = 0; b < m; b += 64) __builtin_prefetch(pre[q] + c0 + x + b, 0, 0);
            const std::uint8_t* cr[64];
            for (int q = 0; q < n; ++q) cr[q] = rp[q] + x;
            run_vertical(cr, wp, n, t + c0 + x, m);
        }
    }

    const PlaneJob<AreaPlan>& job_;
    const AreaPlan& xp_;
    const RowsView& yp_;
    const AreaAxis& xa_;
    const CpuPath path_;
    const AreaKernels k_;
    const ResizeKernels lin_;
    const AreaView view_;
    const HorzArgs largs_;
    const std::size_t inter_len_;
    std::vector<std::int16_t> inter_;
    std::int16_t ratio3_[3], ratio4_[4];
    Columns columns_ = Columns::kGeneral;
    HorzRatioFn ratio_row_ = nullptr;
    int ratio_offset_ = 0, ratio_count_ = 0;
};

}  // namespace

void resize_plane_area_planned(const PlaneJob<AreaPlan>& job) {
    if (job.x->count <= 0 || job.y.count <= 0) return;
    AreaPlane(job).run();
}

}  // namespace zt_internal
