// A bottom-up mask region stretched over the region of a 32-bit bottom-up
// bitmap on the 12-bit grid, applied to the bitmap's alpha. A mask value m of 0
// clears the pixel to (0, 0, 0, 0); otherwise the bilinear kernel scales alpha
// to alpha * m / 255 and the nearest kernel sets it to m. Colour bytes change
// only when a pixel is cleared.
//
// The bilinear kernel reads mask samples of B = bit_count / 8 bytes for a
// bit_count of 16, 24 or 32 and takes byte B - 1 of each as its value; any other
// bit_count means 8-bit samples. The nearest kernel always reads 8-bit samples.
#include <emmintrin.h>

#include <cstring>
#include <vector>

#include "DIBResize_internal.h"
#include "ImageResize.h"
#include "bitmap_rows.h"
#include "fixed_grid.h"

namespace vframe_internal {

namespace {

// Bytes per mask sample for the bilinear kernel.
inline int mask_sample_bytes(const IMG_PARAM& mask) {
    switch (mask.bit_count) {
        case 16:
        case 24:
        case 32:
            return mask.bit_count / 8;
        default:
            return 1;
    }
}

// Mask row y of the region, pointing at the value byte of sample 0.
inline const unsigned char* mask_row(const IMG_PARAM& m, int y, int bytes) {
    return m.data + bottom_up_row_offset(m, y) + bytes * static_cast<std::ptrdiff_t>(m.roi_x) +
           (bytes - 1);
}

inline void apply_scaled(unsigned char* d, int m) {
    if (m == 0)
        std::memset(d, 0, 4);
    else
        d[3] = static_cast<unsigned char>((d[3] * m) / 255);
}

inline void apply_replaced(unsigned char* d, int m) {
    if (m == 0)
        std::memset(d, 0, 4);
    else
        d[3] = static_cast<unsigned char>(m);
}

// The frame both kernels share: interior values from value(a, b, c, fy) with a
// and b the mask rows sy and sy + 1, the last column and last row from the
// region's samples, each applied by apply(pixel, m).
template <class Value, class Apply>
void stretch_mask_frame(const IMG_PARAM& mask, IMG_PARAM& dst, int bytes, Value value,
                        Apply apply) {
    const int ws = mask.roi_width, hs = mask.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = grid_int(py), fy = grid_frac(py);
        const unsigned char* a = mask_row(mask, sy, bytes);
        const unsigned char* b = mask_row(mask, sy + 1 < hs ? sy + 1 : sy, bytes);
        unsigned char* d = bitmap_row(dst, r);
        int px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) {
            const int sx = grid_int(px), fx = grid_frac(px);
            const int sx1 = sx + 1 < ws ? sx + 1 : sx;
            apply(d + 4 * c, value(a, b, bytes * sx, bytes * sx1, fx, fy));
        }
        apply(d + 4 * (wd - 1), a[bytes * (ws - 1)]);
    }
    const unsigned char* l = mask_row(mask, hs - 1, bytes);
    unsigned char* d = bitmap_row(dst, hd - 1);
    int px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx) apply(d + 4 * c, l[bytes * grid_int(px)]);
    apply(d + 4 * (wd - 1), l[bytes * (ws - 1)]);
}

void stretch_mask_near_frame(const IMG_PARAM& mask, IMG_PARAM& dst) {
    stretch_mask_frame(
        mask, dst, 1,
        [](const unsigned char* a, const unsigned char*, int o0, int, int, int) { return int(a[o0]); },
        apply_replaced);
}

// Vertical blend and application of n mask values: m = top + floor((bottom - top)
// * fy / 4096), then the scaled rule on dst pixel c.
void mask_vrow_apply_scalar(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                            unsigned char* dst) {
    for (int c = 0; c < n; ++c) apply_scaled(dst + 4 * c, grid_blend(top[c], bottom[c], fy));
}

void mask_vrow_apply_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                          unsigned char* dst) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wv = _mm_set1_epi16(static_cast<short>(8 * fy));
    const __m128i recip = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i alpha_lanes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + c));
        __m128i d = _mm_sub_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + c)), t);
        d = _mm_add_epi16(d, d);
        const __m128i m = _mm_add_epi16(t, _mm_mulhi_epi16(d, wv));  // 4 values, 16-bit
        // m into the alpha byte's 16-bit lane of each pixel: lanes 3 and 7 per half.
        const __m128i m32 = _mm_unpacklo_epi16(m, m);            // m0 m0 m1 m1 m2 m2 m3 m3
        const __m128i mlo = _mm_unpacklo_epi32(m32, m32);        // m0 x4, m1 x4
        const __m128i mhi = _mm_unpackhi_epi32(m32, m32);        // m2 x4, m3 x4
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * c));
        const __m128i plo = _mm_unpacklo_epi8(px, zero);
        const __m128i phi = _mm_unpackhi_epi8(px, zero);
        const __m128i alo = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(plo, mlo), recip), 7);
        const __m128i ahi = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(phi, mhi), recip), 7);
        const __m128i scaled = _mm_packus_epi16(alo, ahi);
        __m128i out = _mm_or_si128(_mm_andnot_si128(alpha_lanes, px),
                                   _mm_and_si128(alpha_lanes, scaled));
        // Clear whole pixels whose mask value is 0.
        const __m128i cleared =
            _mm_packs_epi16(_mm_cmpeq_epi16(mlo, zero), _mm_cmpeq_epi16(mhi, zero));
        out = _mm_andnot_si128(cleared, out);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * c), out);
    }
    mask_vrow_apply_scalar(top + c, bottom + c, fy, n - c, dst + 4 * c);
}

