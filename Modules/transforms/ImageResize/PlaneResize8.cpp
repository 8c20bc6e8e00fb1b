// Resize of single 8-bit planes with the library's own integer kernels:
// DIB_ResizeBiLiner8 (bottom-up, 12-bit fixed-point grid), DIB_ResizeNear8
// (top-down, rounded index tables) and DIB_ResizeBiLinerY_Simulate (top-down,
// mean of the samples at a pixel's own and next grid position).
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "ImageResize.h"
#include "fixed_grid.h"
#include "instrset_detect.h"
#include "instrset_internal.h"
#include "plane8_kernels.h"

namespace vframe_internal {

namespace {

std::atomic<bool> g_fail_near8_tables{false};

// The grid kernels work on destination regions of at least 2 x 2 and usable
// source regions.
bool grid_kernel_args_ok(const IMG_PARAM& s, const IMG_PARAM& d, bool bottom_up) {
    return d.roi_width != 1 && d.roi_height != 1 && grid_source_ok(s, bottom_up) &&
           grid_region_ok(d, bottom_up);
}

inline int pos_int(std::int64_t p) { return static_cast<int>(p >> kGridBits); }
inline int pos_frac(std::int64_t p) { return static_cast<int>(p & (kGridOne - 1)); }

// The taps from column c on, without shuffle controls.
BlendTaps blend_taps_from(const BlendTaps& t, int c) {
    return BlendTaps{t.x0 + c, t.w8 + c, t.npair > c ? t.npair - c : 0, t.n - c, nullptr, 0};
}

inline std::uint16_t load_pair(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Fast DIB_ResizeBiLiner8 on validated arguments; false when its scratch
// memory cannot be had (nothing written then).
bool bilinear8_fast(const IMG_PARAM& s, IMG_PARAM& d) {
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
    const BlendOps ops = select_blend_ops();
    std::unique_ptr<std::uint8_t[]> shuf;
    if (!prepare_shuffles(ops, taps, shuf)) return false;
    BlendedRowCache cache(ops.row, taps);
    if (!cache.ok()) return false;

    const std::uint8_t* sbase = s.data + s.roi_x;
    std::uint8_t* dbase = d.data + d.roi_x;
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = pos_int(py), fy = pos_frac(py);
        const std::uint8_t* a = sbase + bottom_up_row_offset(s, sy);
        std::uint8_t* out = dbase + bottom_up_row_offset(d, r);
        const std::int16_t* top = cache.first(sy, a);
        if (fy != 0) {
            const std::int16_t* bot = cache.second(sy + 1, a - s.pitch);
            ops.cols(top, bot, 8 * fy, n, out);
        } else {
            ops.cols(top, top, 0, n, out);
        }
        out[n] = a[ws - 1];
    }
    const std::uint8_t* last = sbase + bottom_up_row_offset(s, hs - 1);
    std::uint8_t* out = dbase + bottom_up_row_offset(d, hd - 1);
    gather_row(last, x0.get(), n, out);
    out[n] = last[ws - 1];
    return true;
}

// Index of DIB_ResizeNear8: round(c * src / dst), halves up, from a numerator
// dst / 2 + c * src. Rounding up can reach src itself for upscales of 4 and
// more, one past the region, so entries are held to the region's last sample.
inline int near8_index(std::int64_t num, int src, int dst) {
    return static_cast<int>(std::min<std::int64_t>(num / dst, src - 1));
}

// Index table of DIB_ResizeNear8, the region's last sample for the last entry.
void near8_table(int origin, int src, int dst, std::int32_t* t) {
    std::int64_t num = dst / 2;
    for (int c = 0; c < dst - 1; ++c, num += src) t[c] = origin + near8_index(num, src, dst);
    t[dst - 1] = origin + src - 1;
}

bool near8_args_ok(const IMG_PARAM& s, const IMG_PARAM& d) {
    return grid_source_ok(s, false) && grid_region_ok(d, false);
}

bool simulate_args_ok(const IMG_PARAM& s, const IMG_PARAM& d) {
    return grid_kernel_args_ok(s, d, false);
}

// Column of the next grid position, held to the region's last column.
inline int next_column(std::int64_t px, int step, int extent) {
    return std::min(pos_int(px + step), extent - 1);
}

// (a + b + c + d) / 4 of four byte rows, truncated.
void mean4_c(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
             const std::uint8_t* d, int n, std::uint8_t* out) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i]) >> 2);
}

