// 128-bit helpers of the resize row kernels. Every unit that includes this
// header gets its own copy, with internal linkage and inside the namespace of
// its instruction set: a unit built with -mavx2 never defines a symbol that
// baseline code could link to.
#ifndef VFRAME_IMAGERESIZE_SIMD128_H
#define VFRAME_IMAGERESIZE_SIMD128_H

#include <emmintrin.h>

#include "simd_bytes128.h"

namespace vframe_internal {
namespace VFRAME_ISA {

// load128 and store128 come from simd_bytes128.h.
static inline __m128i load64(const void* p) {
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}

// The 12-bit blend of 16-bit lanes: a + floor((b - a) * f / 4096) with
// w8 = 8 * f, f in 0..4095. mulhi(2 (b - a), 8 f) is the high half of
// 16 (b - a) f, which fits 32 bits: exactly floor((b - a) * f / 4096), so the
// result equals (a * (4096 - f) + b * f) / 4096 truncated for samples 0..255.
static inline __m128i blend12_128(__m128i a, __m128i b, __m128i w8) {
    const __m128i d = _mm_sub_epi16(b, a);
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_add_epi16(d, d), w8));
}

// floor(x / 255) of unsigned 16-bit lanes up to 255 * 255.
static inline __m128i div255_128(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

}  // namespace VFRAME_ISA
}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_SIMD128_H
