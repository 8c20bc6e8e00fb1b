// Plane loops of the 8-bit plane and chroma-plane resizes: column taps once
// per call, then each destination row through the kernel table. Scratch
// memory comes from the nothrow allocator; a loop that cannot have it writes
// nothing and says so.
#include "plane8_planes.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "plane8_reference.h"
#include "two_row_cache.h"

namespace vframe_internal {

namespace {

std::atomic<bool> g_fail_near8_tables{false};

template <class T>
std::unique_ptr<T[]> try_alloc(std::size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// Builds the shuffle controls into shuf when the row kernel takes them; false
// when their memory cannot be had.
bool prepare_shuffles(const Plane8Kernels& k, BlendTaps& taps,
                      std::unique_ptr<std::uint8_t[]>& shuf) {
    if (!k.shuffles || taps.npair < 16) return true;
    shuf = try_alloc<std::uint8_t>(2 * static_cast<std::size_t>(taps.npair));
    if (!shuf) return false;
    taps.shuf = shuf.get();
    taps.nshuf = build_pair_shuffles(taps.x0, taps.npair, shuf.get());
    return true;
}

// The gather taps of x, with shuffle controls when the gather takes them and
// their memory can be had.
GatherTaps prepare_gather(const Plane8Kernels& k, const std::int32_t* x, int n,
                          std::unique_ptr<std::uint8_t[]>& shuf) {
    GatherTaps taps{x, n, nullptr, 0};
    if (n >= 16 && k.shuffles) {
        shuf = try_alloc<std::uint8_t>(2 * static_cast<std::size_t>(n));
        if (shuf) {
            taps.shuf = shuf.get();
            taps.nshuf = build_gather_shuffles(x, n, shuf.get());
        }
    }
    return taps;
}

// Two blended rows of n values for a TwoRowCache.
struct BlendRows {
    explicit BlendRows(int n)
        : buf(try_alloc<std::int16_t>(2 * static_cast<std::size_t>(n))),
          cache(buf.get(), buf ? buf.get() + n : nullptr) {}
    std::unique_ptr<std::int16_t[]> buf;
    TwoRowCache<std::int16_t> cache;
};

// The last chroma row: nearest samples of the source region's last chroma row,
// and its last sample from the source region's last chroma sample.
void chroma_last_row(const IMG_PARAM& s, IMG_PARAM& d, const ChromaGrid& g,
                     const std::int32_t* cols, const Plane8Kernels& k) {
    const std::uint8_t* in = chroma_row(s, g.src_last_row);
    std::uint8_t* out = chroma_row(d, g.last_row) + g.dst_col0;
    k.gather_row(in, GatherTaps{cols, g.ncols - 1, nullptr, 0}, out);
    out[g.ncols - 1] = in[g.src_last_col];
}

// Chroma column of each visited column (C0 = sx / 2).
std::unique_ptr<std::int32_t[]> chroma_columns(const IMG_PARAM& s, const ChromaGrid& g) {
    auto cols = try_alloc<std::int32_t>(g.ncols);
    if (cols) {
        std::int64_t px = 0;
        for (int k = 0; k < g.ncols; ++k, px += 2 * static_cast<std::int64_t>(g.stepx))
            cols[k] = (s.roi_x + pos_int(px)) / 2;
    }
    return cols;
}

// Index table of DIB_ResizeNear8, the region's last sample for the last entry.
void near8_table(int origin, int src, int dst, std::int32_t* t) {
    std::int64_t num = dst / 2;
    for (int c = 0; c < dst - 1; ++c, num += src) t[c] = origin + near8_index(num, src, dst);
    t[dst - 1] = origin + src - 1;
}

}  // namespace

void fail_near8_tables_for_testing(bool fail) { g_fail_near8_tables.store(fail); }

// Bottom-up planes: region row y lies at (height - 1 - roi_y - y) * pitch.
bool dib_resize_bilinear8_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k) {
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    const int n = wd - 1;  // grid columns; the last column is an edge copy
    auto x0 = try_alloc<std::int32_t>(n);
    auto w8 = try_alloc<std::int16_t>(n);
    if (!x0 || !w8) return false;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    std::int64_t px = 0;
    for (int c = 0; c < n; ++c, px += stepx) {
        x0[c] = pos_int(px);
        w8[c] = static_cast<std::int16_t>(ws >= 2 ? 8 * pos_frac(px) : 0);
    }
    BlendTaps taps{x0.get(), w8.get(), ws >= 2 ? n : 0, n, nullptr, 0};
    std::unique_ptr<std::uint8_t[]> shuf;
    if (!prepare_shuffles(k, taps, shuf)) return false;
    BlendRows rows(n);
    if (!rows.buf) return false;

    const std::uint8_t* sbase = s.data + s.roi_x;
    std::uint8_t* dbase = d.data + d.roi_x;
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = pos_int(py), fy = pos_frac(py);
        const std::uint8_t* a = sbase + bottom_up_row_offset(s, sy);
        std::uint8_t* out = dbase + bottom_up_row_offset(d, r);
        const std::int16_t* top =
            rows.cache.get(sy, [&](std::int16_t* o) { k.blend_row(a, taps, o); });
        if (fy != 0) {
            const std::int16_t* bot =
                rows.cache.get(sy + 1, [&](std::int16_t* o) { k.blend_row(a - s.pitch, taps, o); });
            k.blend_cols(top, bot, 8 * fy, n, out);
        } else {
            k.blend_cols(top, top, 0, n, out);
        }
        out[n] = a[ws - 1];
    }
    const std::uint8_t* last = sbase + bottom_up_row_offset(s, hs - 1);
    std::uint8_t* out = dbase + bottom_up_row_offset(d, hd - 1);
    k.gather_row(last, GatherTaps{x0.get(), n, nullptr, 0}, out);
    out[n] = last[ws - 1];
    return true;
}

