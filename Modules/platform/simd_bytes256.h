// Loads, stores and byte moves on 32-byte AVX2 vectors shared by the kernels
// of libvframe and of the imaging stand-in:
// reversal and the 16 x 16 transpose network run in both 128-bit lanes at
// once. For -mavx2 units only; the helpers live in the unit's
// instruction-set namespace with internal linkage.
#ifndef VFRAME_SIMD_BYTES256_H
#define VFRAME_SIMD_BYTES256_H

#if !defined(__AVX2__)
#error "simd_bytes256.h is for units compiled with -mavx2"
#endif

#include <immintrin.h>

#include "isa_namespace.h"

namespace vframe_internal {
namespace VFRAME_ISA {

static inline __m256i load256(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
static inline void store256(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}
// lo in the low lane, hi in the high lane.
static inline __m256i load_lanes256(const void* lo, const void* hi) {
    const __m128i l = _mm_loadu_si128(static_cast<const __m128i*>(lo));
    const __m128i h = _mm_loadu_si128(static_cast<const __m128i*>(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}

// The 32 bytes of v in reverse order: reversed within each lane, then the
// lanes exchanged.
static inline __m256i reverse_bytes256(__m256i v) {
    const __m256i order = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15,
                                           14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E);
}

// One round of the in-lane transpose network: register i with i + 8.
static inline void interleave_round256(const __m256i in[16], __m256i out[16]) {
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = _mm256_unpacklo_epi8(in[i], in[i + 8]);
        out[2 * i + 1] = _mm256_unpackhi_epi8(in[i], in[i + 8]);
    }
}

// Transposes the 16 x 16 tile of each lane in place: afterwards lane l of
// a[k] holds column k of lane l's tile.
static inline void transpose16x16_256(__m256i a[16]) {
    __m256i b[16];
    interleave_round256(a, b);
    interleave_round256(b, a);
    interleave_round256(a, b);
    interleave_round256(b, a);
}

}  // namespace VFRAME_ISA
}  // namespace vframe_internal

#endif  // VFRAME_SIMD_BYTES256_H
