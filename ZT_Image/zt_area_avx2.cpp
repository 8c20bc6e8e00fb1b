// AVX2 rows of the super-sampling resize: the weighted sum of rows and the
// 3:1 and 4:1 row means over 16 columns at a time, the general horizontal pass
// with two output windows per register, and the fused 2:1 box over 32 outputs.
#include <immintrin.h>

#include "row_any.h"
#include "simd_bytes128.h"
#include "simd_bytes256.h"
#include "zt_area.h"

namespace zt_internal {

using namespace vframe_internal::VFRAME_ISA;

namespace {

inline __m256i words(const std::uint8_t* p) { return _mm256_cvtepu8_epi16(load128(p)); }

// Adds half of 2^8 before the shift, so the sum rounds to nearest. With weights summing to 2^14,
// the result is the sample times 64, at most 255 * 64 = 16320, which fits a signed word.
inline __m256i round_shift8(__m256i v) { return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(128)), 8); }
// Removes the factor 64 of the intermediate row and the 2^14 of the weights together: 2^6 * 2^14 =
// 2^20.
inline __m256i round_shift20(__m256i v) {
    return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << 19)), 20);
}

}  // namespace

void vert_area_avx2(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= len; i += 16) {
        __m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
        // Rows go in pairs because madd multiplies two neighbouring words and adds the products.
        // With an odd n the last row is paired with zeros of weight 0: for n = 3, row 2 has no
        // partner and rows[3] is not read.
        for (int k = 0; k < n; k += 2) {
            const bool pair = k + 1 < n;
            const __m128i ra = load128(rows[k] + i);
            const __m128i rb = pair ? load128(rows[k + 1] + i) : zero;
            const int wb = pair ? w[k + 1] : 0;
            // The weight of row k sits in the low word, matching the unpack below, which puts ra's
            // byte before rb's. The uint16_t cast keeps a sign extension out of the partner's
            // half.
            const __m256i wv = _mm256_set1_epi32(
                static_cast<int>((static_cast<unsigned>(wb) << 16) | static_cast<std::uint16_t>(w[k])));
            acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(ra, rb)), wv));
            acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(ra, rb)), wv));
        }
        // acc0 holds columns 0..7, acc1 8..15; the lane-wise pack interleaves
        // their halves, the permute puts them back in order.
        const __m256i p = _mm256_packs_epi32(round_shift8(acc0), round_shift8(acc1));
        store256(out + i, _mm256_permute4x64_epi64(p, 0xD8));
    }
    for (; i < len; ++i) out[i] = vert_area_one(rows, w, n, i);
}

// The weights for three rows are 5461, 5462, 5461, so with s the sum of the rows and b the middle
// one, the result is (5461 * s + b + 128) >> 8. As 5461 = 21 * 256 + 85, this equals 21 * s + ((85
// * s + b + 128) >> 8), which stays in 16 bits: the bracket reaches at most 65025 + 255 + 128 =
// 65408. That exceeds the signed range, so the shift must be the logical one.
void vert_ratio3_avx2(const std::uint8_t* const* rows, std::int16_t* out, int len) {
    const __m256i k21 = _mm256_set1_epi16(21), k85 = _mm256_set1_epi16(85), half = _mm256_set1_epi16(128);
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            const __m256i b = words(rows[1] + i);
            const __m256i s = _mm256_add_epi16(_mm256_add_epi16(words(rows[0] + i), b), words(rows[2] + i));
            const __m256i part =
                _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, k85), b), half), 8);
            store256(out + i, _mm256_add_epi16(_mm256_mullo_epi16(s, k21), part));
        }
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[3] = {rows[0] + i, rows[1] + i, rows[2] + i};
        vert_ratio3_c(rest, out + i, len - i);
    };
    any_row<16>(len, body, tail);
}

void vert_ratio4_avx2(const std::uint8_t* const* rows, std::int16_t* out, int len) {
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            const __m256i s = _mm256_add_epi16(_mm256_add_epi16(words(rows[0] + i), words(rows[1] + i)),
                                               _mm256_add_epi16(words(rows[2] + i), words(rows[3] + i)));
            // Four equal weights of 4096 make (4096 * s + 128) >> 8 exactly 16 * s, so no rounding
            // is needed; the largest value is 1020 * 16 = 16320.
            store256(out + i, _mm256_slli_epi16(s, 4));
        }
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
        vert_ratio4_c(rest, out + i, len - i);
    };
    any_row<16>(len, body, tail);
}

