// AVX2 kernels: vertical resize passes over 16 samples at a time, horizontal
// gathers with two shuffle slots per register (one per 128-bit lane), byte
// reversal and the transpose of the right-angle turns, 32 columns at a time;
// the 1:2 and 3:2 rows (by halves and, about pixel centres, by quarters), the
// 2:1 and the 2:3 rows of the linear code.
// No standard-library templates here: their instances would be compiled with
// AVX2 and could be picked by the linker for the plain code too.
#include <immintrin.h>

#include "zt_internal.h"
#include "row_any.h"
#include "simd_bytes128.h"
#include "simd_bytes256.h"

namespace zt_internal {
namespace VFRAME_ISA {
using namespace vframe_internal::VFRAME_ISA;
namespace {

inline __m256i bytes_to_words(const std::uint8_t* p) { return _mm256_cvtepu8_epi16(load128(p)); }

// The 32 bytes at p reversed, loaded as two halves in swapped lanes: no lane
// crossing, and no load that straddles a line when p is 16-byte aligned.
inline __m256i load_reversed32(const std::uint8_t* p) {
    const __m256i m = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9,
                                       8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_shuffle_epi8(load_lanes256(p + 16, p), m);
}

inline __m256i round_shift(__m256i v) { return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << 19)), 20); }

// a holds groups 0 and 2, b groups 1 and 3 (lane order): 16 bytes in order.
inline __m128i pack_unit(__m256i a, __m256i b) {
    const __m256i w = _mm256_packs_epi32(a, b);  // lane 0: groups 0, 1; lane 1: groups 2, 3
    return _mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
}

// Pairs 0..7 of the 1:2 row from the low 8 bytes of a0, b0 (samples k..) and
// a1, b1 (samples k + 1..): 16 outputs.
inline __m128i up2_pairs8(__m128i a0, __m128i a1, __m128i b0, __m128i b1) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(a1, zero)),
                                    _mm_add_epi16(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero)));
    const __m128i odd = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(2)), 2), zero);
    return _mm_unpacklo_epi8(_mm_avg_epu8(a0, b0), odd);
}

inline __m128i load64(const std::uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load32(const std::uint8_t* p) {
    int v;
    __builtin_memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// A prefetch of the line `distance` bytes past p, an address that may lie
// outside every array (hence the arithmetic on the integer).
inline void prefetch_ahead(const std::uint8_t* p, int distance) {
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) + distance), _MM_HINT_T0);
}

// Samples 3k (p), 3k + 1 (h1) and 3k + 2 (h2) of 16 pairs of a 3:2 row as
// words, from the 48 bytes at s: pairs 0..7 in lane 0, 8..15 in lane 1, with
// the shuffles of the SSSE3 row in each lane.
inline void split32(const std::uint8_t* s, __m256i* p, __m256i* h1, __m256i* h2) {
    const __m256i l0 = load_lanes256(s, s + 24), l1 = load_lanes256(s + 8, s + 32);
    auto pick = [](__m256i v, __m128i m) { return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(m)); };
    *p = _mm256_or_si256(
        pick(l0, _mm_setr_epi8(0, -128, 3, -128, 6, -128, 9, -128, 12, -128, 15, -128, -128, -128, -128, -128)),
        pick(l1, _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 10, -128, 13,
                               -128)));
    *h1 = _mm256_or_si256(
        pick(l0, _mm_setr_epi8(1, -128, 4, -128, 7, -128, 10, -128, 13, -128, -128, -128, -128, -128, -128, -128)),
        pick(l1,
             _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 8, -128, 11, -128, 14, -128)));
    *h2 = _mm256_or_si256(
        pick(l0, _mm_setr_epi8(2, -128, 5, -128, 8, -128, 11, -128, 14, -128, -128, -128, -128, -128, -128, -128)),
        pick(l1,
             _mm_setr_epi8(-128, -128, -128, -128, -128, -128, -128, -128, -128, -128, 9, -128, 12, -128, 15, -128)));
}

}  // namespace
}  // namespace VFRAME_ISA

using namespace VFRAME_ISA;

void vert_linear_avx2(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n) {
    const __m256i w = _mm256_set1_epi16(static_cast<short>(w1));
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            const __m256i va = bytes_to_words(a + i), vb = bytes_to_words(b + i);
            const __m256i d = _mm256_slli_epi16(_mm256_sub_epi16(vb, va), 7);
            store256(out + i, _mm256_add_epi16(_mm256_slli_epi16(va, 6), _mm256_mulhrs_epi16(d, w)));
        }
    };
    auto tail = [&](int i, int) { vert_linear_c(a + i, b + i, w1, out + i, n - i); };
    any_row<16>(n, body, tail);
}

