// The 12-bit fixed-point sampling grid of the library's own resize kernels,
// and the descriptor checks and row addressing they share. Internal; included
// by baseline units only.
//
// Destination position c (column or row, from 0) maps to the source position
// P = c * step, kept as a running sum, with
//   step = ((src - 1) * 4096) / (dst - 1)   (32-bit, truncating).
// The integer part s = P >> 12 selects the sample, the fraction f = P & 4095
// weights its right (or lower) neighbour. For c <= dst - 2 and src >= 2, s is at
// most src - 2, so the neighbour lies inside the region. The last destination
// column and row are edge copies, not grid samples.
#ifndef VFRAME_IMAGERESIZE_FIXED_GRID_H
#define VFRAME_IMAGERESIZE_FIXED_GRID_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../vframe_common.h"

namespace vframe_internal {

constexpr int kGridBits = 12;
constexpr int kGridOne = 1 << kGridBits;
// (src - 1) * 4096 must fit a signed 32-bit integer.
constexpr int kGridMaxSourceExtent = 1 << 19;

// Step between neighbouring destination positions; dst_extent >= 2.
inline int grid_step(int src_extent, int dst_extent) {
    return ((src_extent - 1) * kGridOne) / (dst_extent - 1);
}

// Integer part and fraction of a non-negative position.
inline int grid_int(int pos) { return pos >> kGridBits; }
inline int grid_frac(int pos) { return pos & (kGridOne - 1); }

// (a * (4096 - f) + b * f) / 4096 for non-negative samples, truncated.
inline int grid_blend(int a, int b, int f) { return (a * (kGridOne - f) + b * f) >> kGridBits; }

// One sampled destination position: sample index s, its neighbour s1 and the
// fraction f. s1 is s + 1, or s itself when the source has a single sample
// (f is then 0), so that s1 never leaves the region.
struct GridTap {
    int s;
    int s1;
    int f;
};

// Taps of destination positions 0 .. dst_extent - 2 (dst_extent >= 2).
inline std::vector<GridTap> grid_taps(int src_extent, int dst_extent) {
    std::vector<GridTap> taps(static_cast<std::size_t>(dst_extent - 1));
    const int step = grid_step(src_extent, dst_extent);
    int pos = 0;
    for (GridTap& t : taps) {
        t.s = grid_int(pos);
        t.f = grid_frac(pos);
        t.s1 = t.s + 1 < src_extent ? t.s + 1 : t.s;
        pos += step;
    }
    return taps;
}

// A region a kernel may work on: a buffer, extents of at least 1, a
// non-negative origin and, for bottom-up rows, no row above the picture's top
// (roi_y + roi_height <= height).
inline bool grid_region_ok(const IMG_PARAM& p, bool bottom_up) {
    if (p.data == nullptr) return false;
    if (p.roi_width <= 0 || p.roi_height <= 0) return false;
    if (p.roi_x < 0 || p.roi_y < 0) return false;
    if (bottom_up && static_cast<long long>(p.roi_y) + p.roi_height > p.height) return false;
    return true;
}

// A source region also keeps within the grid's 32-bit range.
inline bool grid_source_ok(const IMG_PARAM& p, bool bottom_up) {
    return grid_region_ok(p, bottom_up) && p.roi_width <= kGridMaxSourceExtent &&
           p.roi_height <= kGridMaxSourceExtent;
}

// Byte offset from data of region row y.
inline std::ptrdiff_t bottom_up_row_offset(const IMG_PARAM& p, int y) {
    return (static_cast<std::ptrdiff_t>(p.height) - 1 - p.roi_y - y) * p.pitch;
}
inline std::ptrdiff_t top_down_row_offset(const IMG_PARAM& p, int y) {
    return (static_cast<std::ptrdiff_t>(p.roi_y) + y) * p.pitch;
}

// Region row y of a 32-bit bottom-up bitmap, from column roi_x.
inline const unsigned char* bitmap_row(const IMG_PARAM& p, int y) {
    return p.data + bottom_up_row_offset(p, y) + 4 * static_cast<std::ptrdiff_t>(p.roi_x);
}
inline unsigned char* bitmap_row(IMG_PARAM& p, int y) {
    return p.data + bottom_up_row_offset(p, y) + 4 * static_cast<std::ptrdiff_t>(p.roi_x);
}

// The checks every bottom-up bitmap kernel (bitmap, alpha, mask) makes before
// touching a pixel.
inline bool bitmap_arguments_ok(const IMG_PARAM& src, const IMG_PARAM& dst) {
    if (!grid_source_ok(src, true) || !grid_region_ok(dst, true)) return false;
    return dst.roi_width != 1 && dst.roi_height != 1;
}

// Bytes per mask sample of the bilinear mask kernel: bit_count / 8 for a
// bit_count of 16, 24 or 32, else 1. Its value is the sample's last byte.
inline int mask_sample_bytes(const IMG_PARAM& mask) {
    switch (mask.bit_count) {
        case 16:
        case 24:
        case 32: return mask.bit_count / 8;
        default: return 1;
    }
}

// Mask row y of the region (bottom-up), pointing at the value byte of sample 0.
inline const unsigned char* mask_row(const IMG_PARAM& m, int y, int bytes) {
    return m.data + bottom_up_row_offset(m, y) + bytes * static_cast<std::ptrdiff_t>(m.roi_x) +
           (bytes - 1);
}

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_FIXED_GRID_H
