// SSSE3 kernels: vertical resize passes with pmulhrsw, horizontal passes that
// gather source samples with byte shuffles, and byte reversal by shuffle.
// No standard-library templates here: their instances would be compiled with
// SSSE3 and could be picked by the linker for the plain code too.
#include <tmmintrin.h>

#include "zt_internal.h"
#include "row_any.h"
#include "simd_bytes128.h"

namespace zt_internal {

namespace VFRAME_ISA {
using namespace vframe_internal::VFRAME_ISA;
namespace {

// Rounds to nearest and removes 20 fraction bits: 6 from samples scaled by 64 and 14 from weights
// that sum to 16384. For 6400 * 16384 the result is 100. The shift is arithmetic, so negative sums
// stay negative until the final pack clamps them.
inline __m128i round_shift(__m128i v) { return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << 19)), 20); }

}  // namespace
}  // namespace VFRAME_ISA

using namespace VFRAME_ISA;

// The blend is a * 64 plus the rounded share of b - a, and the difference may be negative. With a
// = 200, b = 100 and w1 = 8192 it is 12800 - 3200 = 9600, which is 150 * 64.
void vert_linear_ssse3(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n) {
    const __m128i zero = _mm_setzero_si128(), w = _mm_set1_epi16(static_cast<short>(w1));
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            const __m128i va = load128(a + i), vb = load128(b + i);
            const __m128i a0 = _mm_unpacklo_epi8(va, zero), a1 = _mm_unpackhi_epi8(va, zero);
            const __m128i b0 = _mm_unpacklo_epi8(vb, zero), b1 = _mm_unpackhi_epi8(vb, zero);
            store128(out + i, _mm_add_epi16(_mm_slli_epi16(a0, 6),
                                            _mm_mulhrs_epi16(_mm_slli_epi16(_mm_sub_epi16(b0, a0), 7), w)));
            store128(out + i + 8, _mm_add_epi16(_mm_slli_epi16(a1, 6),
                                                _mm_mulhrs_epi16(_mm_slli_epi16(_mm_sub_epi16(b1, a1), 7), w)));
        }
    };
    auto tail = [&](int i, int) { vert_linear_c(a + i, b + i, w1, out + i, n - i); };
    any_row<16>(n, body, tail);
}

// The sum is not clamped here. Rows 0, 255, 255, 0 with weights -1024, 9216, 9216, -1024 give
// 18360, above 255 * 64 = 16320; the words keep this overshoot for the horizontal pass, which
// clamps at its end.
void vert_cubic_ssse3(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i wk[4];
    for (int k = 0; k < 4; ++k) wk[k] = _mm_set1_epi16(w[k]);
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            __m128i s0 = zero, s1 = zero;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = load128(rows[k] + i);
                s0 = _mm_add_epi16(s0, _mm_mulhrs_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(v, zero), 7), wk[k]));
                s1 = _mm_add_epi16(s1, _mm_mulhrs_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(v, zero), 7), wk[k]));
            }
            store128(out + i, s0);
            store128(out + i + 8, s1);
        }
    };
    auto tail = [&](int i, int) {
        // The weights stay the same along the row, so the tail moves the four row pointers and
        // passes w unchanged.
        const std::uint8_t* rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
        vert_cubic_c(rest, w, out + i, n - i);
    };
    any_row<16>(n, body, tail);
}