void vert_cubic_avx2(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n) {
    const __m256i w0 = _mm256_set1_epi16(w[0]), w1 = _mm256_set1_epi16(w[1]);
    const __m256i w2 = _mm256_set1_epi16(w[2]), w3 = _mm256_set1_epi16(w[3]);
    auto sum16 = [&](int i) {
        __m256i s = _mm256_mulhrs_epi16(_mm256_slli_epi16(bytes_to_words(rows[0] + i), 7), w0);
        s = _mm256_add_epi16(s, _mm256_mulhrs_epi16(_mm256_slli_epi16(bytes_to_words(rows[1] + i), 7), w1));
        s = _mm256_add_epi16(s, _mm256_mulhrs_epi16(_mm256_slli_epi16(bytes_to_words(rows[2] + i), 7), w2));
        return _mm256_add_epi16(s, _mm256_mulhrs_epi16(_mm256_slli_epi16(bytes_to_words(rows[3] + i), 7), w3));
    };
    auto body = [&](int whole) {
        int i = 0;
        for (; i + 32 <= whole; i += 32) {  // two independent chains
            const __m256i a = sum16(i), b = sum16(i + 16);
            store256(out + i, a);
            store256(out + i + 16, b);
        }
        if (i < whole) store256(out + i, sum16(i));
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
        vert_cubic_c(rest, w, out + i, n - i);
    };
    any_row<16>(n, body, tail);
}

void horz_nearest_avx2(const HorzArgs& args, const std::uint8_t* row, int, std::uint8_t* out) {
    const AxisTable& t = *args.table;
    const GatherView& p = args.plan;
    for (int u = 0; u < p.units; ++u) {
        std::uint8_t* o = out + u * 32;
        if (p.fits[u] == kByteUnit) {
            horz_nearest_span(t, row, out, u * 32, u * 32 + 32);
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(u) * p.slots;
        const __m256i a =
            _mm256_shuffle_epi8(load_lanes256(row + p.base[s], row + p.base[s + 1]), load256(&p.mask[s * 16]));
        if (p.slots == 2) {
            store256(o, a);
        } else if (p.slots == 8) {  // groups of 4 outputs at their bytes in each lane
            __m256i v = a;
            for (int q = 2; q < 8; q += 2)
                v = _mm256_or_si256(v, _mm256_shuffle_epi8(load_lanes256(row + p.base[s + q], row + p.base[s + q + 1]),
                                                           load256(&p.mask[(s + q) * 16])));
            store256(o, v);
        } else {  // slots hold groups 0, 2 and 1, 3 of 8 outputs
            const __m256i b = _mm256_shuffle_epi8(load_lanes256(row + p.base[s + 2], row + p.base[s + 3]),
                                                  load256(&p.mask[(s + 2) * 16]));
            store256(o, _mm256_unpacklo_epi64(a, b));
        }
    }
    horz_nearest_span(t, row, out, p.units * 32, t.count);
}

namespace VFRAME_ISA {
namespace {

// Two slots, one per lane, with their shuffle and weights already loaded.
inline __m256i slot_pair(const GatherView& p, std::size_t s, const std::int16_t* v, __m256i m, __m256i w) {
    return _mm256_madd_epi16(_mm256_shuffle_epi8(load_lanes256(v + p.base[s], v + p.base[s + 1]), m), w);
}

// The 32-bit pairs of int16 values at v + idx[i], one per 32-bit lane.
inline __m256i gather_pairs(const std::int16_t* v, __m256i idx) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(v), idx, 2);
}

// A pair-gather unit of 16 linear outputs for `rows` rows.
inline void linear_pairs(const GatherView& p, int u, const std::int16_t* const t[], std::uint8_t* const out[],
                         int rows) {
    const __m256i ia = load256(&p.window[u * 16]), ib = load256(&p.window[u * 16 + 8]);
    const __m256i wa = load256(&p.window_weight[u * 32]), wb = load256(&p.window_weight[u * 32 + 16]);
    for (int q = 0; q < rows; ++q) {
        const __m256i a = _mm256_madd_epi16(gather_pairs(t[q], ia), wa);
        const __m256i b = _mm256_madd_epi16(gather_pairs(t[q], ib), wb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[q] + u * 16), pack_unit(round_shift(a), round_shift(b)));
    }
}