// Top-down planes; every source column and row is worked out once, in tables.
int dib_resize_near8_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k) {
    const int wd = d.roi_width, hd = d.roi_height;
    std::unique_ptr<std::int32_t[]> cols, rows;
    if (!g_fail_near8_tables.exchange(false)) {
        cols = try_alloc<std::int32_t>(wd);
        rows = try_alloc<std::int32_t>(hd);
    }
    if (!cols || !rows) return 0;
    near8_table(s.roi_x, s.roi_width, wd, cols.get());
    near8_table(s.roi_y, s.roi_height, hd, rows.get());
    std::unique_ptr<std::uint8_t[]> shuf;
    const GatherTaps taps = prepare_gather(k, cols.get(), wd, shuf);
    const std::uint8_t* prev_out = nullptr;
    for (int r = 0; r < hd; ++r) {
        std::uint8_t* out = d.data + top_down_row_offset(d, r) + d.roi_x;
        // A repeated source row repeats the destination row just written.
        if (r > 0 && rows[r] == rows[r - 1]) {
            std::memcpy(out, prev_out, static_cast<std::size_t>(wd));
        } else {
            k.gather_row(s.data + static_cast<std::ptrdiff_t>(rows[r]) * s.pitch, taps, out);
        }
        prev_out = out;
    }
    return 1;
}

