// SSE2 rows of the super-sampling resize: the weighted sum of rows, the 3:1
// and 4:1 row means, the 2:1 and 4:1 column means and the fused 2:1 box.
// Every x86-64 processor runs them; each finishes its row with the byte code.
#include <emmintrin.h>

#include "row_any.h"
#include "simd_bytes128.h"
#include "zt_area.h"

namespace zt_internal {

using namespace vframe_internal::VFRAME_ISA;

namespace {

// (v + 2^(s-1)) >> s on four 32-bit sums.
template <int kShift>
inline __m128i round_shift(__m128i v) {
    // Half is added first, so kShift must be at least 1; the arithmetic shift keeps the sign.
    // round_shift<7> of 1344 is 1408 >> 7 = 11, from 10.5.
    return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << (kShift - 1))), kShift);
}

}  // namespace

// Rows in pairs: bytes of two rows interleaved and widened, so that one
// multiply-add gives a * wa + b * wb per column in 32 bits.
void vert_area_sse2(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len) {
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= len; i += 16) {
        __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
        for (int k = 0; k < n; k += 2) {
            // An odd last row is paired with zeros and weight 0, so rows[n] and w[n] are not read.
            const bool pair = k + 1 < n;
            const __m128i ra = load128(rows[k] + i);
            const __m128i rb = pair ? load128(rows[k + 1] + i) : zero;
            const int wb = pair ? w[k + 1] : 0;
            // w[k] sits in the low half and wb in the high half, matching the interleaving of ra
            // before rb. The cast to 16 bits stops a negative w[k] from spreading its sign over
            // wb. Weights 5461 and 5462 make 0x15561555.
            const __m128i wv =
                _mm_set1_epi32(static_cast<int>((static_cast<unsigned>(wb) << 16) | static_cast<std::uint16_t>(w[k])));
            const __m128i lo = _mm_unpacklo_epi8(ra, rb), hi = _mm_unpackhi_epi8(ra, rb);
            acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wv));
            acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wv));
            acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wv));
            acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wv));
        }
        // The sums are in column order, acc0 holding columns 0 to 3 and acc3 columns 12 to 15, so
        // the packs need no reordering. With non-negative weights that sum to 16384 a result is at
        // most 16320, and the signed pack clips nothing.
        store128(out + i, _mm_packs_epi32(round_shift<8>(acc0), round_shift<8>(acc1)));
        store128(out + i + 8, _mm_packs_epi32(round_shift<8>(acc2), round_shift<8>(acc3)));
    }
    for (; i < len; ++i) out[i] = vert_area_one(rows, w, n, i);
}

void vert_ratio3_sse2(const std::uint8_t* const* rows, std::int16_t* out, int len) {
    const __m128i zero = _mm_setzero_si128(), k21 = _mm_set1_epi16(21), k85 = _mm_set1_epi16(85);
    const __m128i half = _mm_set1_epi16(128);
    auto body = [&](int whole) {
        // whole has to be a multiple of 16, as each turn loads and stores 16 columns. The tail
        // moves the row pointers to column i because the byte row counts from 0.
        for (int i = 0; i < whole; i += 16) {
            const __m128i a = load128(rows[0] + i), b = load128(rows[1] + i), c = load128(rows[2] + i);
            for (int h = 0; h < 2; ++h) {
                const __m128i bw = h ? _mm_unpackhi_epi8(b, zero) : _mm_unpacklo_epi8(b, zero);
                const __m128i s =
                    _mm_add_epi16(_mm_add_epi16(h ? _mm_unpackhi_epi8(a, zero) : _mm_unpacklo_epi8(a, zero), bw),
                                  h ? _mm_unpackhi_epi8(c, zero) : _mm_unpacklo_epi8(c, zero));
                // 85 s + b + 128 < 2^16: an unsigned 16-bit sum, then a logical shift.
                const __m128i part = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, k85), bw), half), 8);
                // The low 16 bits of the products are enough: s is at most 765, so the sum under
                // the shift reaches 65408 and 21 s reaches 16065. 5461 s itself would not fit,
                // hence the split.
                store128(out + i + 8 * h, _mm_add_epi16(_mm_mullo_epi16(s, k21), part));
            }
        }
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[3] = {rows[0] + i, rows[1] + i, rows[2] + i};
        vert_ratio3_c(rest, out + i, len - i);
    };
    any_row<16>(len, body, tail);
}

void vert_ratio4_sse2(const std::uint8_t* const* rows, std::int16_t* out, int len) {
    const __m128i zero = _mm_setzero_si128();
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            __m128i lo = zero, hi = zero;
            // Four bytes sum to at most 1020, and 1020 * 16 = 16320 fits a signed 16-bit lane.
            // Weights of 4096 over the shift of 8 are exactly 16, so there is nothing to round.
            for (int k = 0; k < 4; ++k) {
                const __m128i v = load128(rows[k] + i);
                lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
            }
            store128(out + i, _mm_slli_epi16(lo, 4));
            store128(out + i + 8, _mm_slli_epi16(hi, 4));
        }
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
        vert_ratio4_c(rest, out + i, len - i);
    };
    any_row<16>(len, body, tail);
}