// A unit of 16 linear outputs whose pairs come from 16-byte loads of two
// outputs each, two loads per lane of a register.
inline void linear_halves(const GatherView& p, int u, const std::int16_t* const t[], std::uint8_t* const out[],
                          int rows) {
    const int* b = &p.half_base[u * 8];
    const std::uint8_t* m = &p.half_mask[u * 8 * 16];
    const __m256i m0 = load256(m), m1 = load256(m + 32), m2 = load256(m + 64), m3 = load256(m + 96);
    const __m256i wa = load256(&p.window_weight[u * 32]), wb = load256(&p.window_weight[u * 32 + 16]);
    for (int q = 0; q < rows; ++q) {
        const std::int16_t* v = t[q];
        const __m256i pa = _mm256_or_si256(_mm256_shuffle_epi8(load_lanes256(v + b[0], v + b[1]), m0),
                                           _mm256_shuffle_epi8(load_lanes256(v + b[2], v + b[3]), m1));
        const __m256i pb = _mm256_or_si256(_mm256_shuffle_epi8(load_lanes256(v + b[4], v + b[5]), m2),
                                           _mm256_shuffle_epi8(load_lanes256(v + b[6], v + b[7]), m3));
        const __m256i a = _mm256_madd_epi16(pa, wa), c = _mm256_madd_epi16(pb, wb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[q] + u * 16), pack_unit(round_shift(a), round_shift(c)));
    }
}

// The same for cubic outputs: taps 0, 1 from the window's start, 2, 3 from two
// values on.
inline void cubic_pairs(const GatherView& p, int u, const std::int16_t* const t[], std::uint8_t* const out[],
                        int rows) {
    const __m256i ia = load256(&p.window[u * 16]), ib = load256(&p.window[u * 16 + 8]);
    const std::int16_t* w = &p.window_weight[u * 64];
    const __m256i wa01 = load256(w), wa23 = load256(w + 16), wb01 = load256(w + 32), wb23 = load256(w + 48);
    for (int q = 0; q < rows; ++q) {
        const std::int16_t* v = t[q];
        const __m256i a = _mm256_add_epi32(_mm256_madd_epi16(gather_pairs(v, ia), wa01),
                                           _mm256_madd_epi16(gather_pairs(v + 2, ia), wa23));
        const __m256i b = _mm256_add_epi32(_mm256_madd_epi16(gather_pairs(v, ib), wb01),
                                           _mm256_madd_epi16(gather_pairs(v + 2, ib), wb23));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[q] + u * 16), pack_unit(round_shift(a), round_shift(b)));
    }
}

// The same for cubic outputs: each load shuffled twice, for the pairs of taps
// 0, 1 and of taps 2, 3.
inline void cubic_halves(const GatherView& p, int u, const std::int16_t* const t[], std::uint8_t* const out[],
                         int rows) {
    const int* b = &p.half_base[u * 8];
    const std::uint8_t* m = &p.half_mask[u * 2 * 8 * 16];
    __m256i m01[4], m23[4];
    for (int k = 0; k < 4; ++k) m01[k] = load256(m + 32 * k), m23[k] = load256(m + 128 + 32 * k);
    const std::int16_t* w = &p.window_weight[u * 64];
    const __m256i wa01 = load256(w), wa23 = load256(w + 16), wb01 = load256(w + 32), wb23 = load256(w + 48);
    for (int q = 0; q < rows; ++q) {
        const std::int16_t* v = t[q];
        __m256i l[4];
        for (int k = 0; k < 4; ++k) l[k] = load_lanes256(v + b[2 * k], v + b[2 * k + 1]);
        auto pairs = [&](int r, const __m256i* mk) {
            return _mm256_or_si256(_mm256_shuffle_epi8(l[2 * r], mk[2 * r]),
                                   _mm256_shuffle_epi8(l[2 * r + 1], mk[2 * r + 1]));
        };
        const __m256i a =
            _mm256_add_epi32(_mm256_madd_epi16(pairs(0, m01), wa01), _mm256_madd_epi16(pairs(0, m23), wa23));
        const __m256i c =
            _mm256_add_epi32(_mm256_madd_epi16(pairs(1, m01), wb01), _mm256_madd_epi16(pairs(1, m23), wb23));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[q] + u * 16), pack_unit(round_shift(a), round_shift(c)));
    }
}

}  // namespace
}  // namespace VFRAME_ISA

void horz_linear_avx2(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    const AxisTable& tab = *args.table;
    const GatherView& p = args.plan;
    for (int u = 0; u < p.units; ++u) {
        if (p.fits[u] == kHalfUnit) {
            linear_halves(p, u, t, out, rows);
            continue;
        }
        if (p.fits[u] == kPairUnit) {
            linear_pairs(p, u, t, out, rows);
            continue;
        }
        if (p.fits[u] == kByteUnit) {
            for (int q = 0; q < rows; ++q) horz_linear_span(tab, t[q], out[q], u * 16, u * 16 + 16);
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(u) * 4;
        const __m256i m0 = load256(&p.mask[s * 16]), w0 = load256(&p.weight[s * 8]);
        const __m256i m1 = load256(&p.mask[(s + 2) * 16]), w1 = load256(&p.weight[(s + 2) * 8]);
        for (int q = 0; q < rows; ++q)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out[q] + u * 16),
                pack_unit(round_shift(slot_pair(p, s, t[q], m0, w0)), round_shift(slot_pair(p, s + 2, t[q], m1, w1))));
    }
    for (int q = 0; q < rows; ++q) horz_linear_span(tab, t[q], out[q], p.units * 16, tab.count);
}