// Eight outputs: windows of outputs x + 2q and x + 2q + 1 share a register,
// one per lane; three rounds of horizontal adds leave the even outputs in
// lane 0 and the odd ones in lane 1.
void horz_area_avx2(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1) {
    int x = x0;
    // Each window loads eight words from its first sample even when taps is smaller. The padded
    // weights are zero, so the extra words don't count, but they must be readable. Without padded
    // weights the whole range goes to the byte code below.
    if (v.weight8) {
        const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        for (; x + 8 <= x1; x += 8) {
            __m256i m[4];
            for (int q = 0; q < 4; ++q)
                m[q] = _mm256_madd_epi16(load_lanes256(t + v.first[x + 2 * q], t + v.first[x + 2 * q + 1]),
                                         load256(v.weight8 + static_cast<std::size_t>(x + 2 * q) * 8));
            const __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(m[0], m[1]), _mm256_hadd_epi32(m[2], m[3]));
            // Before the permute lane 0 holds outputs x, x + 2, x + 4, x + 6 and lane 1 the odd
            // ones between; order interleaves them back into sequence.
            const __m256i s = _mm256_permutevar8x32_epi32(round_shift20(h), order);
            const __m128i p = _mm_packs_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(p, p));
        }
    }
    horz_area_c(v, t, out, x, x1);
}

// Sixteen outputs: each register holds the pairs of eight outputs, four per
// lane (the SSSE3 row's two halves side by side).
void horz_ratio32_avx2(const std::int16_t* t, std::uint8_t* out, int n) {
    // Outputs 0..3 use word pairs 0-1, 1-2, 3-4, 4-5 of p. Outputs 4..7 need words 6..11, but
    // their lane is loaded from p + 4, so they sit at 2..7 there and the load ends exactly at the
    // last word needed.
    const __m256i mask = _mm256_setr_epi8(0, 1, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 4, 5, 6, 7, 6, 7, 8, 9, 10,
                                          11, 12, 13, 12, 13, 14, 15);
    const __m256i w = _mm256_setr_epi16(
        kThreeTwo[0], kThreeTwo[1], kThreeTwo[1], kThreeTwo[0], kThreeTwo[0], kThreeTwo[1], kThreeTwo[1], kThreeTwo[0],
        kThreeTwo[0], kThreeTwo[1], kThreeTwo[1], kThreeTwo[0], kThreeTwo[0], kThreeTwo[1], kThreeTwo[1], kThreeTwo[0]);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 16) {
            // Two outputs consume three samples, so x = 16 starts at t + 24. The division is exact
            // only for even x, which the tail relies on too.
            const std::int16_t* p = t + 3 * (x / 2);
            const __m256i a = round_shift20(_mm256_madd_epi16(_mm256_shuffle_epi8(load_lanes256(p, p + 4), mask), w));
            const __m256i b =
                round_shift20(_mm256_madd_epi16(_mm256_shuffle_epi8(load_lanes256(p + 12, p + 16), mask), w));
            const __m256i q = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                             _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1)));
        }
    };
    auto tail = [&](int x, int) { horz_ratio32_ssse3(t + 3 * (x / 2), out + x, n - x); };
    any_row<16>(n, body, tail);
}

// Gives the bytes of the two passes: with S the sum of the four samples, weights of 8192 turn the
// vertical pass into 32 times each column's sum without rounding, and the horizontal one into (S *
// 2^18 + 2^19) >> 20 = (S + 2) >> 2. S is at most 1020, so words suffice.
void box2_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n) {
    const __m256i ones = _mm256_set1_epi8(1), two = _mm256_set1_epi16(2);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 32) {
            const __m256i s0 = _mm256_add_epi16(_mm256_maddubs_epi16(load256(a + 2 * x), ones),
                                                _mm256_maddubs_epi16(load256(b + 2 * x), ones));
            const __m256i s1 = _mm256_add_epi16(_mm256_maddubs_epi16(load256(a + 2 * x + 32), ones),
                                                _mm256_maddubs_epi16(load256(b + 2 * x + 32), ones));
            const __m256i p = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(s0, two), 2),
                                                  _mm256_srli_epi16(_mm256_add_epi16(s1, two), 2));
            store256(out + x, _mm256_permute4x64_epi64(p, 0xD8));
        }
    };
    auto tail = [&](int x, int) { box2_ssse3(a + 2 * x, b + 2 * x, out + x, n - x); };
    any_row<32>(n, body, tail);
}

}  // namespace zt_internal
