// AVX2 row passes of the 32-bit bitmap kernels. Same bytes as the SSE2 and
// scalar forms; tails go to those.
#include <immintrin.h>

#include <cstring>

#include "DIBResize_internal.h"

namespace vframe_internal {

void bitmap_hrow_avx2(const unsigned char* row, const std::int32_t* off, const std::uint16_t* w,
                      int n, std::uint16_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    for (int c = 0; c < n; c += 4) {
        const __m128i l0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + off[c]));
        const __m128i l1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + off[c + 1]));
        const __m128i l2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + off[c + 2]));
        const __m128i l3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + off[c + 3]));
        // Per 128-bit lane: left of two columns, then right of the same two.
        const __m256i x = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi32(l0, l1)), _mm_unpacklo_epi32(l2, l3), 1);
        const __m256i p0 = _mm256_unpacklo_epi8(x, zero);
        const __m256i p1 = _mm256_unpackhi_epi8(x, zero);
        __m256i d = _mm256_sub_epi16(p1, p0);
        d = _mm256_add_epi16(d, d);
        const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * c),
                            _mm256_add_epi16(p0, _mm256_mulhi_epi16(d, wv)));
    }
}

void bitmap_vrow_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst) {
    const short wy = static_cast<short>(8 * fy);
    const __m256i wv = _mm256_set_epi16(0, wy, wy, wy, 0, wy, wy, wy, 0, wy, wy, wy, 0, wy, wy, wy);
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * c));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * c + 16));
        __m256i d0 = _mm256_sub_epi16(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * c)), t0);
        __m256i d1 = _mm256_sub_epi16(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * c + 16)), t1);
        d0 = _mm256_add_epi16(d0, d0);
        d1 = _mm256_add_epi16(d1, d1);
        const __m256i v0 = _mm256_add_epi16(t0, _mm256_mulhi_epi16(d0, wv));
        const __m256i v1 = _mm256_add_epi16(t1, _mm256_mulhi_epi16(d1, wv));
        // packus interleaves the 128-bit lanes; put the pixels back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * c), packed);
    }
    bitmap_vrow_sse2(top + 4 * c, bottom + 4 * c, fy, n - c, dst + 4 * c);
}

void bitmap_gather_avx2(const unsigned char* row, const std::int32_t* off, int n,
                        unsigned char* dst) {
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(off + c));
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * c), v);
    }
    bitmap_gather_sse2(row, off + c, n - c, dst + 4 * c);
}

void alpha_composite_avx2(unsigned char* dst, const unsigned char* sample, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i colour_lanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFLL);
    const __m256i alpha_255 = _mm256_set1_epi64x(0x00FF000000000000LL);
    const __m256i recip = _mm256_set1_epi16(static_cast<short>(0x8081));
    auto blend = [&](__m256i d16, __m256i s16) {
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m256i mult = _mm256_or_si256(_mm256_and_si256(a, colour_lanes), alpha_255);
        const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a)),
                                             _mm256_mullo_epi16(s16, mult));
        return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, recip), 7);
    };
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * c));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sample + 4 * c));
        // unpack and pack both work per 128-bit lane, so the pixel order survives.
        const __m256i lo = blend(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
        const __m256i hi = blend(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * c), _mm256_packus_epi16(lo, hi));
    }
    alpha_composite_sse2(dst + 4 * c, sample + 4 * c, n - c);
}

}  // namespace vframe_internal