// Each source row is gathered at the pixels' own and next columns, and four
// gathered rows are averaged.
bool dib_resize_simulate_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k) {
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    auto x0 = try_alloc<std::int32_t>(wd);
    auto x1 = try_alloc<std::int32_t>(wd);
    auto rows = try_alloc<std::uint8_t>(4 * static_cast<std::size_t>(wd));
    if (!x0 || !x1 || !rows) return false;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    std::int64_t px = 0;
    for (int c = 0; c < wd; ++c, px += stepx) {
        x0[c] = pos_int(px);
        x1[c] = next_column(px, stepx, ws);
    }
    std::unique_ptr<std::uint8_t[]> shuf0, shuf1;
    const GatherTaps taps0 = prepare_gather(k, x0.get(), wd, shuf0);
    const GatherTaps taps1 = prepare_gather(k, x1.get(), wd, shuf1);

    // Gathered pairs of the upper (A) and lower (B) source rows; a lower row
    // that becomes the next upper row is kept.
    std::uint8_t* upper[2] = {rows.get(), rows.get() + wd};
    std::uint8_t* lower[2] = {rows.get() + 2 * std::size_t(wd), rows.get() + 3 * std::size_t(wd)};
    int upper_row = -1, lower_row = -1;
    const std::uint8_t* sbase = s.data + s.roi_x;
    std::uint8_t* dbase = d.data + d.roi_x;
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int ya = pos_int(py), yb = pos_int(py + stepy);
        if (ya != upper_row) {
            if (ya == lower_row) {
                std::swap(upper[0], lower[0]);
                std::swap(upper[1], lower[1]);
                std::swap(upper_row, lower_row);
            } else {
                const std::uint8_t* a = sbase + top_down_row_offset(s, ya);
                k.gather_row(a, taps0, upper[0]);
                k.gather_row(a, taps1, upper[1]);
                upper_row = ya;
            }
        }
        if (yb != lower_row) {
            const std::uint8_t* b = sbase + top_down_row_offset(s, yb);
            k.gather_row(b, taps0, lower[0]);
            k.gather_row(b, taps1, lower[1]);
            lower_row = yb;
        }
        k.mean4(upper[0], upper[1], lower[0], lower[1], wd, dbase + top_down_row_offset(d, r));
    }
    const std::uint8_t* last = sbase + top_down_row_offset(s, hs - 1);
    std::uint8_t* out = dbase + top_down_row_offset(d, hd - 1);
    k.gather_row(last, GatherTaps{x0.get(), wd - 1, nullptr, 0}, out);
    out[wd - 1] = last[ws - 1];
    return true;
}

bool dib_resize_bilinear_uv_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k) {
    const ChromaGrid g(s, d);
    auto x0 = chroma_columns(s, g);
    auto w8 = try_alloc<std::int16_t>(g.ncols);
    if (!x0 || !w8) return false;
    int npair = 0;
    std::int64_t px = 0;
    for (int c = 0; c < g.ncols; ++c, px += 2 * static_cast<std::int64_t>(g.stepx)) {
        const int sx = s.roi_x + pos_int(px);
        // C1 = (sx + 1) / 2 differs from C0 only for an odd sx.
        w8[c] = static_cast<std::int16_t>((sx & 1) ? 8 * pos_frac(px) : 0);
        if (x0[c] + 1 <= g.src_last_col) npair = c + 1;
    }
    BlendTaps taps{x0.get(), w8.get(), npair, g.ncols, nullptr, 0};
    std::unique_ptr<std::uint8_t[]> shuf;
    if (!prepare_shuffles(k, taps, shuf)) return false;
    BlendRows rows(g.ncols);
    if (!rows.buf) return false;

    std::int64_t py = 0;
    for (int r = 0; r < g.nmain; ++r, py += 2 * static_cast<std::int64_t>(g.stepy)) {
        const int sy = s.roi_y + pos_int(py), fy = pos_frac(py);
        const int ra = sy / 2, rb = (sy + 1) / 2;
        std::uint8_t* out = chroma_row(d, (d.roi_y + 2 * r) / 2) + g.dst_col0;
        const std::int16_t* top =
            rows.cache.get(ra, [&](std::int16_t* o) { k.blend_row(chroma_row(s, ra), taps, o); });
        // Row B matters only when it is another row with a weight.
        if (rb != ra && fy != 0) {
            const std::int16_t* bot = rows.cache.get(
                rb, [&](std::int16_t* o) { k.blend_row(chroma_row(s, rb), taps, o); });
            k.blend_cols(top, bot, 8 * fy, g.ncols, out);
        } else {
            k.blend_cols(top, top, 0, g.ncols, out);
        }
    }
    chroma_last_row(s, d, g, x0.get(), k);
    return true;
}

bool dib_resize_near_uv_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k) {
    const ChromaGrid g(s, d);
    auto cols = chroma_columns(s, g);
    if (!cols) return false;
    std::unique_ptr<std::uint8_t[]> shuf;
    const GatherTaps taps = prepare_gather(k, cols.get(), g.ncols, shuf);
    std::int64_t py = 0;
    for (int r = 0; r < g.nmain; ++r, py += 2 * static_cast<std::int64_t>(g.stepy)) {
        const int sy = s.roi_y + pos_int(py);
        k.gather_row(chroma_row(s, sy / 2), taps,
                     chroma_row(d, (d.roi_y + 2 * r) / 2) + g.dst_col0);
    }
    chroma_last_row(s, d, g, cols.get(), k);
    return true;
}

}  // namespace vframe_internal
