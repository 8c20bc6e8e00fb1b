// AVX2 forms of the bilinear row kernels of the 8-bit plane and chroma-plane
// resizes. Same bytes as the SSE2 and byte-at-a-time forms, which take the tails.
#include <immintrin.h>

#include <cstdint>

#include "plane8_kernels.h"

namespace vframe_internal {

namespace {

// The taps from column c on. Kept local: an inline function shared with the
// plain files could be emitted from this file's AVX2 code and linked into
// theirs.
BlendTaps taps_from(const BlendTaps& t, int c) {
    return BlendTaps{t.x0 + c, t.w8 + c, t.npair > c ? t.npair - c : 0, t.n - c, nullptr, 0};
}

}  // namespace

// Sixteen columns per step. Each 128-bit half loads the 16-byte window of its
// 8 columns and a byte shuffle picks every column's sample and right
// neighbour; a + mulhi(2 * (b - a), 8 * f) then blends them exactly.
void blend_row_avx2(const std::uint8_t* row, const BlendTaps& t, std::int16_t* out) {
    const __m256i lo8 = _mm256_set1_epi16(0xff);
    const std::int32_t* x0 = t.x0;
    int c = 0;
    for (; c < t.nshuf; c += 16) {
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0[c]));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0[c + 8]));
        const __m256i win = _mm256_inserti128_si256(_mm256_castsi128_si256(w0), w1, 1);
        const __m256i ctl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.shuf + 2 * c));
        const __m256i p = _mm256_shuffle_epi8(win, ctl);
        const __m256i a = _mm256_and_si256(p, lo8);
        const __m256i b = _mm256_srli_epi16(p, 8);
        const __m256i d2 = _mm256_slli_epi16(_mm256_sub_epi16(b, a), 1);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.w8 + c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + c),
                            _mm256_add_epi16(a, _mm256_mulhi_epi16(d2, w)));
    }
    blend_row_sse2(row, taps_from(t, c), out + c);
}

void blend_cols_avx2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst) {
    const __m256i w = _mm256_set1_epi16(static_cast<short>(fy8));
    int c = 0;
    for (; c + 32 <= n; c += 32) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + c));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + c + 16));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bot + c));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bot + c + 16));
        const __m256i v0 = _mm256_add_epi16(
            t0, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b0, t0), 1), w));
        const __m256i v1 = _mm256_add_epi16(
            t1, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b1, t1), 1), w));
        const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + c), p);
    }
    blend_cols_sse2(top + c, bot + c, fy8, n - c, dst + c);
}

// Sixteen columns per step: each 128-bit half picks its 8 samples out of one
// 16-byte window, and the two halves' low 8 bytes are stored together.
void gather_row_avx2(const std::uint8_t* src, const GatherTaps& t, std::uint8_t* dst) {
    const std::int32_t* x = t.x;
    int c = 0;
    for (; c < t.nshuf; c += 16) {
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x[c]));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x[c + 8]));
        const __m256i win = _mm256_inserti128_si256(_mm256_castsi128_si256(w0), w1, 1);
        const __m256i ctl = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.shuf + 2 * c));
        const __m256i p = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(win, ctl), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm256_castsi256_si128(p));
    }
    gather_row(src, x + c, t.n - c, dst + c);
}

}  // namespace vframe_internal
