// AVX2 forms of the rotation row kernels: the half turn one 32-byte vector at
// a time, the quarter turns two 16 x 16 tiles at once (one per lane). Same
// bytes as the byte twins in DataProcess_Rotate_rows.cpp.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "DataProcess_Rotate_rows.h"
#include "simd_bytes128.h"
#include "simd_bytes256.h"

namespace vframe_internal {

using std::ptrdiff_t;
using namespace VFRAME_ISA;

void reverse_row_avx2(const unsigned char* src, unsigned char* dst, int n) {
    for (int i = 0; i < n; i += 32) store256(dst + i, reverse_bytes256(load256(src + n - 32 - i)));
}

namespace {

// Two 16 x 16 tiles stacked on top of each other (input rows 0..31, 16
// columns), one per lane: each output row receives 32 bytes. Kept out of line:
// inlined into both walk directions it made the 1080p quarter turns a quarter
// slower.
__attribute__((noinline)) void transpose_tile32(const unsigned char* src, ptrdiff_t src_step,
                                                unsigned char* dst, ptrdiff_t dst_step) {
    __m256i a[16];
    for (int j = 0; j < 16; ++j)
        a[j] = load_lanes256(src + j * src_step, src + (j + 16) * src_step);
    transpose16x16_256(a);
    for (int k = 0; k < 16; ++k) store256(dst + k * dst_step, a[k]);
}

// Four 16 x 16 tiles stacked (input rows 0..63, 16 columns): each output
// row receives one 64-byte line, written whole and back to back with stores
// that bypass the cache where the line is 64-byte aligned.
__attribute__((noinline)) void transpose_tile64_stream(const unsigned char* src, ptrdiff_t src_step,
                                                       unsigned char* dst, ptrdiff_t dst_step) {
    __m256i a[16], b[16];
    for (int j = 0; j < 16; ++j)
        a[j] = load_lanes256(src + j * src_step, src + (j + 16) * src_step);
    transpose16x16_256(a);
    for (int j = 0; j < 16; ++j)
        b[j] = load_lanes256(src + (j + 32) * src_step, src + (j + 48) * src_step);
    transpose16x16_256(b);
    for (int k = 0; k < 16; ++k) {
        unsigned char* d = dst + k * dst_step;
        if ((reinterpret_cast<std::uintptr_t>(d) & 63) == 0) {
            _mm256_stream_si256(reinterpret_cast<__m256i*>(d), a[k]);
            _mm256_stream_si256(reinterpret_cast<__m256i*>(d + 32), b[k]);
        } else {
            store256(d, a[k]);
            store256(d + 32, b[k]);
        }
    }
}

// Planes of at least this many bytes stream whole destination lines: at this
// size the turn's output is not read back from cache soon.
constexpr long kStreamBytes = 1L << 20;

}  // namespace

// The walk of transpose_sse2 (bands of 64 input rows, 16 input columns a
// step), two tiles at a time where 32 rows of the band remain.
void transpose_avx2(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                    ptrdiff_t dst_step, int rows, int cols) {
    const int rows16 = rows & ~15;
    // Streamed where at least every fourth output row starts on a line: a
    // step that is a multiple of 16 bytes. At a step of 1080 (one row in
    // eight on a line) streaming those rows did not help.
    const bool stream = static_cast<long>(rows) * cols >= kStreamBytes && (dst_step & 15) == 0;
    for (int j0 = 0; j0 < rows16; j0 += 64) {
        const int j1 = rows16 - j0 < 64 ? rows16 : j0 + 64;
        if (stream && j1 - j0 == 64) {
            walk_band_columns(src, src_step, dst_step, j0, j1, cols, [&](int k0) {
                transpose_tile64_stream(src + j0 * src_step + k0, src_step,
                                        dst + k0 * dst_step + j0, dst_step);
            });
            continue;
        }
        walk_band_columns(src, src_step, dst_step, j0, j1, cols, [&](int k0) {
            int j = j0;
            for (; j + 32 <= j1; j += 32)
                transpose_tile32(src + j * src_step + k0, src_step, dst + k0 * dst_step + j,
                                 dst_step);
            if (j < j1)
                transpose_tile16x16_128(src + j * src_step + k0, src_step, dst + k0 * dst_step + j,
                                        dst_step);
        });
    }
    if (rows16 < rows)
        walk_band_columns(src, src_step, dst_step, rows16, rows, cols, [&](int k0) {
            transpose_tile8x16_128(src + rows16 * src_step + k0, src_step,
                                   dst + k0 * dst_step + rows16, dst_step);
        });
    if (stream) _mm_sfence();
}

}  // namespace vframe_internal
