// SSE2 kernels: the vertical resize passes, row reversal and the 16 x 16 byte
// transpose of the right-angle turns. Every x86-64 processor runs them.
#include <emmintrin.h>

#include "zt_internal.h"
#include "row_any.h"
#include "simd_bytes128.h"

namespace zt_internal {

namespace VFRAME_ISA {
using namespace vframe_internal::VFRAME_ISA;
namespace {

// (x * w + 2^14) >> 15 per 16-bit lane, as pmulhrsw computes it, for products
// whose value >> 14 fits 16 bits.
inline __m128i mulhrs(__m128i x, __m128i w) {
    // The signed 32-bit product is rebuilt from its halves: hi carries the sign and upper bits, lo
    // the lower 16 bits.
    const __m128i hi = _mm_mulhi_epi16(x, w);
    const __m128i lo = _mm_mullo_epi16(x, w);
    // q is the product shifted right by 14, with one fraction bit left for rounding. With x =
    // 12800 and w = 16384, q is 12800, and (12800 + 1) >> 1 gives 6400.
    const __m128i q = _mm_or_si128(_mm_slli_epi16(hi, 2), _mm_srli_epi16(lo, 14));
    return _mm_srai_epi16(_mm_add_epi16(q, _mm_set1_epi16(1)), 1);
}

}  // namespace
}  // namespace VFRAME_ISA

using namespace VFRAME_ISA;

// Blends two byte rows into words at 64 units per grey level, as a * 64 + (b - a) * w1 / 256, so
// w1 = 16384 selects b in full. With a = 100, b = 200 and w1 = 4096 the result is 6400 + 1600 =
// 8000, which is 125 * 64.
void vert_linear_sse2(const std::uint8_t* a, const std::uint8_t* b, int w1, std::int16_t* out, int n) {
    const __m128i zero = _mm_setzero_si128(), w = _mm_set1_epi16(static_cast<short>(w1));
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i a0 = _mm_unpacklo_epi8(va, zero), a1 = _mm_unpackhi_epi8(va, zero);
            const __m128i b0 = _mm_unpacklo_epi8(vb, zero), b1 = _mm_unpackhi_epi8(vb, zero);
            // The difference lies in -255..255, so shifting it left by 7 stays within a signed
            // word (at most 32640); a shift by 8 would overflow.
            const __m128i r0 =
                _mm_add_epi16(_mm_slli_epi16(a0, 6), mulhrs(_mm_slli_epi16(_mm_sub_epi16(b0, a0), 7), w));
            const __m128i r1 =
                _mm_add_epi16(_mm_slli_epi16(a1, 6), mulhrs(_mm_slli_epi16(_mm_sub_epi16(b1, a1), 7), w));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r0);
            // out counts words, not bytes, so the upper eight samples go to out + i + 8.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), r1);
        }
    };
    // The byte form starts again at index 0, so each pointer is moved on by i and the length
    // becomes n - i.
    auto tail = [&](int i, int) { vert_linear_c(a + i, b + i, w1, out + i, n - i); };
    any_row<16>(n, body, tail);
}

// Sums four weighted rows at the same scale of 64. A flat area of 100 with weights -1024, 9216,
// 9216, -1024 gives -400 + 3600 + 3600 - 400 = 6400. Each product is rounded before it is added,
// so changing the order of rounding and summing can change the low bit.
void vert_cubic_sse2(const std::uint8_t* const rows[4], const std::int16_t w[4], std::int16_t* out, int n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i wk[4];
    for (int k = 0; k < 4; ++k) wk[k] = _mm_set1_epi16(w[k]);
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            __m128i s0 = zero, s1 = zero;
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
                // The additions wrap, so a partial sum may leave the signed range without harm as
                // long as the final sum fits 16 bits.
                s0 = _mm_add_epi16(s0, mulhrs(_mm_slli_epi16(_mm_unpacklo_epi8(v, zero), 7), wk[k]));
                s1 = _mm_add_epi16(s1, mulhrs(_mm_slli_epi16(_mm_unpackhi_epi8(v, zero), 7), wk[k]));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), s0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), s1);
        }
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[4] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i};
        vert_cubic_c(rest, w, out + i, n - i);
    };
    any_row<16>(n, body, tail);
}

// Source blocks are taken from the right end while dst fills from the left. The rows must not
// overlap, because dst is written before the left part of src has been read.
void reverse_row_sse2(const std::uint8_t* src, std::uint8_t* dst, int w) {
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) store128(dst + i, reverse_bytes128(load128(src + w - 16 - i)));
    };
    // src is not advanced: what remains are its first w - i bytes. For w = 40, two blocks consume
    // bytes 8..39 and the tail reverses bytes 0..7 into dst + 32.
    any_row<16>(w, body, [&](int i, int) { reverse_row_c(src, dst + i, w - i); });
}