void horz_cubic_avx2(const HorzArgs& args, const std::int16_t* const t[], std::uint8_t* const out[], int rows) {
    const AxisTable& tab = *args.table;
    const GatherView& p = args.plan;
    for (int u = 0; u < p.units; ++u) {
        if (p.fits[u] == kHalfUnit) {
            cubic_halves(p, u, t, out, rows);
            continue;
        }
        if (p.fits[u] == kPairUnit) {
            cubic_pairs(p, u, t, out, rows);
            continue;
        }
        if (p.fits[u] == kByteUnit) {
            for (int q = 0; q < rows; ++q) horz_cubic_span(tab, t[q], out[q], u * 16, u * 16 + 16);
            continue;
        }
        const std::size_t s = static_cast<std::size_t>(u) * 8;
        __m256i m[4], w[4];
        for (int k = 0; k < 4; ++k)
            m[k] = load256(&p.mask[(s + 2 * k) * 16]), w[k] = load256(&p.weight[(s + 2 * k) * 8]);
        if (p.fits[u] == kSharedUnit) {  // both slots of a group share one load
            for (int q = 0; q < rows; ++q) {
                const std::int16_t* v = t[q];
                const __m256i v02 = load_lanes256(v + p.base[s], v + p.base[s + 1]);
                const __m256i v13 = load_lanes256(v + p.base[s + 4], v + p.base[s + 5]);
                const __m256i a = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v02, m[0]), w[0]),
                                                   _mm256_madd_epi16(_mm256_shuffle_epi8(v02, m[1]), w[1]));
                const __m256i b = _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v13, m[2]), w[2]),
                                                   _mm256_madd_epi16(_mm256_shuffle_epi8(v13, m[3]), w[3]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out[q] + u * 16),
                                 pack_unit(round_shift(a), round_shift(b)));
            }
            continue;
        }
        for (int q = 0; q < rows; ++q) {
            const std::int16_t* v = t[q];
            const __m256i a = _mm256_add_epi32(slot_pair(p, s, v, m[0], w[0]), slot_pair(p, s + 2, v, m[1], w[1]));
            const __m256i b = _mm256_add_epi32(slot_pair(p, s + 4, v, m[2], w[2]), slot_pair(p, s + 6, v, m[3], w[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[q] + u * 16), pack_unit(round_shift(a), round_shift(b)));
        }
    }
    for (int q = 0; q < rows; ++q) horz_cubic_span(tab, t[q], out[q], p.units * 16, tab.count);
}

void reverse_row_avx2(const std::uint8_t* src, std::uint8_t* dst, int w) {
    int i = 0;
    // Stores aligned to 32 bytes in the destination: stores that straddle
    // cache lines cost twice.
    const int head = static_cast<int>((32 - (reinterpret_cast<std::uintptr_t>(dst) & 31)) & 31);
    if (w >= 64) {
        // One unaligned vector covers the head; the aligned stores that follow
        // rewrite part of it with the same bytes.
        if (head) store256(dst, load_reversed32(src + w - 32));
        i = head;
        for (; i + 64 <= w; i += 64) {
            const __m256i a = load_reversed32(src + w - 32 - i), b = load_reversed32(src + w - 64 - i);
            _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
        }
        for (; i + 32 <= w; i += 32)
            _mm256_store_si256(reinterpret_cast<__m256i*>(dst + i), load_reversed32(src + w - 32 - i));
    }
    for (; i + 32 <= w; i += 32) store256(dst + i, load_reversed32(src + w - 32 - i));
    reverse_row_ssse3(src, dst + i, w - i);
}

void reverse_in_place_avx2(std::uint8_t* row, int w) {
    int l = 0, r = w - 32;
    for (; l + 32 <= r; l += 32, r -= 32) {
        const __m256i a = load_reversed32(row + l), b = load_reversed32(row + r);
        store256(row + l, b);
        store256(row + r, a);
    }
    reverse_in_place_ssse3(row + l, r + 32 > l ? r + 32 - l : 0);
}

// The SSE2 interleaving network on both lanes at once: lane 0 carries source
// rows 0..15 and lane 1 rows 16..31, so each destination row gets 32 bytes.
void transpose32_avx2(const std::uint8_t* const src[32], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i x[16], y[16];
        for (int j = 0; j < 16; ++j) x[j] = load_lanes256(src[j] + i, src[j + 16] + i);
        interleave_round256(x, y);
        interleave_round256(y, x);
        interleave_round256(x, y);
        interleave_round256(y, x);
        for (int k = 0; k < 16; ++k) store256(dst + (i + k) * dst_stride, x[k]);
    }
    if (i == n) return;
    const std::uint8_t* rest[32];
    for (int j = 0; j < 32; ++j) rest[j] = src[j] + i;
    transpose32_c(rest, dst + i * dst_stride, dst_stride, n - i);
}

