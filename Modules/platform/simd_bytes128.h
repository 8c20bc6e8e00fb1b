// Loads, stores and byte moves on 16-byte vectors shared by the kernels of
// libvframe and of the imaging stand-in: reversal and the 16 x 16 transpose
// network. Compiled into every unit that
// includes it, inside that unit's instruction-set namespace and with internal
// linkage, so an SSSE3 or AVX2 copy never stands in for the baseline one.
#ifndef VFRAME_SIMD_BYTES128_H
#define VFRAME_SIMD_BYTES128_H

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include <cstddef>

#include "isa_namespace.h"

namespace vframe_internal {
namespace VFRAME_ISA {

static inline __m128i load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
static inline void store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The 16 bytes of v in reverse order: one byte shuffle with SSSE3; with SSE2
// swap the bytes of each 16-bit lane, swap the 64-bit halves, then reverse
// the four lanes of each half.
static inline __m128i reverse_bytes128(__m128i v) {
#if defined(__SSSE3__)
    return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
#else
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
#endif
}

// One round of the transpose network: register i interleaved with i + half.
// log2(2 * half) rounds move byte (row r, column c) of n = 2 * half rows to
// register c (mod n), byte r.
template <int kHalf>
static inline void interleave_round128(const __m128i* in, __m128i* out) {
    for (int i = 0; i < kHalf; ++i) {
        out[2 * i] = _mm_unpacklo_epi8(in[i], in[i + kHalf]);
        out[2 * i + 1] = _mm_unpackhi_epi8(in[i], in[i + kHalf]);
    }
}

// Transposes 16 rows of 16 bytes in place: afterwards a[k] holds column k.
static inline void transpose16x16_128(__m128i a[16]) {
    __m128i b[16];
    interleave_round128<8>(a, b);
    interleave_round128<8>(b, a);
    interleave_round128<8>(a, b);
    interleave_round128<8>(b, a);
}

// Transposes 8 rows of 16 bytes in place: afterwards a[m] holds column 2m in
// its low half and column 2m + 1 in its high half.
static inline void transpose8x16_128(__m128i a[8]) {
    __m128i b[8];
    for (int round = 0; round < 3; ++round) {
        interleave_round128<4>(a, b);
        for (int i = 0; i < 8; ++i) a[i] = b[i];
    }
}

// The 16 x 16 tile with input rows at src + j * src_step into output rows
// dst + k * dst_step (steps may be negative).
static inline void transpose_tile16x16_128(const unsigned char* src, std::ptrdiff_t src_step,
                                           unsigned char* dst, std::ptrdiff_t dst_step) {
    __m128i a[16];
    for (int j = 0; j < 16; ++j) a[j] = load128(src + j * src_step);
    transpose16x16_128(a);
    for (int k = 0; k < 16; ++k) store128(dst + k * dst_step, a[k]);
}

// 8 input rows of 16 bytes into 16 output rows of 8 bytes.
static inline void transpose_tile8x16_128(const unsigned char* src, std::ptrdiff_t src_step,
                                          unsigned char* dst, std::ptrdiff_t dst_step) {
    __m128i a[8];
    for (int j = 0; j < 8; ++j) a[j] = load128(src + j * src_step);
    transpose8x16_128(a);
    for (int m = 0; m < 8; ++m) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * m) * dst_step), a[m]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * m + 1) * dst_step),
                         _mm_unpackhi_epi64(a[m], a[m]));
    }
}

// dst[x] = src[n - 1 - x] for n a multiple of 32: 32-byte blocks from the
// right end of the source, each as two vectors, the reversed upper one first.
static inline void reverse_blocks128(const unsigned char* src, unsigned char* dst, int n) {
    for (int i = 0; i < n; i += 32) {
        const unsigned char* s = src + n - 32 - i;
        const __m128i lo = load128(s);
        const __m128i hi = load128(s + 16);
        store128(dst + i, reverse_bytes128(hi));
        store128(dst + i + 16, reverse_bytes128(lo));
    }
}

}  // namespace VFRAME_ISA
}  // namespace vframe_internal

#endif  // VFRAME_SIMD_BYTES128_H
