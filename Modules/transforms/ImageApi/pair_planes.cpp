// Plane loops of the interleaved chroma planes: every row kernel runs through
// the path's table on whole steps and any_row finishes with its byte twin.
#include "pair_planes.h"

#include <cstddef>
#include <cstdint>

#include "row_any.h"

namespace vframe_internal {

using std::ptrdiff_t;
using std::uint8_t;
using VFRAME_ISA::any_row;

namespace {

inline const uint8_t* row_at(const uint8_t* plane, ptrdiff_t stride, int r) {
    return plane + static_cast<ptrdiff_t>(r) * stride;
}
inline uint8_t* row_at(uint8_t* plane, ptrdiff_t stride, int r) {
    return plane + static_cast<ptrdiff_t>(r) * stride;
}

// Transposes the rows x cols input of pairs into cols x rows output: the
// vector form over whole tiles, the byte twin for the bottom rows and the
// right columns left.
void transpose_pair_plane(const PairRows& k, const uint8_t* src, ptrdiff_t src_step, uint8_t* dst,
                          ptrdiff_t dst_step, int rows, int cols) {
    any_row<kTransposePairsCols>(
        cols,
        [&](int cols_whole) {
            any_row<kTransposePairsRows>(
                rows,
                [&](int rows_whole) {
                    k.transpose(src, src_step, dst, dst_step, rows_whole, cols_whole);
                },
                [&](int rows_whole, int n) {
                    transpose_pairs_c(src + rows_whole * src_step, src_step, dst + 2 * rows_whole,
                                      dst_step, n - rows_whole, cols_whole);
                });
        },
        [&](int cols_whole, int n) {
            transpose_pairs_c(src + 2 * cols_whole, src_step, dst + cols_whole * dst_step, dst_step,
                              rows, n - cols_whole);
        });
}

// dst pair x = src pair n - 1 - x over a row of n pairs.
inline void reverse_row(const PairRows& k, const uint8_t* s, uint8_t* d, int n) {
    any_row<kReversePairsStep>(
        n, [&](int whole) { k.reverse(s + 2 * (n - whole), d, whole); },
        [&](int whole, int m) { reverse_pairs_c(s, d + 2 * whole, m - whole); });
}

}  // namespace

// Destination rows y0..y1 - 1 take source pairs h - y1 .. h - 1 - y0: input
// row j is source row j from pair h - y1 on; output row k is destination row
// y1 - 1 - k.
void turn90_pair_rows(const PairRows& k, const uint8_t* src, ptrdiff_t src_stride, uint8_t* dst,
                      ptrdiff_t dst_stride, int w, int h, int y0, int y1) {
    if (w < 1 || y1 <= y0) return;
    transpose_pair_plane(k, src + 2 * static_cast<ptrdiff_t>(h - y1), src_stride,
                         row_at(dst, dst_stride, y1 - 1), -dst_stride, w, y1 - y0);
}

// Input row j is source row w - 1 - j from pair y0 on; output row k is
// destination row y0 + k.
void turn270_pair_rows(const PairRows& k, const uint8_t* src, ptrdiff_t src_stride, uint8_t* dst,
                       ptrdiff_t dst_stride, int w, int /*h*/, int y0, int y1) {
    if (w < 1 || y1 <= y0) return;
    transpose_pair_plane(k, row_at(src, src_stride, w - 1) + 2 * static_cast<ptrdiff_t>(y0),
                         -src_stride, row_at(dst, dst_stride, y0), dst_stride, w, y1 - y0);
}

// Destination row y is source row h - 1 - y reversed.
void turn180_pair_rows(const PairRows& k, const uint8_t* src, ptrdiff_t src_stride, uint8_t* dst,
                       ptrdiff_t dst_stride, int w, int h, int y0, int y1) {
    if (w < 1) return;
    for (int y = y0; y < y1; ++y)
        reverse_row(k, row_at(src, src_stride, h - 1 - y), row_at(dst, dst_stride, y), w);
}

void mirror_pair_rows(const PairRows& k, const uint8_t* src, ptrdiff_t src_stride, uint8_t* dst,
                      ptrdiff_t dst_stride, int w, int r0, int r1) {
    if (w < 1) return;
    for (int r = r0; r < r1; ++r)
        reverse_row(k, row_at(src, src_stride, r), row_at(dst, dst_stride, r), w);
}

// The row kernel on the outer pairs of whole steps, the byte twin on the
// middle. Rows of one pair stay.
void mirror_pair_rows_in_place(const PairRows& k, uint8_t* plane, ptrdiff_t stride, int w, int r0,
                               int r1) {
    if (w < 2) return;
    for (int r = r0; r < r1; ++r) {
        uint8_t* row = row_at(plane, stride, r);
        any_row<kMirrorPairsStep>(
            w / 2, [&](int whole) { k.mirror(row, w, whole); },
            [&](int whole, int half) {
                mirror_pairs_c(row + 2 * whole, w - 2 * whole, half - whole);
            });
    }
}

void split_pair_rows(const PairRows& k, const uint8_t* src, ptrdiff_t src_stride, uint8_t* a,
                     ptrdiff_t a_stride, uint8_t* b, ptrdiff_t b_stride, int w, int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
        const uint8_t* s = row_at(src, src_stride, r);
        uint8_t* ra = row_at(a, a_stride, r);
        uint8_t* rb = row_at(b, b_stride, r);
        any_row<kSplitPairsStep>(
            w, [&](int whole) { k.split(s, ra, rb, whole); },
            [&](int whole, int n) {
                split_pairs_c(s + 2 * whole, ra + whole, rb + whole, n - whole);
            });
    }
}

void merge_pair_rows(const PairRows& k, const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b,
                     ptrdiff_t b_stride, uint8_t* dst, ptrdiff_t dst_stride, int w, int r0,
                     int r1) {
    for (int r = r0; r < r1; ++r) {
        const uint8_t* ra = row_at(a, a_stride, r);
        const uint8_t* rb = row_at(b, b_stride, r);
        uint8_t* d = row_at(dst, dst_stride, r);
        any_row<kMergePairsStep>(
            w, [&](int whole) { k.merge(ra, rb, d, whole); },
            [&](int whole, int n) {
                merge_pairs_c(ra + whole, rb + whole, d + 2 * whole, n - whole);
            });
    }
}

void swap_pair_rows(const PairRows& k, const uint8_t* src, ptrdiff_t src_stride, uint8_t* dst,
                    ptrdiff_t dst_stride, int w, int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
        const uint8_t* s = row_at(src, src_stride, r);
        uint8_t* d = row_at(dst, dst_stride, r);
        any_row<kSwapPairsStep>(
            w, [&](int whole) { k.swap(s, d, whole); },
            [&](int whole, int n) { swap_pairs_c(s + 2 * whole, d + 2 * whole, n - whole); });
    }
}

}  // namespace vframe_internal