// Eight outputs: each window times its weights, the four partial sums of
// four outputs added across by two rounds of interleaving.
void horz_area_sse2(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1) {
    int x = x0;
    // weight8 holds eight weights per output whatever v.taps is, and may be null; the byte row
    // then takes the whole range. A load reads eight samples from the window's start, so a shorter
    // window relies on zero weights behind it and on the padding of the row AreaPlane passes.
    if (v.weight8) {
        auto four = [&](int at) {
            __m128i m[4];
            for (int q = 0; q < 4; ++q)
                m[q] = _mm_madd_epi16(load128(t + v.first[at + q]),
                                      load128(v.weight8 + static_cast<std::size_t>(at + q) * 8));
            // s01 holds partial sums of outputs 0, 1, 0, 1 and s23 those of 2, 3, 2, 3; joining
            // their low halves and their high halves and adding the two leaves the totals in
            // output order.
            const __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(m[0], m[1]), _mm_unpackhi_epi32(m[0], m[1]));
            const __m128i s23 = _mm_add_epi32(_mm_unpacklo_epi32(m[2], m[3]), _mm_unpackhi_epi32(m[2], m[3]));
            return round_shift<20>(_mm_add_epi32(_mm_unpacklo_epi64(s01, s23), _mm_unpackhi_epi64(s01, s23)));
        };
        for (; x + 8 <= x1; x += 8) {
            const __m128i p = _mm_packs_epi32(four(x), four(x + 4));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(p, p));
        }
    }
    horz_area_c(v, t, out, x, x1);
}

void horz_ratio2_sse2(const std::int16_t* t, std::uint8_t* out, int n) {
    const __m128i ones = _mm_set1_epi16(1);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 16) {
            const std::int16_t* p = t + 2 * x;
            __m128i s[4];
            for (int q = 0; q < 4; ++q) s[q] = round_shift<7>(_mm_madd_epi16(load128(p + 8 * q), ones));
            store128(out + x, _mm_packus_epi16(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3])));
        }
    };
    auto tail = [&](int x, int) { horz_ratio2_c(t + 2 * x, out + x, n - x); };
    any_row<16>(n, body, tail);
}

void horz_ratio4_sse2(const std::int16_t* t, std::uint8_t* out, int n) {
    const __m128i ones = _mm_set1_epi16(1);
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 16) {
            const std::int16_t* p = t + 4 * x;
            __m128i s[4];
            for (int q = 0; q < 4; ++q) {
                // Pair sums (at most 2 * 16320) fit 16 bits; a second multiply-add
                // adds the pairs.
                const __m128i a = _mm_madd_epi16(load128(p + 16 * q), ones),
                              b = _mm_madd_epi16(load128(p + 16 * q + 8), ones);
                // Four samples can reach 65280, past a signed 16-bit lane, so the second sum
                // widens to 32 bits before rounding.
                s[q] = round_shift<8>(_mm_madd_epi16(_mm_packs_epi32(a, b), ones));
            }
            store128(out + x, _mm_packus_epi16(_mm_packs_epi32(s[0], s[1]), _mm_packs_epi32(s[2], s[3])));
        }
    };
    auto tail = [&](int x, int) { horz_ratio4_c(t + 4 * x, out + x, n - x); };
    any_row<16>(n, body, tail);
}

void box2_sse2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n) {
    const __m128i low = _mm_set1_epi16(0x00FF), two = _mm_set1_epi16(2);
    // A 16-bit lane holds two neighbouring bytes: the mask keeps the left one, the shift brings
    // down the right one, and their sum is at most 510. Two rows give at most 1020, so 16 bits
    // hold the whole box: (1020 + 2) >> 2 = 255.
    auto pairs = [&](__m128i v) { return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8)); };
    auto body = [&](int whole) {
        for (int x = 0; x < whole; x += 16) {
            const __m128i s0 = _mm_add_epi16(pairs(load128(a + 2 * x)), pairs(load128(b + 2 * x)));
            const __m128i s1 = _mm_add_epi16(pairs(load128(a + 2 * x + 16)), pairs(load128(b + 2 * x + 16)));
            store128(out + x, _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(s0, two), 2),
                                               _mm_srli_epi16(_mm_add_epi16(s1, two), 2)));
        }
    };
    auto tail = [&](int x, int) { box2_c(a + 2 * x, b + 2 * x, out + x, n - x); };
    any_row<16>(n, body, tail);
}

}  // namespace zt_internal
