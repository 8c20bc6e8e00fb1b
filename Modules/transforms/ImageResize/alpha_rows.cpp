// Row kernels of the alpha-compositing resize: the byte-at-a-time composite,
// its SSE2 form and the kernel table. The AVX2 form is in alpha_rows_avx2.cpp.
#include "row_any.h"
#include "bitmap_kernels.h"
#include "simd128.h"

namespace vframe_internal {

void alpha_composite_c(unsigned char* dst, const unsigned char* sample, int n) {
    for (int c = 0; c < n; ++c) {
        unsigned char* d = dst + 4 * c;
        const unsigned char* s = sample + 4 * c;
        const int a = s[3];
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<unsigned char>((d[k] * (255 - a) + s[k] * a) / 255);
        d[3] = static_cast<unsigned char>(a + (d[3] * (255 - a)) / 255);
    }
}

void alpha_composite_sse2(unsigned char* dst, const unsigned char* sample, int n) {
    using namespace VFRAME_ISA;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    // Multiplier lanes a, a, a, 255: the alpha lane adds 255 * a, so that one
    // division by 255 gives a + (d * (255 - a)) / 255 exactly.
    const __m128i colour_lanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alpha_255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto blend2 = [&](__m128i d16, __m128i s16) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m128i mult = _mm_or_si128(_mm_and_si128(a, colour_lanes), alpha_255);
        // At most 255 * 255: exact in unsigned 16-bit lanes.
        return div255_128(_mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, a)),
                                        _mm_mullo_epi16(s16, mult)));
    };
    any_row<4>(
        n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 4) {
                const __m128i d = load128(dst + 4 * c);
                const __m128i s = load128(sample + 4 * c);
                const __m128i lo = blend2(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
                const __m128i hi = blend2(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
                store128(dst + 4 * c, _mm_packus_epi16(lo, hi));
            }
        },
        [&](int from, int to) { alpha_composite_c(dst + 4 * from, sample + 4 * from, to - from); });
}

AlphaKernels alpha_kernels(CpuPath path, const IMG_PARAM& src) {
    AlphaCompositeFn composite = alpha_composite_c;
    if (path >= CpuPath::kAvx2)
        composite = alpha_composite_avx2;
    else if (path >= CpuPath::kSse2)
        composite = alpha_composite_sse2;
    return AlphaKernels{bitmap_kernels(path, src), composite};
}

}  // namespace vframe_internal
