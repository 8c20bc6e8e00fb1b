// AVX2 form of the mask's vertical pass and application. Same bytes as
// mask_vrow_apply_c in mask_rows.cpp, which finishes its rows.
#include "row_any.h"
#include "bitmap_kernels.h"
#include "simd128.h"
#include "simd256.h"

namespace vframe_internal {

// Eight pixels at a time: the mask values are blended in 16-bit lanes and
// widened to one per pixel.
void mask_vrow_apply_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                          unsigned char* dst) {
    using namespace VFRAME_ISA;
    const __m128i wv = _mm_set1_epi16(static_cast<short>(8 * fy));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    const __m128i colour4 = _mm_set1_epi32(0x00FFFFFF);
    // Eight pixels per step, then four with the same operations on 128 bits.
    any_row<4>(
        n,
        [&](int whole) {
            int c = 0;
            for (; c + 8 <= whole; c += 8) {
                const __m256i m =
                    _mm256_cvtepu16_epi32(blend12_128(load128(top + c), load128(bottom + c), wv));
                const __m256i px = load256(dst + 4 * c);
                // alpha * m fits 16 bits; the upper 16-bit lane of each pixel stays 0.
                const __m256i scaled = div255_256(_mm256_mullo_epi16(_mm256_srli_epi32(px, 24), m));
                __m256i out =
                    _mm256_or_si256(_mm256_and_si256(px, colour), _mm256_slli_epi32(scaled, 24));
                out = _mm256_andnot_si256(_mm256_cmpeq_epi32(m, zero),
                                          out);  // m = 0 clears the pixel
                store256(dst + 4 * c, out);
            }
            if (c < whole) {
                const __m128i m =
                    _mm_cvtepu16_epi32(blend12_128(load64(top + c), load64(bottom + c), wv));
                const __m128i px = load128(dst + 4 * c);
                const __m128i scaled = div255_128(_mm_mullo_epi16(_mm_srli_epi32(px, 24), m));
                __m128i out = _mm_or_si128(_mm_and_si128(px, colour4), _mm_slli_epi32(scaled, 24));
                out = _mm_andnot_si128(_mm_cmpeq_epi32(m, _mm_setzero_si128()), out);
                store128(dst + 4 * c, out);
            }
        },
        [&](int from, int to) {
            mask_vrow_apply_c(top + from, bottom + from, fy, to - from, dst + 4 * from);
        });
}

}  // namespace vframe_internal
