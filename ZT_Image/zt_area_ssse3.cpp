// SSSE3 rows of the super-sampling resize: the general horizontal pass (one
// 8-sample window per output, multiply-add and horizontal adds), the 3:1
// column means by byte shuffles, and the fused 2:1 box.
#include <tmmintrin.h>

#include "row_any.h"
#include "simd_bytes128.h"
#include "zt_area.h"

namespace zt_internal {

using namespace vframe_internal::VFRAME_ISA;

namespace {

// Samples carry a factor of 64 and weights one of 16384, together 2^20. A flat 200 sums to 12800 *
// 16384, and the shift gives 200 back.
inline __m128i round20(__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << 19)), 20); }

// Sums of four outputs: each window times its weights, then added across.
inline __m128i four_outputs(const AreaView& v, const std::int16_t* t, int x) {
    __m128i m[4];
    for (int q = 0; q < 4; ++q)
        m[q] = _mm_madd_epi16(load128(t + v.first[x + q]), load128(v.weight8 + static_cast<std::size_t>(x + q) * 8));
    // Two rounds of horizontal adds leave one total per output, in the order x to x + 3. The
    // caller has to check weight8 first, as it is read here without a test.
    return _mm_hadd_epi32(_mm_hadd_epi32(m[0], m[1]), _mm_hadd_epi32(m[2], m[3]));
}

}  // namespace

void horz_area_ssse3(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1) {
    int x = x0;
    if (v.weight8) {
        // Eight outputs at a time, as the store writes 8 bytes; a shorter rest, or the whole range
        // without weight8, falls to horz_area_c, which goes on from x.
        for (; x + 8 <= x1; x += 8) {
            const __m128i p = _mm_packs_epi32(round20(four_outputs(v, t, x)), round20(four_outputs(v, t, x + 4)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(p, p));
        }
    }
    horz_area_c(v, t, out, x, x1);
}

// Eight outputs from 24 values in three registers: byte shuffles pick the
// first, middle and last sample of each output's three.
void horz_ratio3_ssse3(const std::int16_t* t, std::uint8_t* out, int n) {
    alignas(16) std::uint8_t masks[3][3][16];
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 8; ++k) {
                // Sample e of the 24 lies in register e / 8; a mask byte of 0x80 makes the shuffle
                // write zero, so OR can join the three parts. The last sample of output 4 is e =
                // 14: register 1, bytes 12 and 13.
                const int e = 3 * k + j;
                const bool here = e / 8 == r;
                masks[j][r][2 * k] = here ? static_cast<std::uint8_t>(2 * (e % 8)) : 0x80;
                masks[j][r][2 * k + 1] = here ? static_cast<std::uint8_t>(2 * (e % 8) + 1) : 0x80;
            }
    __m128i m[3][3];
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 3; ++r) m[j][r] = load128(masks[j][r]);
    // The outer samples share weight 5461, so they are added first and one multiply-add per half
    // row suffices: 5461 in the low half meets ends, 5462 in the high half meets the middle
    // sample.
    const __m128i w = _mm_set1_epi32((5462 << 16) | 5461);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 8) {
            const std::int16_t* p = t + 3 * x;
            const __m128i a = load128(p), b = load128(p + 8), c = load128(p + 16);
            __m128i s[3];
            for (int j = 0; j < 3; ++j)
                s[j] = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m[j][0]), _mm_shuffle_epi8(b, m[j][1])),
                                    _mm_shuffle_epi8(c, m[j][2]));
            const __m128i ends = _mm_add_epi16(s[0], s[2]);  // at most 2 * 16320
            const __m128i lo = round20(_mm_madd_epi16(_mm_unpacklo_epi16(ends, s[1]), w));
            const __m128i hi = round20(_mm_madd_epi16(_mm_unpackhi_epi16(ends, s[1]), w));
            const __m128i q = _mm_packs_epi32(lo, hi);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(q, q));
        }
    };
    auto tail = [&](int x, int) { horz_ratio3_c(t + 3 * x, out + x, n - x); };
    any_row<8>(n, body, tail);
}

// Eight outputs from twelve values: outputs 0..3 pair samples (0,1) (1,2) (3,4)
// (4,5), outputs 4..7 the same six later; one shuffle lines each half up.
void horz_ratio32_ssse3(const std::int16_t* t, std::uint8_t* out, int n) {
    const __m128i lo_mask = _mm_setr_epi8(0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11);
    // Made for a load that starts at sample 4, not 6: its eight samples end at 11, the last of the
    // twelve, so nothing past the group is read. Bytes 4 to 7 are then samples 6 and 7.
    const __m128i hi_mask = _mm_setr_epi8(4, 5, 6, 7, 6, 7, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15);
    const __m128i w = _mm_setr_epi16(kThreeTwo[0], kThreeTwo[1], kThreeTwo[1], kThreeTwo[0], kThreeTwo[0], kThreeTwo[1],
                                     kThreeTwo[1], kThreeTwo[0]);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 16) {
            const std::int16_t* p = t + 3 * (x / 2);
            __m128i s[4];
            for (int q = 0; q < 2; ++q) {
                s[2 * q] = round20(_mm_madd_epi16(_mm_shuffle_epi8(load128(p + 12 * q), lo_mask), w));
                s[2 * q + 1] = round20(_mm_madd_epi16(_mm_shuffle_epi8(load128(p + 12 * q + 4), hi_mask), w));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_packus_epi16(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3])));
        }
    };
    // x has to be even here, as horz_ratio32_c starts with the even output's weights; a multiple
    // of 16 is, and x = 16 starts at sample 24.
    auto tail = [&](int x, int) { horz_ratio32_c(t + 3 * (x / 2), out + x, n - x); };
    any_row<16>(n, body, tail);
}

void box2_ssse3(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n) {
    const __m128i ones = _mm_set1_epi8(1), two = _mm_set1_epi16(2);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 16) {
            // maddubs reads its first operand as unsigned and its second as signed, so the pixels
            // go first; swapped, a byte of 128 or more would count as negative. Pair sums reach
            // 510, far from saturation.
            const __m128i s0 =
                _mm_add_epi16(_mm_maddubs_epi16(load128(a + 2 * x), ones), _mm_maddubs_epi16(load128(b + 2 * x), ones));
            const __m128i s1 = _mm_add_epi16(_mm_maddubs_epi16(load128(a + 2 * x + 16), ones),
                                             _mm_maddubs_epi16(load128(b + 2 * x + 16), ones));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out + x),
                _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(s0, two), 2), _mm_srli_epi16(_mm_add_epi16(s1, two), 2)));
        }
    };
    auto tail = [&](int x, int) { box2_c(a + 2 * x, b + 2 * x, out + x, n - x); };
    any_row<16>(n, body, tail);
}

}  // namespace zt_internal