// Swaps reversed 16-byte blocks from both ends inwards. The loop condition keeps the two blocks
// disjoint, and both are loaded before either is stored, since each store overwrites the other's
// source.
void reverse_in_place_sse2(std::uint8_t* row, int w) {
    int l = 0, r = w - 16;
    for (; l + 16 <= r; l += 16, r -= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + l));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + l), reverse_bytes128(b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + r), reverse_bytes128(a));
    }
    // Whatever lies between the two ends is reversed by the byte form. For w = 40 one swap leaves
    // l = 16 and r = 8, so 8 bytes from offset 16 remain; for w = 32 nothing remains, and for w =
    // 8 the whole row is handled here.
    reverse_in_place_c(row + l, r + 16 > l ? r + 16 - l : 0);
}

// Four rounds of interleaving register i with register i + 8 turn 16 rows of
// 16 bytes into 16 columns.
void transpose16_sse2(const std::uint8_t* const src[16], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n) {
    auto body = [&](int whole) {
        for (int i = 0; i < whole; i += 16) {
            __m128i x[16], y[16];
            for (int j = 0; j < 16; ++j) x[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[j] + i));
            // Number a byte 16 * register + offset: each round rotates that 8-bit number left by
            // one, so four rounds exchange register and offset, and byte 5 of row 3 ends as byte 3
            // of register 5. The even number of rounds leaves the result in x.
            interleave_round128<8>(x, y);
            interleave_round128<8>(y, x);
            interleave_round128<8>(x, y);
            interleave_round128<8>(y, x);
            // Source column i + k becomes destination row i + k, so n counts source columns and
            // each destination row receives 16 bytes.
            for (int k = 0; k < 16; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + (i + k) * dst_stride), x[k]);
        }
    };
    auto tail = [&](int i, int) {
        const std::uint8_t* rest[16];
        for (int j = 0; j < 16; ++j) rest[j] = src[j] + i;
        transpose16_c(rest, dst + i * dst_stride, dst_stride, n - i);
    };
    any_row<16>(n, body, tail);
}

}  // namespace zt_internal

namespace zt_internal {
namespace VFRAME_ISA {
namespace {

// Whole 16-pair blocks of the 1:2 row (pairs a multiple of 16).
void up2_blocks(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    // Each pair yields the vertical average of column k, then the average of the four samples in
    // columns k and k + 1. The second load reaches one column further, so both rows need pairs + 1
    // readable bytes.
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    for (int k = 0; k < pairs; k += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k + 1));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 1));
        // This average rounds up, as (a + b + 1) >> 1: 10 and 30 give 20.
        const __m128i even = _mm_avg_epu8(a0, b0);
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(a1, zero)),
                                         _mm_add_epi16(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero)));
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(a1, zero)),
                                         _mm_add_epi16(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero)));
        // Four bytes plus 2 total at most 1022, so the words cannot overflow and the shifted
        // result is at most 255. Samples 10, 20, 30 and 40 give 102 >> 2 = 25.
        const __m128i odd =
            _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(lo, two), 2), _mm_srli_epi16(_mm_add_epi16(hi, two), 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k), _mm_unpacklo_epi8(even, odd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * k + 16), _mm_unpackhi_epi8(even, odd));
    }
}

// Whole 16-output blocks of the 2:1 row (n a multiple of 16).
void down2_blocks(const std::uint8_t* a, std::uint8_t* out, int n) {
    // Keeps the bytes at even offsets and drops the others without averaging: 7, 9, 5, 8 becomes
    // 7, 5. The mask must come before the pack, which would otherwise saturate words whose high
    // byte is set.
    const __m128i low = _mm_set1_epi16(0x00FF);
    for (int i = 0; i < n; i += 16) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * i));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_and_si128(v0, low), _mm_and_si128(v1, low)));
    }
}

}  // namespace
}  // namespace VFRAME_ISA

// One pair consumes one column of each input row and produces two bytes, hence out + 2 * k beside
// a + k and b + k in the tail.
void up2_sse2(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int pairs) {
    any_row<16>(
        pairs, [&](int whole) { up2_blocks(a, b, out, whole); },
        [&](int k, int n) { up2_c(a + k, b + k, out + 2 * k, n - k); });
}

void down2_sse2(const std::uint8_t* a, std::uint8_t* out, int n) {
    any_row<16>(
        n, [&](int whole) { down2_blocks(a, out, whole); },
        [&](int i, int end) { down2_c(a + 2 * i, out + i, end - i); });
}

}  // namespace zt_internal
