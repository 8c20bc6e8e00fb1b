// Row kernels of the right-angle rotation: the byte twins and the SSE2 forms.
// The SSSE3 and AVX2 forms are in DataProcess_Rotate_ssse3.cpp and
// DataProcess_Rotate_avx2.cpp; rotate_rows() picks one set per call.
#include "DataProcess_Rotate_rows.h"

#include <cstddef>

#include "simd_bytes128.h"

namespace vframe_internal {

using std::ptrdiff_t;
using namespace VFRAME_ISA;

void reverse_row_c(const unsigned char* src, unsigned char* dst, int n) {
    for (int x = 0; x < n; ++x) dst[x] = src[n - 1 - x];
}

void reverse_row_sse2(const unsigned char* src, unsigned char* dst, int n) {
    reverse_blocks128(src, dst, n);
}

void transpose_c(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                 ptrdiff_t dst_step, int rows, int cols) {
    for (int k = 0; k < cols; ++k) {
        unsigned char* out = dst + k * dst_step;
        for (int j = 0; j < rows; ++j) out[j] = src[j * src_step + k];
    }
}

// 16 x 16 tiles, walked in bands of 64 input rows 16 input columns at a time
// (each step writes whole 64-byte output rows and reads on along the same 64
// input lines; walk_band_columns sets the direction and prefetches); 8 rows
// left at the bottom go as 8 x 16 tiles.
void transpose_sse2(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                    ptrdiff_t dst_step, int rows, int cols) {
    const int rows16 = rows & ~15;
    for (int j0 = 0; j0 < rows16; j0 += 64) {
        const int j1 = rows16 - j0 < 64 ? rows16 : j0 + 64;
        walk_band_columns(src, src_step, dst_step, j0, j1, cols, [&](int k0) {
            for (int j = j0; j < j1; j += 16)
                transpose_tile16x16_128(src + j * src_step + k0, src_step, dst + k0 * dst_step + j,
                                        dst_step);
        });
    }
    if (rows16 < rows)
        walk_band_columns(src, src_step, dst_step, rows16, rows, cols, [&](int k0) {
            transpose_tile8x16_128(src + rows16 * src_step + k0, src_step,
                                   dst + k0 * dst_step + rows16, dst_step);
        });
}

}  // namespace vframe_internal
