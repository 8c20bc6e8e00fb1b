// Row kernels of the right-angle rotation and the table the plane loops call
// through. Not installed, not exported.
//
// Each kernel has a byte twin (_c) of the same signature beside its vector
// forms; a vector form handles whole vectors only and the plane loop finishes
// the rest with the twin (row_any.h).
#ifndef VFRAME_DATAPROCESS_ROTATE_ROWS_H
#define VFRAME_DATAPROCESS_ROTATE_ROWS_H

#include <xmmintrin.h>

#include <cstddef>

#include "cpu_path.h"
#include "isa_namespace.h"

namespace vframe_internal {

// Half turn of one row: dst[x] = src[n - 1 - x] for x < n (no overlap).
// Vector forms: n a multiple of kReverseStep.
using ReverseRowFn = void (*)(const unsigned char* src, unsigned char* dst, int n);
constexpr int kReverseStep = 32;

// Transpose of a rows x cols rectangle: output row k, column j takes input
// row j, column k. Input row j starts at src + j * src_step, output row k at
// dst + k * dst_step; steps may be negative. Vector forms: rows a multiple of
// kTransposeRows, cols a multiple of kTransposeCols.
using TransposeFn = void (*)(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                             std::ptrdiff_t dst_step, int rows, int cols);
constexpr int kTransposeRows = 8;
constexpr int kTransposeCols = 16;

struct RotateRows {
    ReverseRowFn reverse_row;  // the half turn
    TransposeFn transpose;     // both quarter turns
};

// The kernels of a path: the best form at or below it.
RotateRows rotate_rows(CpuPath path);

void reverse_row_c(const unsigned char* src, unsigned char* dst, int n);
void reverse_row_sse2(const unsigned char* src, unsigned char* dst, int n);
void reverse_row_ssse3(const unsigned char* src, unsigned char* dst, int n);
void reverse_row_avx2(const unsigned char* src, unsigned char* dst, int n);

void transpose_c(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                 std::ptrdiff_t dst_step, int rows, int cols);
void transpose_sse2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                    std::ptrdiff_t dst_step, int rows, int cols);
void transpose_avx2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                    std::ptrdiff_t dst_step, int rows, int cols);

namespace VFRAME_ISA {

// How far along the walk the vector transposes prefetch each input row.
constexpr int kTransposePrefetchBytes = 128;

// Runs tile(k0) for the column steps k0 = 0, 16, ... of a whole-tile band
// (input rows j0..j1 - 1, cols a multiple of 16) in the order that writes the
// output rows at rising addresses: from the right end when dst_step is
// negative. Every 64 columns it prefetches each input row of the band
// kTransposePrefetchBytes further along the walk, never past the row's ends.
// On a 4K frame (64 input rows of a page each, read at once) the walk and the
// prefetch took the 90-degree turn to about half its time and the 270-degree
// one to about two thirds; at 1080p they change nothing measurable.
template <class Tile>
static inline void walk_band_columns(const unsigned char* src, std::ptrdiff_t src_step,
                                     std::ptrdiff_t dst_step, int j0, int j1, int cols,
                                     Tile&& tile) {
    constexpr int kAhead = kTransposePrefetchBytes;
    auto prefetch = [&](int col) {
        for (int j = j0; j < j1; ++j)
            _mm_prefetch(reinterpret_cast<const char*>(src + j * src_step + col), _MM_HINT_T0);
    };
    if (dst_step >= 0) {
        for (int k0 = 0; k0 < cols; k0 += 16) {
            if ((k0 & 63) == 0 && k0 + kAhead < cols) prefetch(k0 + kAhead);
            tile(k0);
        }
    } else {
        for (int k0 = cols - 16; k0 >= 0; k0 -= 16) {
            if ((k0 & 63) == 0 && k0 >= kAhead) prefetch(k0 - kAhead);
            tile(k0);
        }
    }
}

}  // namespace VFRAME_ISA

}  // namespace vframe_internal

#endif  // VFRAME_DATAPROCESS_ROTATE_ROWS_H