// Works in units of 16 outputs. The plan gives each unit its load positions and shuffle masks, and
// a unit marked kByteUnit is done sample by sample from the axis table instead.
void horz_nearest_ssse3(const HorzArgs& args, const std::uint8_t* row, int, std::uint8_t* out) {
    const AxisTable& t = *args.table;
    const GatherView& p = args.plan;
    for (int u = 0; u < p.units; ++u) {
        std::uint8_t* o = out + u * 16;
        if (p.fits[u] == kByteUnit) {
            horz_nearest_span(t, row, out, u * 16, u * 16 + 16);
            continue;
        }
        // The plan arrays are indexed by slot, with one base and 16 mask bytes each. Unit 3 with
        // two slots starts at slot 6, whose mask begins at byte 96.
        const std::size_t s = static_cast<std::size_t>(u) * p.slots;
        if (p.slots == 1) {
            store128(o, _mm_shuffle_epi8(load128(row + p.base[s]), load128(&p.mask[s * 16])));
        } else {
            // When one 16-byte window does not serve the unit, two are used: the low half of the
            // first shuffle gives outputs 0..7 and the low half of the second gives outputs 8..15.
            const __m128i lo = _mm_shuffle_epi8(load128(row + p.base[s]), load128(&p.mask[s * 16]));
            const __m128i hi = _mm_shuffle_epi8(load128(row + p.base[s + 1]), load128(&p.mask[(s + 1) * 16]));
            store128(o, _mm_unpacklo_epi64(lo, hi));
        }
    }
    // Outputs after the last whole unit come from the table; with no units, this call does the
    // entire row.
    horz_nearest_span(t, row, out, p.units * 16, t.count);
}

namespace VFRAME_ISA {
namespace {

// 16 outputs of a linear unit from the loaded shuffles and weights.
inline __m128i linear_unit(const GatherView& p, std::size_t s, const std::int16_t* v, const __m128i m[4],
                           const __m128i w[4]) {
    // Each of the four groups makes four outputs: the shuffle places the two samples of an output
    // next to each other as words, and the multiply-add weights and sums them into 32 bits. base
    // counts words of v, while the mask selects bytes within the loaded window.
    __m128i r[4];
    for (int g = 0; g < 4; ++g)
        r[g] = round_shift(_mm_madd_epi16(_mm_shuffle_epi8(load128(v + p.base[s + g]), m[g]), w[g]));
    // The packs keep groups 0..3 in output order and clamp to 0..255, so a rounded 287 becomes 255
    // and a negative value becomes 0.
    return _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3]));
}

// Four outputs need two shuffles here, each supplying two of the four taps, and the two partial
// sums are added before rounding so that each output is rounded once. If shared is set, both
// shuffles read the same window and the second base is not used.
inline __m128i cubic_unit(const GatherView& p, std::size_t s, const std::int16_t* v, const __m128i m[8],
                          const __m128i w[8], bool shared) {
    __m128i r[4];
    for (int g = 0; g < 4; ++g) {
        const __m128i lo = load128(v + p.base[s + 2 * g]);
        const __m128i hi = shared ? lo : load128(v + p.base[s + 2 * g + 1]);
        const __m128i a = _mm_madd_epi16(_mm_shuffle_epi8(lo, m[2 * g]), w[2 * g]);
        const __m128i b = _mm_madd_epi16(_mm_shuffle_epi8(hi, m[2 * g + 1]), w[2 * g + 1]);
        r[g] = round_shift(_mm_add_epi32(a, b));
    }
    return _mm_packus_epi16(_mm_packs_epi32(r[0], r[1]), _mm_packs_epi32(r[2], r[3]));
}

}  // namespace
}  // namespace VFRAME_ISA

// The outer loop runs over units and the inner one over rows, so the masks and weights of a unit
// are loaded once and reused for the whole group of rows.
void horz_linear_ssse3(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    const AxisTable& tab = *args.table;
    const GatherView& p = args.plan;
    for (int u = 0; u < p.units; ++u) {
        if (p.fits[u] == kByteUnit) {
            for (int q = 0; q < rows; ++q) horz_linear_span(tab, t[q], out[q], u * 16, u * 16 + 16);
            continue;
        }
        // A linear unit takes four slots, matching the four groups in linear_unit; a plan with
        // another layout would be read at the wrong positions.
        const std::size_t s = static_cast<std::size_t>(u) * 4;
        __m128i m[4], w[4];
        // A slot holds 16 mask bytes but eight 16-bit weights, hence the different strides.
        for (int g = 0; g < 4; ++g) m[g] = load128(&p.mask[(s + g) * 16]), w[g] = load128(&p.weight[(s + g) * 8]);
        for (int q = 0; q < rows; ++q) store128(out[q] + u * 16, linear_unit(p, s, t[q], m, w));
    }
    for (int q = 0; q < rows; ++q) horz_linear_span(tab, t[q], out[q], p.units * 16, tab.count);
}

