// AVX2 form of the alpha composite. Same bytes as alpha_composite_c in
// alpha_rows.cpp, which finishes its rows.
#include "row_any.h"
#include "bitmap_kernels.h"
#include "simd256.h"

namespace vframe_internal {

void alpha_composite_avx2(unsigned char* dst, const unsigned char* sample, int n) {
    using namespace VFRAME_ISA;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    // Multiplier lanes a, a, a, 255, as in the SSE2 form.
    const __m256i colour_lanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFLL);
    const __m256i alpha_255 = _mm256_set1_epi64x(0x00FF000000000000LL);
    auto blend = [&](__m256i d16, __m256i s16) {
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m256i mult = _mm256_or_si256(_mm256_and_si256(a, colour_lanes), alpha_255);
        return div255_256(_mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a)),
                                           _mm256_mullo_epi16(s16, mult)));
    };
    any_row<8>(
        n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 8) {
                const __m256i d = load256(dst + 4 * c);
                const __m256i s = load256(sample + 4 * c);
                // unpack and pack both work per 128-bit lane, so the pixel order survives.
                const __m256i lo =
                    blend(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
                const __m256i hi =
                    blend(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
                store256(dst + 4 * c, _mm256_packus_epi16(lo, hi));
            }
        },
        [&](int from, int to) { alpha_composite_c(dst + 4 * from, sample + 4 * from, to - from); });
}

}  // namespace vframe_internal