// Pairs 0 .. pairs - 1 of the 1:2 row, pairs a multiple of 4: 32-pair blocks,
// a 16-pair block left to the SSE2 row, then blocks of 8 and 4 pairs.
static void up2_groups(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    const __m256i zero = _mm256_setzero_si256(), two = _mm256_set1_epi16(2);
    int k = 0;
    // A row taken whole (every other row at 1:2): out[2k] = a[k] and
    // out[2k+1] = (2a[k] + 2a[k+1] + 2) >> 2 = (a[k] + a[k+1] + 1) >> 1, a byte average.
    for (; a == b && k + 32 <= pairs; k += 32) {
        const __m256i a0 = load256(a + k), odd = _mm256_avg_epu8(a0, load256(a + k + 1));
        const __m256i p0 = _mm256_unpacklo_epi8(a0, odd), p1 = _mm256_unpackhi_epi8(a0, odd);
        store256(out + 2 * k, _mm256_permute2x128_si256(p0, p1, 0x20));
        store256(out + 2 * k + 32, _mm256_permute2x128_si256(p0, p1, 0x31));
    }
    for (; k + 32 <= pairs; k += 32) {
        const __m256i a0 = load256(a + k), a1 = load256(a + k + 1);
        const __m256i b0 = load256(b + k), b1 = load256(b + k + 1);
        const __m256i even = _mm256_avg_epu8(a0, b0);
        const __m256i lo =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(a0, zero), _mm256_unpacklo_epi8(a1, zero)),
                             _mm256_add_epi16(_mm256_unpacklo_epi8(b0, zero), _mm256_unpacklo_epi8(b1, zero)));
        const __m256i hi =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(a0, zero), _mm256_unpackhi_epi8(a1, zero)),
                             _mm256_add_epi16(_mm256_unpackhi_epi8(b0, zero), _mm256_unpackhi_epi8(b1, zero)));
        // In lane order, as the loads: pairs 0..15 in lane 0, 16..31 in lane 1.
        const __m256i odd = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(lo, two), 2),
                                                _mm256_srli_epi16(_mm256_add_epi16(hi, two), 2));
        const __m256i p0 = _mm256_unpacklo_epi8(even, odd);  // pairs 0..7, 16..23
        const __m256i p1 = _mm256_unpackhi_epi8(even, odd);  // pairs 8..15, 24..31
        store256(out + 2 * k, _mm256_permute2x128_si256(p0, p1, 0x20));
        store256(out + 2 * k + 32, _mm256_permute2x128_si256(p0, p1, 0x31));
    }
    const int sixteens = (pairs - k) / 16 * 16;  // whole blocks: the SSE2 row has no rest
    // Only when a block is left: the call runs once per row, and its own
    // any_row costs more than the test.
    if (sixteens) up2_sse2(a + k, b + k, out + 2 * k, sixteens);
    k += sixteens;
    for (; k + 8 <= pairs; k += 8)
        store128(out + 2 * k, up2_pairs8(load64(a + k), load64(a + k + 1), load64(b + k), load64(b + k + 1)));
    for (; k + 4 <= pairs; k += 4)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * k),
                         up2_pairs8(load32(a + k), load32(a + k + 1), load32(b + k), load32(b + k + 1)));
}

// Whole 4-pair groups in blocks of 32, 16 (the SSE2 row), 8 and 4 pairs, then
// the byte form. Shorter blocks leave the byte form at most 3 pairs: at 1:2 a
// 4K row has 15 after the 16-pair blocks.
void up2_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    any_row<4>(
        pairs, [&](int whole) { up2_groups(a, b, out, whole); },
        [&](int k, int n) { up2_c(a + k, b + k, out + 2 * k, n - k); });
}

// Whole 32-output blocks of the 2:1 row, then one 16-output block, then the
// byte form.
void down2_avx2(const std::uint8_t* a, std::uint8_t* out, int n) {
    auto blocks = [&](int whole) {
        const __m256i low = _mm256_set1_epi16(0x00FF);
        int i = 0;
        for (; i + 32 <= whole; i += 32) {
            const __m256i v0 = load256(a + 2 * i), v1 = load256(a + 2 * i + 32);
            // Lane by lane: outputs 0..7, 16..23 | 8..15, 24..31; the quarters put back in order.
            const __m256i p = _mm256_packus_epi16(_mm256_and_si256(v0, low), _mm256_and_si256(v1, low));
            store256(out + i, _mm256_permute4x64_epi64(p, 0xD8));
        }
        if (i < whole) {
            // The one 16-output block left, here rather than through the SSE2
            // row: without a call the row needs no stack frame.
            const __m128i low8 = _mm_set1_epi16(0x00FF);
            store128(out + i, _mm_packus_epi16(_mm_and_si128(load128(a + 2 * i), low8),
                                               _mm_and_si128(load128(a + 2 * i + 16), low8)));
        }
    };
    any_row<16>(n, blocks, [&](int i, int end) { down2_c(a + 2 * i, out + i, end - i); });
}

