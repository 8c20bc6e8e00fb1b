// Row kernels of the bilinear stretch mask: the byte-at-a-time forms, their
// SSE2 forms and the kernel table. The AVX2 form is in mask_rows_avx2.cpp.
#include <cstring>

#include "row_any.h"
#include "bitmap_kernels.h"
#include "fixed_grid.h"
#include "simd128.h"

namespace vframe_internal {

// Scales the alpha of destination pixels by a bilinearly resized mask, again in two passes. The
// horizontal pass turns a mask row into one 16-bit value per column; the vertical pass blends two
// such rows and applies the result straight to the 4-byte pixels in dst. Since dst is both read
// and written, a pixel must go through the vertical pass once only. mask_kernels chooses the two
// passes separately, because just the horizontal one depends on the layout of the mask.
void mask_hrow_c(const unsigned char* row, const MaskColumns& cols, std::uint16_t* out) {
    const std::int32_t* off = cols.off;
    const std::int32_t* off1 = cols.off1;
    const std::uint16_t* w = cols.w;
    for (int c = 0, n = cols.n; c < n; ++c)
        out[c] = static_cast<std::uint16_t>(grid_blend(row[off[c]], row[off1[c]], w[c] >> 3));
}

void mask_vrow_apply_c(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                       unsigned char* dst) {
    for (int c = 0; c < n; ++c) {
        unsigned char* d = dst + 4 * c;
        const int m = grid_blend(top[c], bottom[c], fy);
        // A mask value of 0 clears the colour bytes too, while any other value changes alpha
        // alone. Alpha 200 under mask 128 becomes 25600 / 255 = 100, and mask 255 leaves it as it
        // was.
        if (m == 0)
            std::memset(d, 0, 4);
        else
            d[3] = static_cast<unsigned char>((d[3] * m) / 255);
    }
}

// Eight columns at a time: both neighbours come in one 16-bit load.
void mask_hrow_sse2(const unsigned char* row, const MaskColumns& cols, std::uint16_t* out) {
    using namespace VFRAME_ISA;
    const __m128i low = _mm_set1_epi16(0x00FF);
    const std::int32_t* off = cols.off;
    const std::uint16_t* w = cols.w;
    // Reads a sample and the byte after it: the left neighbour ends up in the low byte, the right
    // one in the high byte. This holds only for one-byte samples in rows of at least two.
    auto pair = [&](int c) {
        std::uint16_t two;
        std::memcpy(&two, row + off[c], 2);
        return static_cast<int>(two);
    };
    any_row<8>(
        cols.n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 8) {
                __m128i v = _mm_setzero_si128();
                // The lane index of _mm_insert_epi16 must be a compile-time constant, hence one
                // line per lane.
                v = _mm_insert_epi16(v, pair(c), 0);
                v = _mm_insert_epi16(v, pair(c + 1), 1);
                v = _mm_insert_epi16(v, pair(c + 2), 2);
                v = _mm_insert_epi16(v, pair(c + 3), 3);
                v = _mm_insert_epi16(v, pair(c + 4), 4);
                v = _mm_insert_epi16(v, pair(c + 5), 5);
                v = _mm_insert_epi16(v, pair(c + 6), 6);
                v = _mm_insert_epi16(v, pair(c + 7), 7);
                store128(out + c,
                         blend12_128(_mm_and_si128(v, low), _mm_srli_epi16(v, 8), load128(w + c)));
            }
        },
        [&](int from, int) {
            mask_hrow_c(
                row, MaskColumns{cols.off + from, cols.off1 + from, cols.w + from, cols.n - from},
                out + from);
        });
}

void mask_vrow_apply_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                          unsigned char* dst) {
    using namespace VFRAME_ISA;
    const __m128i zero = _mm_setzero_si128();
    const __m128i wv = _mm_set1_epi16(static_cast<short>(8 * fy));
    const __m128i alpha_lanes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    any_row<4>(
        n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 4) {
                // Only the low four lanes carry mask values; the unpacks below read no others.
                const __m128i m = blend12_128(load64(top + c), load64(bottom + c), wv);  // 4 values
                // m into the alpha byte's 16-bit lane of each pixel: lanes 3 and 7 per half.
                const __m128i m32 = _mm_unpacklo_epi16(m, m);      // m0 m0 m1 m1 m2 m2 m3 m3
                const __m128i mlo = _mm_unpacklo_epi32(m32, m32);  // m0 x4, m1 x4
                const __m128i mhi = _mm_unpackhi_epi32(m32, m32);  // m2 x4, m3 x4
                const __m128i px = load128(dst + 4 * c);
                // The product is at most 255 * 255 = 65025, so the low 16 bits hold all of it,
                // provided the lane is read as unsigned. Colour lanes are multiplied as well, but
                // their results are dropped in the merge.
                const __m128i alo = div255_128(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), mlo));
                const __m128i ahi = div255_128(_mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), mhi));
                const __m128i scaled = _mm_packus_epi16(alo, ahi);
                // Colour bytes come from the original pixel, only the alpha byte from the scaled
                // one.
                __m128i out = _mm_or_si128(_mm_andnot_si128(alpha_lanes, px),
                                           _mm_and_si128(alpha_lanes, scaled));
                // Clear whole pixels whose mask value is 0.
                const __m128i cleared =
                    _mm_packs_epi16(_mm_cmpeq_epi16(mlo, zero), _mm_cmpeq_epi16(mhi, zero));
                // The comparison sets all four lanes of a pixel to -1, and the signed pack keeps
                // that as 0xFF per byte; an unsigned pack would turn it into 0. Clearing follows
                // the merge because the merged pixel still holds its old colours.
                store128(dst + 4 * c, _mm_andnot_si128(cleared, out));
            }
        },
        [&](int from, int to) {
            // The remainder must start just after the vector columns, as an overlap would scale
            // alpha twice.
            mask_vrow_apply_c(top + from, bottom + from, fy, to - from, dst + 4 * from);
        });
}

MaskKernels mask_kernels(CpuPath path, const IMG_PARAM& mask) {
    // With 16, 24 or 32 bits per sample the value bytes lie 2, 3 or 4 bytes apart, so one 2-byte
    // load cannot fetch both neighbours; in a one-sample row it would read beyond the sample.
    const bool vector_columns = mask_sample_bytes(mask) == 1 && mask.roi_width >= 2;
    MaskKernels k{mask_hrow_c, mask_vrow_apply_c};
    if (path >= CpuPath::kSse2) {
        // The AVX2 path also uses the SSE2 horizontal pass; only the vertical pass has a wider
        // form.
        k.hrow = vector_columns ? mask_hrow_sse2 : mask_hrow_c;
        k.vrow_apply = path >= CpuPath::kAvx2 ? mask_vrow_apply_avx2 : mask_vrow_apply_sse2;
    }
    return k;
}

}  // namespace vframe_internal
