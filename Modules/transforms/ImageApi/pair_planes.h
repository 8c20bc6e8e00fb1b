// Plane loops of the interleaved chroma planes (rows of two-byte pairs) over
// rows of any byte stride: the right-angle turns of pairs as 16-bit units, the
// mirror of pairs, and the split, merge and swap that convert between planar
// and interleaved chroma. Each writes a range of destination rows, so a plane
// cut into bands of rows gives the bytes of the whole plane. Widths are in
// pairs. The kernels come from the path's table (pair_rows). Not installed,
// not exported.
#ifndef VFRAME_IMAGEAPI_PAIR_PLANES_H
#define VFRAME_IMAGEAPI_PAIR_PLANES_H

#include <cstddef>
#include <cstdint>

#include "pair_rows.h"

namespace vframe_internal {

// Rows y0 .. y1 - 1 (0 <= y0 < y1 <= h) of the w x h destination (in pairs)
// turned from the source plane, counter-clockwise, with d(x, y) the
// destination pair and s(x, y) the source's:
//   90:  d(x, y) = s(h - 1 - y, x)          source h pairs wide, w rows
//   180: d(x, y) = s(w - 1 - x, h - 1 - y)  source w x h
//   270: d(x, y) = s(y, w - 1 - x)          source h pairs wide, w rows
// Reads only the source pairs those rows take; no overlap.
void turn90_pair_rows(const PairRows& k, const std::uint8_t* src, std::ptrdiff_t src_stride,
                      std::uint8_t* dst, std::ptrdiff_t dst_stride, int w, int h, int y0, int y1);
void turn180_pair_rows(const PairRows& k, const std::uint8_t* src, std::ptrdiff_t src_stride,
                       std::uint8_t* dst, std::ptrdiff_t dst_stride, int w, int h, int y0, int y1);
void turn270_pair_rows(const PairRows& k, const std::uint8_t* src, std::ptrdiff_t src_stride,
                       std::uint8_t* dst, std::ptrdiff_t dst_stride, int w, int h, int y0, int y1);

// Rows r0 .. r1 - 1 of a plane w pairs wide mirrored left to right, pairs
// kept whole: from a separate source, or in place.
void mirror_pair_rows(const PairRows& k, const std::uint8_t* src, std::ptrdiff_t src_stride,
                      std::uint8_t* dst, std::ptrdiff_t dst_stride, int w, int r0, int r1);
void mirror_pair_rows_in_place(const PairRows& k, std::uint8_t* plane, std::ptrdiff_t stride, int w,
                               int r0, int r1);

// Rows r0 .. r1 - 1: the pairs of src split into the planes a (first bytes)
// and b (second bytes), each w bytes a row.
void split_pair_rows(const PairRows& k, const std::uint8_t* src, std::ptrdiff_t src_stride,
                     std::uint8_t* a, std::ptrdiff_t a_stride, std::uint8_t* b,
                     std::ptrdiff_t b_stride, int w, int r0, int r1);
// Rows r0 .. r1 - 1: the planes a and b interleaved into pairs (a first).
void merge_pair_rows(const PairRows& k, const std::uint8_t* a, std::ptrdiff_t a_stride,
                     const std::uint8_t* b, std::ptrdiff_t b_stride, std::uint8_t* dst,
                     std::ptrdiff_t dst_stride, int w, int r0, int r1);
// Rows r0 .. r1 - 1: each pair of src with its bytes exchanged (NV12 to NV21
// and back). dst may be src itself, with the same stride.
void swap_pair_rows(const PairRows& k, const std::uint8_t* src, std::ptrdiff_t src_stride,
                    std::uint8_t* dst, std::ptrdiff_t dst_stride, int w, int r0, int r1);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_PAIR_PLANES_H