namespace VFRAME_ISA {
namespace {

// One row of the vertical linear pass on words of source samples, as vert_linear.
inline __m256i vert_words(__m256i a, __m256i b, __m256i w) {
    return _mm256_add_epi16(_mm256_slli_epi16(a, 6),
                            _mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(b, a), 7), w));
}

// Per lane, 8 triples of the 2:3 row from the bytes 2k.. (a0, b0) and 2k + 1..
// (a1, b1) of rows a and b: outputs 0..15 of the lane's 24 in *lo, 16..23 in
// the low half of *hi. kCentre: the row about pixel centres (output 3k from
// t[2k] and t[2k + 1] by halves, 3k + 1 and 3k + 2 from t[2k + 1] and
// t[2k + 2] with w1 and w2); else output 3k is t[2k].
template <bool kCentre>
inline void up23_lanes(__m256i a0, __m256i a1, __m256i b0, __m256i b1, __m256i wv, __m256i w1, __m256i w2, __m256i* lo,
                       __m256i* hi) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i te = vert_words(_mm256_and_si256(a0, low), _mm256_and_si256(b0, low), wv);  // t[2k]
    const __m256i to = vert_words(_mm256_and_si256(a1, low), _mm256_and_si256(b1, low), wv);  // t[2k + 1]
    const __m256i tn = vert_words(_mm256_srli_epi16(a1, 8), _mm256_srli_epi16(b1, 8), wv);    // t[2k + 2]
    auto weigh = [](__m256i p, __m256i q, __m256i w) {
        return _mm256_packs_epi32(round_shift(_mm256_madd_epi16(_mm256_unpacklo_epi16(p, q), w)),
                                  round_shift(_mm256_madd_epi16(_mm256_unpackhi_epi16(p, q), w)));
    };
    __m256i x0, x1;
    if (kCentre) {  // (te + to) * 8192 rounded at 2^20, in words: te + to < 2^15
        x0 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(te, to), _mm256_set1_epi16(64)), 7);
        x1 = weigh(to, tn, w1);
    } else {
        x0 = _mm256_srli_epi16(_mm256_add_epi16(te, _mm256_set1_epi16(32)), 6);
        x1 = weigh(te, to, w1);
    }
    const __m256i x2 = weigh(to, tn, w2);
    const __m256i b01 = _mm256_packus_epi16(x0, x1);  // per lane: x0 of 8 triples, then x1
    const __m256i b22 = _mm256_packus_epi16(x2, x2);
    auto take = [](__m256i v, __m128i m) { return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(m)); };
    const char z = -128;
    *lo = _mm256_or_si256(take(b01, _mm_setr_epi8(0, 8, z, 1, 9, z, 2, 10, z, 3, 11, z, 4, 12, z, 5)),
                          take(b22, _mm_setr_epi8(z, z, 0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z)));
    *hi = _mm256_or_si256(take(b01, _mm_setr_epi8(13, z, 6, 14, z, 7, 15, z, z, z, z, z, z, z, z, z)),
                          take(b22, _mm_setr_epi8(z, 5, z, z, 6, z, z, 7, z, z, z, z, z, z, z, z)));
}

}  // namespace
}  // namespace VFRAME_ISA

using namespace VFRAME_ISA;

// Distance in bytes of the 3:2 row's prefetches ahead of its loads (past the
// row's end they reach the next rows; a prefetch never faults). Measured on
// 4K planes: 4 KiB halves the time of none, 6 KiB gains a little more.
constexpr int kRowPrefetch = 6144;

// Pairs 0 .. pairs - 1 of the 3:2 row, pairs a multiple of 8.
static void down32_blocks(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    const __m256i one = _mm256_set1_epi16(1), two = _mm256_set1_epi16(2);
    int k = 0;
    // A row taken whole: out[2k] = a[3k], out[2k+1] = (a[3k+1] + a[3k+2] + 1) >> 1.
    for (; a == b && k + 16 <= pairs; k += 16) {
        __m256i p, h1, h2;
        prefetch_ahead(a + 3 * k, kRowPrefetch);
        split32(a + 3 * k, &p, &h1, &h2);
        const __m256i odd = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(h1, h2), one), 1);
        store256(out + 2 * k, _mm256_or_si256(p, _mm256_slli_epi16(odd, 8)));
    }
    for (; k + 16 <= pairs; k += 16) {
        __m256i pa, h1a, h2a, pb, h1b, h2b;
        // Every source row is read once here, as a stream of two rows: the
        // processor's own prefetch falls behind on planes larger than the cache.
        prefetch_ahead(a + 3 * k, kRowPrefetch);
        prefetch_ahead(b + 3 * k, kRowPrefetch);
        split32(a + 3 * k, &pa, &h1a, &h2a);
        split32(b + 3 * k, &pb, &h1b, &h2b);
        const __m256i even = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(pa, pb), one), 1);
        const __m256i odd = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(h1a, h2a), _mm256_add_epi16(h1b, h2b)), two), 2);
        store256(out + 2 * k, _mm256_or_si256(even, _mm256_slli_epi16(odd, 8)));
    }
    // Only when a block is left: the call runs once per row, and its own
    // any_row costs more than the block test.
    if (k < pairs) down32_ssse3(a + 3 * k, b + 3 * k, out + 2 * k, pairs - k);
}