// Follows the same unit-by-row order as the linear pass, with eight slots per unit because each
// group of four outputs uses two. Unit 2 starts at slot 16, so its masks begin at byte 256 and its
// weights at element 128.
void horz_cubic_ssse3(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    const AxisTable& tab = *args.table;
    const GatherView& p = args.plan;
    for (int u = 0; u < p.units; ++u) {
        if (p.fits[u] == kByteUnit) {
            for (int q = 0; q < rows; ++q) horz_cubic_span(tab, t[q], out[q], u * 16, u * 16 + 16);
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(u) * 8;
        __m128i m[8], w[8];
        for (int g = 0; g < 8; ++g) m[g] = load128(&p.mask[(s + g) * 16]), w[g] = load128(&p.weight[(s + g) * 8]);
        // kSharedUnit changes just the number of loads: masks and weights are still read from all
        // eight slots.
        const bool shared = p.fits[u] == kSharedUnit;
        for (int q = 0; q < rows; ++q) store128(out[q] + u * 16, cubic_unit(p, s, t[q], m, w, shared));
    }
    // Each row finishes its remaining columns through the table, from the first output not covered
    // by a unit.
    for (int q = 0; q < rows; ++q) horz_cubic_span(tab, t[q], out[q], p.units * 16, tab.count);
}

// Needs separate source and destination rows. For w = 20 the single block reads bytes 4..19, and
// the tail writes bytes 0..3 reversed at dst + 16.
void reverse_row_ssse3(const std::uint8_t* src, std::uint8_t* dst, int w) {
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) store128(dst + i, reverse_bytes128(load128(src + w - 16 - i)));
    };
    any_row<16>(w, body, [&](int i, int) { reverse_row_c(src, dst + i, w - i); });
}

// Both end blocks are read before the exchange. For w = 70 two swaps cover 0..31 and 38..69,
// leaving l = 32 and r = 22.
void reverse_in_place_ssse3(std::uint8_t* row, int w) {
    int l = 0, r = w - 16;
    for (; l + 16 <= r; l += 16, r -= 16) {
        const __m128i a = load128(row + l), b = load128(row + r);
        store128(row + l, reverse_bytes128(b));
        store128(row + r, reverse_bytes128(a));
    }
    // The middle has r + 16 - l bytes, 6 in the example of 70, and always fewer than 32; a row
    // below 16 bytes makes r negative and comes here whole.
    reverse_in_place_c(row + l, r + 16 > l ? r + 16 - l : 0);
}

}  // namespace zt_internal

namespace zt_internal {

namespace VFRAME_ISA {
namespace {

// Samples 3k (p), 3k + 1 (h1) and 3k + 2 (h2) of 8 pairs of a 3:2 row as words,
// from the 24 bytes at s.
inline void split32(const std::uint8_t* s, __m128i* p, __m128i* h1, __m128i* h2) {
    // The loads overlap, covering bytes 0..15 and 8..23, so nothing beyond the 24 bytes is read. A
    // mask value of -128 writes zero, which clears each word's high byte and lets the two partial
    // results be joined by OR. Sample 18, for example, is byte 10 of l1.
    const __m128i l0 = load128(s), l1 = load128(s + 8);
    *p = _mm_or_si128(_mm_shuffle_epi8(l0, _mm_setr_epi8(0, -128, 3, -128, 6, -128, 9, -128, 12, -128, 15, -128, -128,
                                                         -128, -128, -128)),
                      _mm_shuffle_epi8(l1, _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128,
                                                         -128, -128, 10, -128, 13, -128)));
    *h1 = _mm_or_si128(_mm_shuffle_epi8(l0, _mm_setr_epi8(1, -128, 4, -128, 7, -128, 10, -128, 13, -128, -128, -128,
                                                          -128, -128, -128, -128)),
                       _mm_shuffle_epi8(l1, _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 8,
                                                          -128, 11, -128, 14, -128)));
    *h2 = _mm_or_si128(_mm_shuffle_epi8(l0, _mm_setr_epi8(2, -128, 5, -128, 8, -128, 11, -128, 14, -128, -128, -128,
                                                          -128, -128, -128, -128)),
                       _mm_shuffle_epi8(l1, _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 9,
                                                          -128, 12, -128, 15, -128)));
}

}  // namespace
}  // namespace VFRAME_ISA