void mean4_sse2(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                const std::uint8_t* d, int n, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i va = load(a + i), vb = load(b + i), vc = load(c + i), vd = load(d + i);
        const __m128i lo = _mm_add_epi16(
            _mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
            _mm_add_epi16(_mm_unpacklo_epi8(vc, zero), _mm_unpacklo_epi8(vd, zero)));
        const __m128i hi = _mm_add_epi16(
            _mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero)),
            _mm_add_epi16(_mm_unpackhi_epi8(vc, zero), _mm_unpackhi_epi8(vd, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
    }
    mean4_c(a + i, b + i, c + i, d + i, n - i, out + i);
}

// Fast DIB_ResizeBiLinerY_Simulate on validated arguments: each source row is
// gathered at the pixels' own and next columns, and four gathered rows are
// averaged. False when its scratch memory cannot be had (nothing written).
bool simulate_fast(const IMG_PARAM& s, IMG_PARAM& d) {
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
    const GatherTaps taps0 = prepare_gather(x0.get(), wd, shuf0);
    const GatherTaps taps1 = prepare_gather(x1.get(), wd, shuf1);
    const auto mean4 = instrset_detect() >= 2 ? mean4_sse2 : mean4_c;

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
                run_gather(a, taps0, upper[0]);
                run_gather(a, taps1, upper[1]);
                upper_row = ya;
            }
        }
        if (yb != lower_row) {
            const std::uint8_t* b = sbase + top_down_row_offset(s, yb);
            run_gather(b, taps0, lower[0]);
            run_gather(b, taps1, lower[1]);
            lower_row = yb;
        }
        mean4(upper[0], upper[1], lower[0], lower[1], wd, dbase + top_down_row_offset(d, r));
    }
    const std::uint8_t* last = sbase + top_down_row_offset(s, hs - 1);
    std::uint8_t* out = dbase + top_down_row_offset(d, hd - 1);
    gather_row(last, x0.get(), wd - 1, out);
    out[wd - 1] = last[ws - 1];
    return true;
}

}  // namespace

void fail_near8_tables_for_testing(bool fail) { g_fail_near8_tables.store(fail); }

void gather_row(const std::uint8_t* src, const std::int32_t* x, int n, std::uint8_t* dst) {
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        const std::uint8_t v0 = src[x[c]], v1 = src[x[c + 1]];
        const std::uint8_t v2 = src[x[c + 2]], v3 = src[x[c + 3]];
        dst[c] = v0;
        dst[c + 1] = v1;
        dst[c + 2] = v2;
        dst[c + 3] = v3;
    }
    for (; c < n; ++c) dst[c] = src[x[c]];
}

int build_gather_shuffles(const std::int32_t* x, int n, std::uint8_t* shuf) {
    if (n <= 0) return 0;
    const std::int32_t readable_end = x[n - 1] + 1;  // one past the last byte read
    int c = 0;
    for (; c + 16 <= n; c += 16) {
        const std::int32_t base0 = x[c], base1 = x[c + 8];
        if (x[c + 7] - base0 > 15 || x[c + 15] - base1 > 15 || base1 + 16 > readable_end) break;
        std::uint8_t* ctl = shuf + 2 * c;
        for (int k = 0; k < 8; ++k) {
            ctl[k] = static_cast<std::uint8_t>(x[c + k] - base0);
            ctl[16 + k] = static_cast<std::uint8_t>(x[c + 8 + k] - base1);
            ctl[8 + k] = ctl[24 + k] = 0x80;  // unused bytes become 0
        }
    }
    return c;
}

GatherTaps prepare_gather(const std::int32_t* x, int n, std::unique_ptr<std::uint8_t[]>& shuf) {
    GatherTaps taps{x, n, nullptr, 0};
    if (n >= 16 && instrset_detect() >= 2 && cpu_has_avx2()) {
        shuf = try_alloc<std::uint8_t>(2 * static_cast<std::size_t>(n));
        if (shuf) {
            taps.shuf = shuf.get();
            taps.nshuf = build_gather_shuffles(x, n, shuf.get());
        }
    }
    return taps;
}

void blend_row_c(const std::uint8_t* row, const BlendTaps& t, std::int16_t* out) {
    for (int c = 0; c < t.n; ++c) {
        const int a = row[t.x0[c]];
        const int f = t.w8[c] >> 3;
        if (c < t.npair && f != 0) {
            const int b = row[t.x0[c] + 1];
            out[c] = static_cast<std::int16_t>((a * (kGridOne - f) + b * f) >> kGridBits);
        } else {
            out[c] = static_cast<std::int16_t>(a);
        }
    }
}

void blend_cols_c(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                  std::uint8_t* dst) {
    const int f = fy8 >> 3;
    for (int c = 0; c < n; ++c)
        dst[c] = static_cast<std::uint8_t>((top[c] * (kGridOne - f) + bot[c] * f) >> kGridBits);
}

