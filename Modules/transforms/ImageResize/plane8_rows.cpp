// Row kernels of the 8-bit plane and chroma-plane resizes: the byte-at-a-time
// forms, their SSE2 forms, the shuffle-control builders of the AVX2 forms and
// the kernel table. The AVX2 forms are in plane8_rows_avx2.cpp.
#include <cstring>

#include "row_any.h"
#include "fixed_grid.h"
#include "plane8_kernels.h"
#include "simd128.h"

namespace vframe_internal {

// The scalar result that the vector forms must match. The weighted sum is never negative, so the
// shift truncates: a = 20, b = 11, f = 1024 gives 72704 >> 12 = 17.
void blend_row_c(const std::uint8_t* row, const BlendTaps& t, std::int16_t* out) {
    const std::int32_t* x0 = t.x0;
    const std::int16_t* w8 = t.w8;
    const int npair = t.npair;
    for (int c = 0, n = t.n; c < n; ++c) {
        const int a = row[x0[c]];
        const int f = w8[c] >> 3;
        // The right-hand sample is read only where it has weight and lies below npair, so a tap on
        // the last readable sample never reads past it.
        if (c < npair && f != 0) {
            const int b = row[x0[c] + 1];
            out[c] = static_cast<std::int16_t>((a * (kGridOne - f) + b * f) >> kGridBits);
        } else {
            out[c] = static_cast<std::int16_t>(a);
        }
    }
}

// Both rows are read even when fy8 is 0, so bot must point to n readable values; the plane loops
// pass top twice in that case.
void blend_cols_c(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                  std::uint8_t* dst) {
    const int f = fy8 >> 3;
    for (int c = 0; c < n; ++c)
        dst[c] = static_cast<std::uint8_t>((top[c] * (kGridOne - f) + bot[c] * f) >> kGridBits);
}

void gather_row_c(const std::uint8_t* src, const GatherTaps& t, std::uint8_t* dst) {
    // Byte stores through dst may alias the taps record, so the pointer and count are held in
    // locals.
    const std::int32_t* x = t.x;
    const int n = t.n;
    int c = 0;
    // All four samples are read before any is stored, so these loads need not wait on stores that
    // might alias src or the column table.
    for (; c + 4 <= n; c += 4) {
        const std::uint8_t v0 = src[x[c]], v1 = src[x[c + 1]];
        const std::uint8_t v2 = src[x[c + 2]], v3 = src[x[c + 3]];
        dst[c] = v0;
        dst[c + 1] = v1;
        dst[c + 2] = v2;
        dst[c + 3] = v3;
    }
    for (; c < n; ++c) dst[c] = src[x[c]];
}

void mean4_c(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
             const std::uint8_t* d, int n, std::uint8_t* out) {
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i]) >> 2);
}

namespace {

// Reads exactly two bytes at any alignment. On little-endian x86 the left sample lands in the low
// byte and its right neighbour in the high byte.
inline std::uint16_t load_pair(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Eight pair columns at a time; the byte form takes the rest of the row, the
// columns from npair on included.
void blend_row_sse2(const std::uint8_t* row, const BlendTaps& t, std::int16_t* out) {
    using namespace VFRAME_ISA;
    const __m128i lo = _mm_set1_epi16(0xff);
    const std::int32_t* x0 = t.x0;
    const std::int16_t* w8 = t.w8;
    // Every column below npair has a readable right neighbour, so the pairs are loaded without
    // testing the weight. With npair = 21, 16 columns go through vectors.
    const int whole = t.npair - t.npair % 8;
    for (int c = 0; c < whole; c += 8) {
        __m128i p = _mm_cvtsi32_si128(load_pair(row + x0[c]));
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 1]), 1);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 2]), 2);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 3]), 3);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 4]), 4);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 5]), 5);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 6]), 6);
        p = _mm_insert_epi16(p, load_pair(row + x0[c + 7]), 7);
        store128(out + c, blend12_128(_mm_and_si128(p, lo), _mm_srli_epi16(p, 8), load128(w8 + c)));
    }
    // The row pointer stays put because x0 holds offsets from its start. npair shrinks with the
    // taps, 21 to 5 after 16 columns, so the neighbour guard falls on the same column.
    blend_row_c(row, blend_taps_from(t, whole), out + whole);
}

void blend_cols_sse2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst) {
    using namespace VFRAME_ISA;
    // The largest weight, 8 * 4095 = 32760, still fits a signed 16-bit lane.
    const __m128i w = _mm_set1_epi16(static_cast<short>(fy8));
    any_row<16>(
        n,
        [&](int whole) {
            // A zero weight leaves the top row unchanged, so it is only narrowed; its values are
            // 0..255, which the saturating pack keeps as they are.
            if (fy8 == 0) {
                for (int c = 0; c < whole; c += 16)
                    store128(dst + c, _mm_packus_epi16(load128(top + c), load128(top + c + 8)));
                return;
            }
            for (int c = 0; c < whole; c += 16) {
                const __m128i v0 = blend12_128(load128(top + c), load128(bot + c), w);
                const __m128i v1 = blend12_128(load128(top + c + 8), load128(bot + c + 8), w);
                store128(dst + c, _mm_packus_epi16(v0, v1));
            }
        },
        [&](int from, int to) {
            blend_cols_c(top + from, bot + from, fy8, to - from, dst + from);
        });
}