// Whole 8-pair blocks of the 3:2 row, then the byte form.
void down32_ssse3(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    // Three columns become two outputs: the average of the first column over both rows, then the
    // average of the other two columns over both rows. Columns 10, 20, 30 above 12, 22, 32 give
    // (22 + 1) >> 1 = 11 and (104 + 2) >> 2 = 26.
    auto blocks = [&](int whole) {
        const __m128i one = _mm_set1_epi16(1), two = _mm_set1_epi16(2);
        for (int k = 0; k < whole; k += 8) {
            __m128i pa, h1a, h2a, pb, h1b, h2b;
            split32(a + 3 * k, &pa, &h1a, &h2a);
            split32(b + 3 * k, &pb, &h1b, &h2b);
            const __m128i even = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(pa, pb), one), 1);
            const __m128i odd =
                _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(h1a, h2a), _mm_add_epi16(h1b, h2b)), two), 2);
            // Both results fit a byte, so shifting odd into the high byte stores the outputs in
            // even, odd order without a pack.
            store128(out + 2 * k, _mm_or_si128(even, _mm_slli_epi16(odd, 8)));
        }
    };
    // A pair advances the sources by three bytes and the output by two.
    any_row<8>(pairs, blocks, [&](int k, int n) { down32_c(a + 3 * k, b + 3 * k, out + 2 * k, n - k); });
}

namespace VFRAME_ISA {
namespace {

// The column sums of 8 outputs of the quarter 3:2 row (3 s[3k] + s[3k+1],
// s[3k+1] + 3 s[3k+2]) from the 16 bytes at p, of which the pairs read 12:
// bytes 0..11 with quarter_mask(0), 4..15 with quarter_mask(4).
inline __m128i quarter_columns(const std::uint8_t* p, __m128i mask) {
    // The weight bytes lie in memory as 3, 1, 1, 3. The multiply-add takes its first operand as
    // unsigned and its second as signed, so the samples must come first. Samples 10, 20, 30 give
    // 50 and 110; the largest sum is 1020.
    return _mm_maddubs_epi16(_mm_shuffle_epi8(load128(p), mask), _mm_set1_epi32(0x03010103));
}
// The middle sample of each triple appears twice because both outputs use it. An offset of 4 lets
// the second half load from s + 8 and still pick bytes 12..23, so the load ends at byte 24 of the
// block instead of passing it.
inline __m128i quarter_mask(int first) {
    return _mm_add_epi8(_mm_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11),
                        _mm_set1_epi8(static_cast<char>(first)));
}

}  // namespace
}  // namespace VFRAME_ISA

