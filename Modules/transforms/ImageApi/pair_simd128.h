// Moves of two-byte pairs on 16-byte vectors, shared by the SSE2, SSSE3 and
// AVX2 units of the pair kernels (pair_rows.h): split and merge of 16 pairs,
// the byte swap and reversal of 8 pairs, the 8 x 8 pair transpose. Compiled
// into each unit that includes it, inside that unit's instruction-set
// namespace and with internal linkage.
#ifndef VFRAME_IMAGEAPI_PAIR_SIMD128_H
#define VFRAME_IMAGEAPI_PAIR_SIMD128_H

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include <cstddef>
#include <cstdint>

#include "simd_bytes128.h"

namespace vframe_internal {
namespace VFRAME_ISA {

// 16 pairs at src into 16 first bytes at a and 16 second bytes at b.
static inline void split_pairs16_128(const std::uint8_t* src, std::uint8_t* a, std::uint8_t* b) {
    const __m128i lo = load128(src);
    const __m128i hi = load128(src + 16);
    const __m128i low_bytes = _mm_set1_epi16(0x00ff);
    store128(a, _mm_packus_epi16(_mm_and_si128(lo, low_bytes), _mm_and_si128(hi, low_bytes)));
    store128(b, _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
}

// 16 bytes of a and 16 of b into 16 pairs at dst.
static inline void merge_pairs16_128(const std::uint8_t* a, const std::uint8_t* b,
                                     std::uint8_t* dst) {
    const __m128i va = load128(a);
    const __m128i vb = load128(b);
    store128(dst, _mm_unpacklo_epi8(va, vb));
    store128(dst + 16, _mm_unpackhi_epi8(va, vb));
}

// The two bytes of each 16-bit lane exchanged.
static inline __m128i swap_pair_bytes128(__m128i v) {
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// The 8 pairs of v in reverse order, each pair's bytes kept: one byte
// shuffle with SSSE3; with SSE2 the 64-bit halves exchanged, then the four
// lanes of each half reversed.
static inline __m128i reverse_pairs128(__m128i v) {
#if defined(__SSSE3__)
    return _mm_shuffle_epi8(v, _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1));
#else
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
#endif
}

// dst pair x = src pair n - 1 - x for n a multiple of 16 pairs: 32-byte blocks
// from the right end of the source, each as two vectors, the reversed upper
// one first.
static inline void reverse_pair_blocks128(const std::uint8_t* src, std::uint8_t* dst, int n) {
    const std::ptrdiff_t bytes = 2 * static_cast<std::ptrdiff_t>(n);
    for (std::ptrdiff_t i = 0; i < bytes; i += 32) {
        const std::uint8_t* s = src + bytes - 32 - i;
        const __m128i lo = load128(s);
        const __m128i hi = load128(s + 16);
        store128(dst + i, reverse_pairs128(hi));
        store128(dst + i + 16, reverse_pairs128(lo));
    }
}

// Exchanges the 8-pair blocks at pairs c and n - 8 - c, each reversed, for
// c = from, from + 8, .. below to (to <= n / 2: the blocks never meet).
static inline void mirror_pair_blocks128(std::uint8_t* row, int n, int from, int to) {
    for (int c = from; c < to; c += 8) {
        std::uint8_t* left = row + 2 * static_cast<std::ptrdiff_t>(c);
        std::uint8_t* right = row + 2 * static_cast<std::ptrdiff_t>(n - 8 - c);
        const __m128i l = load128(left);
        const __m128i r = load128(right);
        store128(left, reverse_pairs128(r));
        store128(right, reverse_pairs128(l));
    }
}

// Transposes 8 rows of 8 pairs in place: afterwards a[k] holds column k (three
// rounds of interleaving register i with i + 4, 16 bits at a time).
static inline void transpose_pairs8x8_128(__m128i a[8]) {
    __m128i b[8];
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            b[2 * i] = _mm_unpacklo_epi16(a[i], a[i + 4]);
            b[2 * i + 1] = _mm_unpackhi_epi16(a[i], a[i + 4]);
        }
        for (int i = 0; i < 8; ++i) a[i] = b[i];
    }
}

// The 8 x 8 tile of pairs with input rows at src + j * src_step into output
// rows dst + k * dst_step (steps in bytes, may be negative).
static inline void transpose_pair_tile8x8_128(const std::uint8_t* src, std::ptrdiff_t src_step,
                                              std::uint8_t* dst, std::ptrdiff_t dst_step) {
    __m128i a[8];
    for (int j = 0; j < 8; ++j) a[j] = load128(src + j * src_step);
    transpose_pairs8x8_128(a);
    for (int k = 0; k < 8; ++k) store128(dst + k * dst_step, a[k]);
}

}  // namespace VFRAME_ISA
}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_PAIR_SIMD128_H