// a + floor((b - a) * f / 4096) is a + mulhi(2 * (b - a), 8 * f): the product
// 16 * (b - a) * f fits 32 bits and the high half of it floors.
void blend_row_sse2(const std::uint8_t* row, const BlendTaps& t, std::int16_t* out) {
    const __m128i lo = _mm_set1_epi16(0xff);
    const std::int32_t* x0 = t.x0;
    int c = 0;
    for (; c + 8 <= t.npair; c += 8) {
        __m128i p = _mm_cvtsi32_si128(load_pair(row + x0[c]));
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 1]), 1);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 2]), 2);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 3]), 3);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 4]), 4);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 5]), 5);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 6]), 6);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 7]), 7);
        const __m128i a = _mm_and_si128(p, lo);
        const __m128i b = _mm_srli_epi16(p, 8);
        const __m128i d2 = _mm_slli_epi16(_mm_sub_epi16(b, a), 1);
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.w8 + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
                         _mm_add_epi16(a, _mm_mulhi_epi16(d2, w)));
    }
    blend_row_c(row, blend_taps_from(t, c), out + c);
}

void blend_cols_sse2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst) {
    int c = 0;
    if (fy8 == 0) {
        for (; c + 16 <= n; c += 16) {
            const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c));
            const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm_packus_epi16(t0, t1));
        }
    } else {
        const __m128i w = _mm_set1_epi16(static_cast<short>(fy8));
        for (; c + 16 <= n; c += 16) {
            const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c));
            const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c + 8));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + c));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bot + c + 8));
            const __m128i v0 =
                _mm_add_epi16(t0, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b0, t0), 1), w));
            const __m128i v1 =
                _mm_add_epi16(t1, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b1, t1), 1), w));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm_packus_epi16(v0, v1));
        }
    }
    blend_cols_c(top + c, bot + c, fy8, n - c, dst + c);
}

BlendOps select_blend_ops() {
    if (instrset_detect() >= 2) {
        if (cpu_has_avx2()) return {blend_row_avx2, blend_cols_avx2, true};
        return {blend_row_sse2, blend_cols_sse2, false};
    }
    return {blend_row_c, blend_cols_c, false};
}

int build_pair_shuffles(const std::int32_t* x0, int npair, std::uint8_t* shuf) {
    if (npair <= 0) return 0;
    const std::int32_t readable_end = x0[npair - 1] + 2;  // one past the last readable byte
    int c = 0;
    for (; c + 16 <= npair; c += 16) {
        const std::int32_t base0 = x0[c], base1 = x0[c + 8];
        if (x0[c + 7] + 1 - base0 > 15 || x0[c + 15] + 1 - base1 > 15 || base1 + 16 > readable_end)
            break;
        for (int k = 0; k < 16; ++k) {
            const std::int32_t off = x0[c + k] - (k < 8 ? base0 : base1);
            shuf[2 * (c + k)] = static_cast<std::uint8_t>(off);
            shuf[2 * (c + k) + 1] = static_cast<std::uint8_t>(off + 1);
        }
    }
    return c;
}

int ref_ResizeBiLiner8(IMG_PARAM const& s, IMG_PARAM& d) {
    if (!grid_kernel_args_ok(s, d, true)) return 0;
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    auto src_px = [&](int x, int y) -> int {
        return s.data[bottom_up_row_offset(s, y) + s.roi_x + x];
    };
    auto dst_px = [&](int x, int y) -> std::uint8_t& {
        return d.data[bottom_up_row_offset(d, y) + d.roi_x + x];
    };
    // A neighbour of weight 0 is not read: it may lie outside the region.
    auto blend_h = [&](int x, int fx, int y) {
        if (fx == 0) return src_px(x, y);
        return (src_px(x, y) * (kGridOne - fx) + src_px(x + 1, y) * fx) / kGridOne;
    };
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = pos_int(py), fy = pos_frac(py);
        std::int64_t px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) {
            const int sx = pos_int(px), fx = pos_frac(px);
            const int top = blend_h(sx, fx, sy);
            int value = top;
            if (fy != 0) {
                const int bottom = blend_h(sx, fx, sy + 1);
                value = (top * (kGridOne - fy) + bottom * fy) / kGridOne;
            }
            dst_px(c, r) = static_cast<std::uint8_t>(value);
        }
        dst_px(wd - 1, r) = static_cast<std::uint8_t>(src_px(ws - 1, sy));
    }
    std::int64_t px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx)
        dst_px(c, hd - 1) = static_cast<std::uint8_t>(src_px(pos_int(px), hs - 1));
    dst_px(wd - 1, hd - 1) = static_cast<std::uint8_t>(src_px(ws - 1, hs - 1));
    return 1;
}