// Whole 16-pair blocks of the 3:2 row, an 8-pair block left to the SSSE3 row,
// then the byte form.
void down32_avx2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    any_row<8>(
        pairs, [&](int whole) { down32_blocks(a, b, out, whole); },
        [&](int k, int n) { down32_c(a + 3 * k, b + 3 * k, out + 2 * k, n - k); });
}

namespace VFRAME_ISA {
namespace {

// The column sums of 16 outputs of the quarter 3:2 row, as the SSSE3 row's:
// outputs 0..7 from the bytes at p (lane 0), 8..15 from those at p + 8 (lane 1).
inline __m256i quarter_columns(const std::uint8_t* p, __m256i mask) {
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(load_lanes256(p, p + 8), mask), _mm256_set1_epi32(0x03010103));
}

}  // namespace
}  // namespace VFRAME_ISA

// Pairs 0 .. pairs - 1 of the quarter 3:2 row, pairs a multiple of 8.
static void down32q_blocks(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    const __m256i mask = _mm256_setr_epi8(0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 4, 5, 5, 6, 7, 8, 8, 9, 10,
                                          11, 11, 12, 13, 14, 14, 15);
    int k = 0;
    if (m == 0) {
        const __m256i two = _mm256_set1_epi16(2);
        for (; k + 16 <= pairs; k += 16) {
            const std::uint8_t* s = a + 3 * k;
            prefetch_ahead(s, kRowPrefetch);
            const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(quarter_columns(s, mask), two), 2);
            const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(quarter_columns(s + 24, mask), two), 2);
            store256(out + 2 * k, _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
        }
    } else {
        const __m256i wa = _mm256_set1_epi16(static_cast<short>(4 - m)), wb = _mm256_set1_epi16(static_cast<short>(m));
        const __m256i eight = _mm256_set1_epi16(8);
        auto rows = [&](const std::uint8_t* sa, const std::uint8_t* sb) {
            const __m256i v = _mm256_add_epi16(_mm256_mullo_epi16(quarter_columns(sa, mask), wa),
                                               _mm256_mullo_epi16(quarter_columns(sb, mask), wb));
            return _mm256_srli_epi16(_mm256_add_epi16(v, eight), 4);
        };
        for (; k + 16 <= pairs; k += 16) {
            const std::uint8_t *sa = a + 3 * k, *sb = b + 3 * k;
            prefetch_ahead(sa, kRowPrefetch);
            prefetch_ahead(sb, kRowPrefetch);
            store256(out + 2 * k,
                     _mm256_permute4x64_epi64(_mm256_packus_epi16(rows(sa, sb), rows(sa + 24, sb + 24)), 0xD8));
        }
    }
    if (k < pairs) down32q_ssse3(a + 3 * k, b + 3 * k, m, out + 2 * k, pairs - k);
}