void mean4_sse2(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                const std::uint8_t* d, int n, std::uint8_t* out) {
    using namespace VFRAME_ISA;
    const __m128i zero = _mm_setzero_si128();
    any_row<16>(
        n,
        [&](int whole) {
            for (int i = 0; i < whole; i += 16) {
                const __m128i va = load128(a + i), vb = load128(b + i);
                const __m128i vc = load128(c + i), vd = load128(d + i);
                // Sums reach 4 * 255 = 1020, so they need 16-bit lanes. Chained byte averages
                // would round up: 1, 2, 2, 2 must give 7 >> 2 = 1, not 2.
                const __m128i lo = _mm_add_epi16(
                    _mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
                    _mm_add_epi16(_mm_unpacklo_epi8(vc, zero), _mm_unpacklo_epi8(vd, zero)));
                const __m128i hi = _mm_add_epi16(
                    _mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero)),
                    _mm_add_epi16(_mm_unpackhi_epi8(vc, zero), _mm_unpackhi_epi8(vd, zero)));
                store128(out + i, _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
            }
        },
        [&](int from, int to) {
            mean4_c(a + from, b + from, c + from, d + from, to - from, out + from);
        });
}

// Relies on x0 never decreasing: the ends of each half bound its span, and checking the second
// window's end covers the first. With x0[c] = c and npair = 32, the readable end is 33; block 0
// ends at 24 and passes, block 1 would end at 40, so 16 is returned.
int build_pair_shuffles(const std::int32_t* x0, int npair, std::uint8_t* shuf) {
    if (npair <= 0) return 0;
    const std::int32_t readable_end = x0[npair - 1] + 2;  // one past the last readable byte
    int c = 0;
    for (; c + 16 <= npair; c += 16) {
        const std::int32_t base0 = x0[c], base1 = x0[c + 8];
        // Stops at the first failing block instead of skipping it, because the result is a count
        // from column 0; control bytes beyond it stay unwritten.
        if (x0[c + 7] + 1 - base0 > 15 || x0[c + 15] + 1 - base1 > 15 || base1 + 16 > readable_end)
            break;
        for (int k = 0; k < 16; ++k) {
            // Offsets are relative to the half's own window. For x0[c] = 2c, column 9 has base 16
            // and gets control bytes 2 and 3.
            const std::int32_t off = x0[c + k] - (k < 8 ? base0 : base1);
            shuf[2 * (c + k)] = static_cast<std::uint8_t>(off);
            shuf[2 * (c + k) + 1] = static_cast<std::uint8_t>(off + 1);
        }
    }
    return c;
}

int build_gather_shuffles(const std::int32_t* x, int n, std::uint8_t* shuf) {
    if (n <= 0) return 0;
    const std::int32_t readable_end = x[n - 1] + 1;  // one past the last byte read
    int c = 0;
    for (; c + 16 <= n; c += 16) {
        const std::int32_t base0 = x[c], base1 = x[c + 8];
        // A sample needs no neighbour, so the span test has no + 1 and the readable end is one
        // byte earlier than for pairs. With x[c] = 2c and n = 16, the second window ends at 32,
        // beyond 31, and no block is covered.
        if (x[c + 7] - base0 > 15 || x[c + 15] - base1 > 15 || base1 + 16 > readable_end) break;
        std::uint8_t* ctl = shuf + 2 * c;
        for (int k = 0; k < 8; ++k) {
            ctl[k] = static_cast<std::uint8_t>(x[c + k] - base0);
            ctl[16 + k] = static_cast<std::uint8_t>(x[c + 8 + k] - base1);
            // A set high bit makes the byte shuffle write zero, leaving each half's eight samples
            // in its low eight bytes.
            ctl[8 + k] = ctl[24 + k] = 0x80;  // unused bytes become 0
        }
    }
    return c;
}

// The mean has no AVX2 form and the gather no SSE2 form.
Plane8Kernels plane8_kernels(CpuPath path) {
    // The tests run from the highest path down, since each also accepts every path above it. The
    // shuffles flag must agree with the chosen kernels, as the plane loops build controls only
    // when it is set.
    if (path >= CpuPath::kAvx2)
        return {blend_row_avx2, blend_cols_avx2, gather_row_avx2, mean4_sse2, true};
    if (path >= CpuPath::kSse2)
        return {blend_row_sse2, blend_cols_sse2, gather_row_c, mean4_sse2, false};
    return {blend_row_c, blend_cols_c, gather_row_c, mean4_c, false};
}

}  // namespace vframe_internal