int ref_ResizeNear8(IMG_PARAM const& s, IMG_PARAM& d) {
    if (!near8_args_ok(s, d)) return 0;
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    auto pick = [](int origin, int src, int dst, int i) {
        if (i == dst - 1) return origin + src - 1;
        return origin + near8_index(dst / 2 + static_cast<std::int64_t>(i) * src, src, dst);
    };
    for (int r = 0; r < hd; ++r) {
        const int sy = pick(s.roi_y, hs, hd, r);
        for (int c = 0; c < wd; ++c) {
            const int sx = pick(s.roi_x, ws, wd, c);
            d.data[top_down_row_offset(d, r) + d.roi_x + c] =
                s.data[static_cast<std::ptrdiff_t>(sy) * s.pitch + sx];
        }
    }
    return 1;
}

int ref_ResizeBiLinerY_Simulate(IMG_PARAM const& s, IMG_PARAM& d) {
    if (!simulate_args_ok(s, d)) return 0;
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    auto src_px = [&](int x, int y) -> int {
        return s.data[top_down_row_offset(s, y) + s.roi_x + x];
    };
    auto dst_px = [&](int x, int y) -> std::uint8_t& {
        return d.data[top_down_row_offset(d, y) + d.roi_x + x];
    };
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int ya = pos_int(py), yb = pos_int(py + stepy);
        std::int64_t px = 0;
        for (int c = 0; c < wd; ++c, px += stepx) {
            const int x0 = pos_int(px), x1 = next_column(px, stepx, ws);
            const int sum = src_px(x0, ya) + src_px(x1, ya) + src_px(x0, yb) + src_px(x1, yb);
            dst_px(c, r) = static_cast<std::uint8_t>(sum / 4);
        }
    }
    std::int64_t px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx)
        dst_px(c, hd - 1) = static_cast<std::uint8_t>(src_px(pos_int(px), hs - 1));
    dst_px(wd - 1, hd - 1) = static_cast<std::uint8_t>(src_px(ws - 1, hs - 1));
    return 1;
}

}  // namespace vframe_internal

using namespace vframe_internal;

int ImageResize8(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp) {
    switch (static_cast<int>(interp)) {
    case INTERPOLATION_DEFAULT:
    case INTERPOLATION_BILINEAR:
        return DIB_ResizeBiLiner8(src, dst);
    case INTERPOLATION_NEAREST:
        return DIB_ResizeNear8(src, dst);
    default:
        return 0;
    }
}

// Bottom-up planes: region row y lies at (height - 1 - roi_y - y) * pitch.
int DIB_ResizeBiLiner8(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!grid_kernel_args_ok(src, dst, true)) return 0;
    // Without scratch memory the straightforward kernel writes the same bytes.
    if (!bilinear8_fast(src, dst)) return ref_ResizeBiLiner8(src, dst);
    return 1;
}

// Top-down planes; every source column and row is worked out once, in tables.
// Result 0, nothing written, when the tables cannot be had.
int DIB_ResizeNear8(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!near8_args_ok(src, dst)) return 0;
    const int wd = dst.roi_width, hd = dst.roi_height;
    std::unique_ptr<std::int32_t[]> cols, rows;
    if (!g_fail_near8_tables.exchange(false)) {
        cols = try_alloc<std::int32_t>(wd);
        rows = try_alloc<std::int32_t>(hd);
    }
    if (!cols || !rows) return 0;
    near8_table(src.roi_x, src.roi_width, wd, cols.get());
    near8_table(src.roi_y, src.roi_height, hd, rows.get());
    std::unique_ptr<std::uint8_t[]> shuf;
    const GatherTaps taps = prepare_gather(cols.get(), wd, shuf);
    const std::uint8_t* prev_out = nullptr;
    for (int r = 0; r < hd; ++r) {
        std::uint8_t* out = dst.data + top_down_row_offset(dst, r) + dst.roi_x;
        // A repeated source row repeats the destination row just written.
        if (r > 0 && rows[r] == rows[r - 1]) {
            std::memcpy(out, prev_out, static_cast<std::size_t>(wd));
        } else {
            run_gather(src.data + static_cast<std::ptrdiff_t>(rows[r]) * src.pitch, taps, out);
        }
        prev_out = out;
    }
    return 1;
}

// Top-down planes; each pixel is the mean of the samples at its own and at the
// next grid position in both directions.
int DIB_ResizeBiLinerY_Simulate(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!simulate_args_ok(src, dst)) return 0;
    // Without scratch memory the straightforward kernel writes the same bytes.
    if (!simulate_fast(src, dst)) return ref_ResizeBiLinerY_Simulate(src, dst);
    return 1;
}