// Pairs 0 .. pairs - 1 of the quarter 1:2 row, as the SSSE3 row's, pairs a
// multiple of 16: 32 pairs per block (bytes k .. k + 32), a 16-pair block left
// to the SSSE3 row.
static void up2q_blocks(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    const __m256i w = _mm256_set1_epi16(static_cast<short>((m << 8) | (4 - m)));
    const __m256i round = _mm256_set1_epi16(1 << 11);
    // (3 v0 + v1 + 8) >> 4 and (v0 + 3 v1 + 8) >> 4 by a rounding multiply
    // by 2^11 (the sums are below 2^12).
    auto outputs = [&](__m256i v0, __m256i v1, __m256i* e, __m256i* o) {
        const __m256i s = _mm256_add_epi16(v0, v1);
        *e = _mm256_mulhrs_epi16(_mm256_add_epi16(s, _mm256_slli_epi16(v0, 1)), round);
        *o = _mm256_mulhrs_epi16(_mm256_add_epi16(s, _mm256_slli_epi16(v1, 1)), round);
    };
    int k = 0;
    for (; k + 32 <= pairs; k += 32) {
        // V of samples k.. per lane: v0l 0..7 (lane 1: 16..23), v0h 8..15
        // (24..31); of samples k + 1..: v1l from those, v1h from loads at k + 1.
        const __m256i xa = load256(a + k), xb = load256(b + k);
        const __m256i v0l = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(xa, xb), w);
        const __m256i v0h = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(xa, xb), w);
        const __m256i v1l = _mm256_alignr_epi8(v0h, v0l, 2);
        const __m256i v1h = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(load256(a + k + 1), load256(b + k + 1)), w);
        __m256i el, ol, eh, oh;
        outputs(v0l, v1l, &el, &ol);
        outputs(v0h, v1h, &eh, &oh);
        // Per lane: samples 0..15 of the lane's 16 in order.
        const __m256i e = _mm256_packus_epi16(el, eh), o = _mm256_packus_epi16(ol, oh);
        const __m256i lo = _mm256_unpacklo_epi8(e, o), hi = _mm256_unpackhi_epi8(e, o);
        store256(out + 2 * k, _mm256_permute2x128_si256(lo, hi, 0x20));
        store256(out + 2 * k + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    if (k < pairs) up2q_ssse3(a + k, b + k, m, out + 2 * k, pairs - k);
}

// Whole 16-pair blocks of the quarter 1:2 row (32-pair blocks, then one of
// 16), then the byte form.
void up2q_avx2(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    if (m == 0) b = a;
    any_row<16>(
        pairs, [&](int whole) { up2q_blocks(a, b, m, out, whole); },
        [&](int k, int n) { up2q_c(a + k, b + k, m, out + 2 * k, n - k); });
}

// Whole 16-pair blocks of the quarter 3:2 row, an 8-pair block left to the
// SSSE3 row, then the byte form.
void down32q_avx2(const std::uint8_t* a, const std::uint8_t* b, int m, std::uint8_t* out, int pairs) {
    any_row<8>(
        pairs, [&](int whole) { down32q_blocks(a, b, m, out, whole); },
        [&](int k, int n) { down32q_c(a + 3 * k, b + 3 * k, m, out + 2 * k, n - k); });
}

// Triples 0 .. triples - 1 of the 2:3 row (kCentre: about pixel centres),
// triples a multiple of 8.
template <bool kCentre>
static void up23_blocks(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4],
                        std::uint8_t* out, int triples) {
    const __m256i wv = _mm256_set1_epi16(static_cast<short>(w1));
    auto pair = [](std::int16_t lo, std::int16_t hi) {
        return _mm256_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(lo)) |
                                 static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(hi)) << 16));
    };
    const __m256i wa = pair(w[0], w[1]), wb = pair(w[2], w[3]);
    int k = 0;
    __m256i lo, hi;
    for (; k + 16 <= triples; k += 16) {  // reads bytes 2k .. 2k + 32
        up23_lanes<kCentre>(load256(a + 2 * k), load256(a + 2 * k + 1), load256(b + 2 * k), load256(b + 2 * k + 1), wv,
                            wa, wb, &lo, &hi);
        std::uint8_t* o = out + 3 * k;
        store128(o, _mm256_castsi256_si128(lo));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm256_castsi256_si128(hi));
        store128(o + 24, _mm256_extracti128_si256(lo, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 40), _mm256_extracti128_si256(hi, 1));
    }
    for (; k + 8 <= triples; k += 8) {  // reads bytes 2k .. 2k + 16
        up23_lanes<kCentre>(load_lanes256(a + 2 * k, a + 2 * k), load_lanes256(a + 2 * k + 1, a + 2 * k + 1),
                            load_lanes256(b + 2 * k, b + 2 * k), load_lanes256(b + 2 * k + 1, b + 2 * k + 1), wv, wa,
                            wb, &lo, &hi);
        std::uint8_t* o = out + 3 * k;
        store128(o, _mm256_castsi256_si128(lo));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16), _mm256_castsi256_si128(hi));
    }
}

// Whole 16-triple blocks of the 2:3 row, then 8-triple blocks (lane 0 only),
// then the byte form.
void up23_avx2(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
               int triples) {
    any_row<8>(
        triples, [&](int whole) { up23_blocks<false>(a, b, w1, w, out, whole); },
        [&](int k, int n) { up23_c(a + 2 * k, b + 2 * k, w1, w, out + 3 * k, n - k); });
}

// The same for the 2:3 row about pixel centres.
void up23c_avx2(const std::uint8_t* a, const std::uint8_t* b, int w1, const std::int16_t w[4], std::uint8_t* out,
                int triples) {
    any_row<8>(
        triples, [&](int whole) { up23_blocks<true>(a, b, w1, w, out, whole); },
        [&](int k, int n) { up23c_c(a + 2 * k, b + 2 * k, w1, w, out + 3 * k, n - k); });
}

}  // namespace zt_internal
