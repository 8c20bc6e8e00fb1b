// Row kernels of the in-place left-right mirror and the table the plane loops
// call through. Not installed, not exported.
#ifndef VFRAME_DATAPROCESS_FLIP_ROWS_H
#define VFRAME_DATAPROCESS_FLIP_ROWS_H

#include <cstddef>

#include "cpu_path.h"

namespace vframe_internal {

// Exchanges row[c] and row[n - 1 - c] for c < pairs (2 * pairs <= n), in
// place. Vector forms: pairs a multiple of kMirrorStep; the byte twin
// mirror_row_c finishes the middle.
using MirrorRowFn = void (*)(unsigned char* row, std::size_t n, std::size_t pairs);
constexpr std::size_t kMirrorStep = 16;

struct FlipRows {
    MirrorRowFn mirror_row;
};

// The kernels of a path: the best form at or below it.
FlipRows flip_rows(CpuPath path);

// Mirrors a row of n >= 2 bytes in place through k, finishing with the byte twin.
void mirror_row(const FlipRows& k, unsigned char* row, std::size_t n);

void mirror_row_c(unsigned char* row, std::size_t n, std::size_t pairs);
void mirror_row_sse2(unsigned char* row, std::size_t n, std::size_t pairs);
void mirror_row_avx2(unsigned char* row, std::size_t n, std::size_t pairs);

}  // namespace vframe_internal

#endif  // VFRAME_DATAPROCESS_FLIP_ROWS_H
