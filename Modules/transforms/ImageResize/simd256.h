// 256-bit helpers of the resize row kernels, for units built with -mavx2. As
// with simd128.h, each unit gets its own copy with internal linkage inside the
// namespace of its instruction set.
#ifndef VFRAME_IMAGERESIZE_SIMD256_H
#define VFRAME_IMAGERESIZE_SIMD256_H

#include <immintrin.h>

#include "simd_bytes256.h"

namespace vframe_internal {
namespace VFRAME_ISA {

// load256 and store256 come from simd_bytes256.h.

// a + floor((b - a) * f / 4096) with w8 = 8 * f; see blend12_128.
static inline __m256i blend12_256(__m256i a, __m256i b, __m256i w8) {
    const __m256i d = _mm256_sub_epi16(b, a);
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_add_epi16(d, d), w8));
}

// floor(x / 255) of unsigned 16-bit lanes up to 255 * 255.
static inline __m256i div255_256(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))),
                             7);
}

// packus of two rows of 16-bit lanes with the 128-bit lanes put back in order.
static inline __m256i pack_bytes_256(__m256i lo, __m256i hi) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8);
}

}  // namespace VFRAME_ISA
}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_SIMD256_H