// Whole 8-pair blocks of the quarter 3:2 row, then the byte form: the column
// sums of each row by one shuffle and one multiply-add per 8 outputs, then
// the rows' weights.
void down32q_ssse3(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    auto blocks = [&](int whole) {
        const __m128i m0 = quarter_mask(0), m4 = quarter_mask(4);
        // With m = 0 row b has no weight and is not read here. (x + 2) >> 2 equals (4 * x + 8) >>
        // 4, so the shortcut gives the same bytes as the general path.
        if (m == 0) {
            const __m128i two = _mm_set1_epi16(2);
            for (int k = 0; k < whole; k += 8) {
                const std::uint8_t* s = a + 3 * k;
                const __m128i lo = _mm_srli_epi16(_mm_add_epi16(quarter_columns(s, m0), two), 2);
                const __m128i hi = _mm_srli_epi16(_mm_add_epi16(quarter_columns(s + 8, m4), two), 2);
                store128(out + 2 * k, _mm_packus_epi16(lo, hi));
            }
            // This leaves the lambda, not the function, so the tail can still run.
            return;
        }
        const __m128i wa = _mm_set1_epi16(static_cast<short>(4 - m)), wb = _mm_set1_epi16(static_cast<short>(m));
        const __m128i eight = _mm_set1_epi16(8);
        // Adds the column sums with row weights 4 - m and m, then divides by 16 with rounding.
        // Sums of 50 and 90 with m = 1 give (150 + 90 + 8) >> 4 = 15. For m in 0..4 the total is
        // at most 4088, well within a word.
        auto rows = [&](const std::uint8_t* sa, const std::uint8_t* sb, __m128i mask) {
            const __m128i v = _mm_add_epi16(_mm_mullo_epi16(quarter_columns(sa, mask), wa),
                                            _mm_mullo_epi16(quarter_columns(sb, mask), wb));
            return _mm_srli_epi16(_mm_add_epi16(v, eight), 4);
        };
        for (int k = 0; k < whole; k += 8) {
            const std::uint8_t *sa = a + 3 * k, *sb = b + 3 * k;
            store128(out + 2 * k, _mm_packus_epi16(rows(sa, sb, m0), rows(sa + 8, sb + 8, m4)));
        }
    };
    any_row<8>(pairs, blocks, [&](int k, int n) { down32q_c(a + 3 * k, b + 3 * k, m, out + 2 * k, n - k); });
}

// Whole 16-pair blocks of the quarter 1:2 row (bytes k .. k + 16 of each
// row), then the byte form: V of samples k.. and k + 1.. by one multiply-add
// of the interleaved rows per 8 samples, then the two columns' weights.
void up2q_ssse3(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    // With m = 0 the second row is multiplied by zero, so pointing b at a leaves the result
    // unchanged and avoids reading b, in the blocks and in the tail.
    if (m == 0) b = a;
    auto blocks = [&](int whole) {
        // The low byte weights row a and the high byte row b, matching the interleaved order of x
        // and y. For m = 1 the word is 0x0103, giving 3 * x + y.
        const __m128i w = _mm_set1_epi16(static_cast<short>((m << 8) | (4 - m))), eight = _mm_set1_epi16(8);
        auto v = [&](__m128i x, __m128i y, __m128i* lo, __m128i* hi) {
            *lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(x, y), w);
            *hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(x, y), w);
        };
        // (3 v0 + v1 + 8) >> 4 and (v0 + 3 v1 + 8) >> 4.
        auto outputs = [&](__m128i v0, __m128i v1, __m128i* e, __m128i* o) {
            // s holds the part common to both outputs; adding twice v0 or twice v1 completes the
            // 3:1 weights. With v0 = 40 and v1 = 80 the outputs are 208 >> 4 = 13 and 288 >> 4 =
            // 18.
            const __m128i s = _mm_add_epi16(_mm_add_epi16(v0, v1), eight);
            *e = _mm_srli_epi16(_mm_add_epi16(s, _mm_slli_epi16(v0, 1)), 4);
            *o = _mm_srli_epi16(_mm_add_epi16(s, _mm_slli_epi16(v1, 1)), 4);
        };
        for (int k = 0; k < whole; k += 16) {
            __m128i v0l, v0h, v1l, v1h, el, ol, eh, oh;
            v(load128(a + k), load128(b + k), &v0l, &v0h);
            // The right-hand neighbours come from a second load one byte on, so the last block
            // reads one byte past its 16 columns, and each row that is read needs pairs + 1 bytes.
            v(load128(a + k + 1), load128(b + k + 1), &v1l, &v1h);
            outputs(v0l, v1l, &el, &ol);
            outputs(v0h, v1h, &eh, &oh);
            const __m128i e = _mm_packus_epi16(el, eh), o = _mm_packus_epi16(ol, oh);
            // Interleaving restores left-to-right order, so each column's even output is followed
            // by its odd one.
            store128(out + 2 * k, _mm_unpacklo_epi8(e, o));
            store128(out + 2 * k + 16, _mm_unpackhi_epi8(e, o));
        }
    };
    any_row<16>(pairs, blocks, [&](int k, int n) { up2q_c(a + k, b + k, m, out + 2 * k, n - k); });
}

}  // namespace zt_internal
