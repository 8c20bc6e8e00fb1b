// Row kernels of the right-angle rotation and the table the plane loops call
// through. Not installed, not exported.
//
// Each kernel has a byte twin (_c) of the same signature beside its vector
// forms; a vector form handles whole vectors only and the plane loop finishes
// the rest with the twin (row_any.h).
#ifndef VFRAME_DATAPROCESS_ROTATE_ROWS_H
#define VFRAME_DATAPROCESS_ROTATE_ROWS_H

#include <cstddef>

#include "cpu_path.h"

namespace vframe_internal {

// Half turn of one row: dst[x] = src[n - 1 - x] for x < n (no overlap).
// Vector forms: n a multiple of kReverseStep.
using ReverseRowFn = void (*)(const unsigned char* src, unsigned char* dst, int n);
constexpr int kReverseStep = 32;

// Transpose of a rows x cols rectangle: output row k, column j takes input
// row j, column k. Input row j starts at src + j * src_step, output row k at
// dst + k * dst_step; steps may be negative. Vector forms: rows a multiple of
// kTransposeRows, cols a multiple of kTransposeCols.
using TransposeFn = void (*)(const unsigned char* src, std::ptrdiff_t src_step,
                             unsigned char* dst, std::ptrdiff_t dst_step, int rows, int cols);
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

}  // namespace vframe_internal

#endif  // VFRAME_DATAPROCESS_ROTATE_ROWS_H