// Horizontal pass of an 8-bit mask row, eight columns at a time: both
// neighbours come in one 16-bit load at a + off[c] (so s + 1 must lie in the
// region: at least two columns). w holds 8f per column.
void mask_hrow_sse2(const unsigned char* a, const std::int32_t* off, const std::int32_t* off1,
                    const std::uint16_t* fx, const std::uint16_t* w, int n, std::uint16_t* out) {
    const __m128i low = _mm_set1_epi16(0x00FF);
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        __m128i v = _mm_setzero_si128();
        auto pair = [&](int i) {
            std::uint16_t two;
            std::memcpy(&two, a + off[c + i], 2);
            return static_cast<int>(two);
        };
        v = _mm_insert_epi16(v, pair(0), 0);
        v = _mm_insert_epi16(v, pair(1), 1);
        v = _mm_insert_epi16(v, pair(2), 2);
        v = _mm_insert_epi16(v, pair(3), 3);
        v = _mm_insert_epi16(v, pair(4), 4);
        v = _mm_insert_epi16(v, pair(5), 5);
        v = _mm_insert_epi16(v, pair(6), 6);
        v = _mm_insert_epi16(v, pair(7), 7);
        const __m128i p0 = _mm_and_si128(v, low);
        __m128i d = _mm_sub_epi16(_mm_srli_epi16(v, 8), p0);
        d = _mm_add_epi16(d, d);
        const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_add_epi16(p0, _mm_mulhi_epi16(d, wv)));
    }
    for (; c < n; ++c) out[c] = static_cast<std::uint16_t>(grid_blend(a[off[c]], a[off1[c]], fx[c]));
}

}  // namespace

int stretch_mask_bilinear_reference(const IMG_PARAM& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_frame(
        mask, dst, mask_sample_bytes(mask),
        [](const unsigned char* a, const unsigned char* b, int o0, int o1, int fx, int fy) {
            const int top = grid_blend(a[o0], a[o1], fx);
            const int bottom = grid_blend(b[o0], b[o1], fx);
            return grid_blend(top, bottom, fy);
        },
        apply_scaled);
    return 1;
}

int stretch_mask_near_reference(const IMG_PARAM& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_near_frame(mask, dst);
    return 1;
}

// Column tables once per call, each mask row filtered horizontally once and
// kept while the destination rows still need it.
void stretch_mask_bilinear_path(const IMG_PARAM& mask, IMG_PARAM& dst, int path) {
    const int bytes = mask_sample_bytes(mask);
    const int ws = mask.roi_width, hs = mask.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int cols = wd - 1;
    const std::vector<GridTap> taps = grid_taps(ws, wd);
    std::vector<std::int32_t> off0(cols), off1(cols);
    std::vector<std::uint16_t> fx(cols), w(cols);
    for (int c = 0; c < cols; ++c) {
        off0[c] = bytes * taps[c].s;
        off1[c] = bytes * taps[c].s1;
        fx[c] = static_cast<std::uint16_t>(taps[c].f);
        w[c] = static_cast<std::uint16_t>(8 * taps[c].f);
    }
    const bool simd_columns = path != kBitmapPathScalar && bytes == 1 && ws >= 2;
    std::vector<std::uint16_t> rows[2] = {std::vector<std::uint16_t>(cols),
                                          std::vector<std::uint16_t>(cols)};
    int row_of[2] = {-1, -1};
    int next_slot = 0;
    auto filtered = [&](int sy) -> const std::uint16_t* {
        for (int i = 0; i < 2; ++i)
            if (row_of[i] == sy) {
                next_slot = 1 - i;
                return rows[i].data();
            }
        const int slot = next_slot;
        next_slot = 1 - slot;
        row_of[slot] = sy;
        std::uint16_t* out = rows[slot].data();
        const unsigned char* a = mask_row(mask, sy, bytes);
        if (simd_columns) {
            mask_hrow_sse2(a, off0.data(), off1.data(), fx.data(), w.data(), cols, out);
        } else {
            for (int c = 0; c < cols; ++c)
                out[c] = static_cast<std::uint16_t>(grid_blend(a[off0[c]], a[off1[c]], fx[c]));
        }
        return out;
    };
    const int stepy = grid_step(hs, hd);
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = grid_int(py), fy = grid_frac(py);
        const std::uint16_t* top = filtered(sy);
        const std::uint16_t* bottom = fy ? filtered(sy + 1) : top;
        unsigned char* d = bitmap_row(dst, r);
        if (path != kBitmapPathScalar) {
            const int done = path == kBitmapPathAvx2 ? mask_vrow_apply_avx2(top, bottom, fy, cols, d) : 0;
            mask_vrow_apply_sse2(top + done, bottom + done, fy, cols - done, d + 4 * done);
        }
        else
            mask_vrow_apply_scalar(top, bottom, fy, cols, d);
        apply_scaled(d + 4 * cols, mask_row(mask, sy, bytes)[bytes * (ws - 1)]);
    }
    const unsigned char* l = mask_row(mask, hs - 1, bytes);
    unsigned char* d = bitmap_row(dst, hd - 1);
    for (int c = 0; c < cols; ++c) apply_scaled(d + 4 * c, l[off0[c]]);
    apply_scaled(d + 4 * cols, l[bytes * (ws - 1)]);
}

}  // namespace vframe_internal

using namespace vframe_internal;

int StretchMaskResizeBiLiner(IMG_PARAM const& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_bilinear_path(mask, dst, bitmap_path_for_cpu());
    return 1;
}

int StretchMaskResizeNear(IMG_PARAM const& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_near_frame(mask, dst);
    return 1;
}

int ImageStretchMask(IMG_PARAM const& mask, IMG_PARAM& dst) {
    return StretchMaskResizeBiLiner(mask, dst);
}
