// 16-byte vector helpers of the imaging stand-in's SIMD units: unaligned
// loads and stores, byte reversal and one round of the transpose network.
// Compiled into each unit inside its instruction-set namespace, with internal
// linkage.
#ifndef ZT_SIMD128_H
#define ZT_SIMD128_H

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include "zt_isa.h"

namespace zt_internal {
namespace ZT_ISA {

static inline __m128i load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
static inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The 16 bytes of v in reverse order: one byte shuffle with SSSE3, else the
// 16-bit lanes reversed and then the two bytes of each lane swapped.
static inline __m128i reverse16(__m128i v) {
#if defined(__SSSE3__)
    return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
#else
    v = _mm_shufflelo_epi16(v, 0x1B);
    v = _mm_shufflehi_epi16(v, 0x1B);
    v = _mm_shuffle_epi32(v, 0x4E);
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
#endif
}

// One round of the transpose network: register k with register k + 8.
static inline void interleave(const __m128i in[16], __m128i out[16]) {
    for (int k = 0; k < 8; ++k) {
        out[2 * k] = _mm_unpacklo_epi8(in[k], in[k + 8]);
        out[2 * k + 1] = _mm_unpackhi_epi8(in[k], in[k + 8]);
    }
}

}  // namespace ZT_ISA
}  // namespace zt_internal

#endif  // ZT_SIMD128_H
