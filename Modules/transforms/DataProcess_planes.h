// Plane loops of the right-angle turns, the mirror and the flip over rows of
// any byte stride, for the plane calls (vframe_image.h) and the entry points'
// own loops. Each writes a range of destination rows of one plane (pairs of
// rows for the flip in place), so a frame cut into bands of rows gives the
// bytes of the whole plane. The kernels come from the path's table
// (rotate_rows, flip_rows). Not installed, not exported.
#ifndef VFRAME_DATAPROCESS_PLANES_H
#define VFRAME_DATAPROCESS_PLANES_H

#include <cstddef>

#include "DataProcess_Flip_rows.h"
#include "DataProcess_Rotate_rows.h"

namespace vframe_internal {

// Rows y0 .. y1 - 1 (0 <= y0 < y1 <= h) of the w x h destination turned from
// the source plane, counter-clockwise, row 0 at the top, with d(x, y) the
// destination sample and s(x, y) the source's:
//   90:  d(x, y) = s(h - 1 - y, x)          source h wide, w high
//   180: d(x, y) = s(w - 1 - x, h - 1 - y)  source w x h
//   270: d(x, y) = s(y, w - 1 - x)          source h wide, w high
// Reads only the source columns and rows those rows take; no overlap.
void turn90_rows(const RotateRows& k, const unsigned char* src, std::ptrdiff_t src_stride,
                 unsigned char* dst, std::ptrdiff_t dst_stride, int w, int h, int y0, int y1);
void turn180_rows(const RotateRows& k, const unsigned char* src, std::ptrdiff_t src_stride,
                  unsigned char* dst, std::ptrdiff_t dst_stride, int w, int h, int y0, int y1);
void turn270_rows(const RotateRows& k, const unsigned char* src, std::ptrdiff_t src_stride,
                  unsigned char* dst, std::ptrdiff_t dst_stride, int w, int h, int y0, int y1);

// Rows r0 .. r1 - 1 of a w-wide plane mirrored left to right: from a separate
// source (through the half turn's row reversal), or in place.
void mirror_rows(const RotateRows& k, const unsigned char* src, std::ptrdiff_t src_stride,
                 unsigned char* dst, std::ptrdiff_t dst_stride, int w, int r0, int r1);
void mirror_rows_in_place(const FlipRows& k, unsigned char* plane, std::ptrdiff_t stride, int w,
                          int r0, int r1);

// Rows r0 .. r1 - 1 of the h-row destination are source rows h - 1 - r, w
// bytes each (separate planes).
void flip_rows_copy(const unsigned char* src, std::ptrdiff_t src_stride, unsigned char* dst,
                    std::ptrdiff_t dst_stride, int w, int h, int r0, int r1);
// Exchanges rows p and h - 1 - p of a plane in place for p0 <= p < p1
// (p1 <= h / 2), through `row`, w bytes of the caller's.
void flip_pairs_in_place(unsigned char* plane, std::ptrdiff_t stride, int w, int h, int p0, int p1,
                         unsigned char* row);

}  // namespace vframe_internal

#endif  // VFRAME_DATAPROCESS_PLANES_H
