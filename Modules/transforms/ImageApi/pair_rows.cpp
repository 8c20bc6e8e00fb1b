// Row kernels of the interleaved chroma planes: the byte twins, the SSE2 forms
// and the table. The SSSE3 and AVX2 forms are in pair_rows_ssse3.cpp and
// pair_rows_avx2.cpp.
#include "pair_rows.h"

#include <cstddef>
#include <cstdint>

#include "DataProcess_Rotate_rows.h"
#include "pair_simd128.h"

namespace vframe_internal {

using std::ptrdiff_t;
using std::uint8_t;
using namespace VFRAME_ISA;

PairRows pair_rows(CpuPath path) {
    switch (path) {
        case CpuPath::kAvx2:
            return PairRows{split_pairs_avx2,   merge_pairs_avx2,  swap_pairs_avx2,
                            reverse_pairs_avx2, mirror_pairs_avx2, transpose_pairs_avx2};
        case CpuPath::kSsse3:
            return PairRows{split_pairs_sse2,    merge_pairs_sse2,   swap_pairs_sse2,
                            reverse_pairs_ssse3, mirror_pairs_ssse3, transpose_pairs_sse2};
        case CpuPath::kSse2:
            return PairRows{split_pairs_sse2,   merge_pairs_sse2,  swap_pairs_sse2,
                            reverse_pairs_sse2, mirror_pairs_sse2, transpose_pairs_sse2};
        case CpuPath::kByte: break;
    }
    return PairRows{split_pairs_c,   merge_pairs_c,  swap_pairs_c,
                    reverse_pairs_c, mirror_pairs_c, transpose_pairs_c};
}

void split_pairs_c(const uint8_t* pairs, uint8_t* a, uint8_t* b, int n) {
    for (int x = 0; x < n; ++x) {
        a[x] = pairs[2 * x];
        b[x] = pairs[2 * x + 1];
    }
}

void merge_pairs_c(const uint8_t* a, const uint8_t* b, uint8_t* pairs, int n) {
    for (int x = 0; x < n; ++x) {
        pairs[2 * x] = a[x];
        pairs[2 * x + 1] = b[x];
    }
}

void swap_pairs_c(const uint8_t* src, uint8_t* dst, int n) {
    for (int x = 0; x < n; ++x) {
        const uint8_t first = src[2 * x], second = src[2 * x + 1];
        dst[2 * x] = second;
        dst[2 * x + 1] = first;
    }
}

void reverse_pairs_c(const uint8_t* src, uint8_t* dst, int n) {
    for (int x = 0; x < n; ++x) {
        dst[2 * x] = src[2 * (n - 1 - x)];
        dst[2 * x + 1] = src[2 * (n - 1 - x) + 1];
    }
}

void mirror_pairs_c(uint8_t* row, int n, int outer) {
    for (int c = 0; c < outer; ++c) {
        uint8_t* l = row + 2 * c;
        uint8_t* r = row + 2 * (n - 1 - c);
        const uint8_t l0 = l[0], l1 = l[1];
        l[0] = r[0];
        l[1] = r[1];
        r[0] = l0;
        r[1] = l1;
    }
}

void transpose_pairs_c(const uint8_t* src, ptrdiff_t src_step, uint8_t* dst, ptrdiff_t dst_step,
                       int rows, int cols) {
    for (int k = 0; k < cols; ++k) {
        uint8_t* out = dst + k * dst_step;
        for (int j = 0; j < rows; ++j) {
            const uint8_t* in = src + j * src_step + 2 * k;
            out[2 * j] = in[0];
            out[2 * j + 1] = in[1];
        }
    }
}

void split_pairs_sse2(const uint8_t* pairs, uint8_t* a, uint8_t* b, int n) {
    for (int x = 0; x < n; x += 16) split_pairs16_128(pairs + 2 * x, a + x, b + x);
}

void merge_pairs_sse2(const uint8_t* a, const uint8_t* b, uint8_t* pairs, int n) {
    for (int x = 0; x < n; x += 16) merge_pairs16_128(a + x, b + x, pairs + 2 * x);
}

// Two vectors a step, both loaded before either is stored (src may be dst).
void swap_pairs_sse2(const uint8_t* src, uint8_t* dst, int n) {
    for (std::ptrdiff_t x = 0; x < 2 * static_cast<std::ptrdiff_t>(n); x += 32) {
        const __m128i lo = load128(src + x);
        const __m128i hi = load128(src + x + 16);
        store128(dst + x, swap_pair_bytes128(lo));
        store128(dst + x + 16, swap_pair_bytes128(hi));
    }
}

void reverse_pairs_sse2(const uint8_t* src, uint8_t* dst, int n) {
    reverse_pair_blocks128(src, dst, n);
}

void mirror_pairs_sse2(uint8_t* row, int n, int outer) { mirror_pair_blocks128(row, n, 0, outer); }

// 8 x 8 tiles of pairs, walked in bands of 32 input rows 8 input pairs at a
// time: each step writes whole 64-byte output rows and reads on along the same
// 32 input rows (walk_band_columns, over the rows' bytes, sets the direction
// and prefetches).
void transpose_pairs_sse2(const uint8_t* src, ptrdiff_t src_step, uint8_t* dst, ptrdiff_t dst_step,
                          int rows, int cols) {
    for (int j0 = 0; j0 < rows; j0 += 32) {
        const int j1 = rows - j0 < 32 ? rows : j0 + 32;
        walk_band_columns(src, src_step, dst_step, j0, j1, 2 * cols, [&](int byte0) {
            const int k0 = byte0 / 2;
            for (int j = j0; j < j1; j += 8)
                transpose_pair_tile8x8_128(src + j * src_step + byte0, src_step,
                                           dst + k0 * dst_step + 2 * j, dst_step);
        });
    }
}

}  // namespace vframe_internal
