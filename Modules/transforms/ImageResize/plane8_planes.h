// Plane loops of the 8-bit plane and chroma-plane resizes, and the argument
// checks, index rules and chroma geometry that the entry points and the
// references share. Internal; baseline units only.
#ifndef VFRAME_IMAGERESIZE_PLANE8_PLANES_H
#define VFRAME_IMAGERESIZE_PLANE8_PLANES_H

#include <algorithm>
#include <cstdint>

#include "../vframe_common.h"
#include "fixed_grid.h"
#include "plane8_kernels.h"

namespace vframe_internal {

// The grid kernels work on destination regions of at least 2 x 2 and usable
// source regions.
inline bool grid_kernel_args_ok(const IMG_PARAM& s, const IMG_PARAM& d, bool bottom_up) {
    return d.roi_width != 1 && d.roi_height != 1 && grid_source_ok(s, bottom_up) &&
           grid_region_ok(d, bottom_up);
}
inline bool near8_args_ok(const IMG_PARAM& s, const IMG_PARAM& d) {
    return grid_source_ok(s, false) && grid_region_ok(d, false);
}
inline bool chroma_args_ok(const IMG_PARAM& s, const IMG_PARAM& d) {
    return grid_kernel_args_ok(s, d, false);
}

inline int pos_int(std::int64_t p) { return static_cast<int>(p >> kGridBits); }
inline int pos_frac(std::int64_t p) { return static_cast<int>(p & (kGridOne - 1)); }

// Index of DIB_ResizeNear8: round(c * src / dst), halves up, from a numerator
// dst / 2 + c * src. Rounding up can reach src itself for upscales of 4 and
// more, one past the region, so entries are held to the region's last sample.
inline int near8_index(std::int64_t num, int src, int dst) {
    return static_cast<int>(std::min<std::int64_t>(num / dst, src - 1));
}

// Column of the next grid position, held to the region's last column.
inline int next_column(std::int64_t px, int step, int extent) {
    return std::min(pos_int(px + step), extent - 1);
}

inline std::uint8_t* chroma_row(const IMG_PARAM& p, int row) {
    return p.data + static_cast<std::ptrdiff_t>(row) * p.pitch;
}

// Geometry of the chroma kernels, all in chroma samples unless named luma.
struct ChromaGrid {
    int stepx, stepy;
    int ncols;         // visited columns per row, (Wdst + 1) / 2
    int nmain;         // main rows, before the last row
    int dst_col0;      // first destination chroma column
    int last_row;      // destination chroma row of the last row
    int src_last_row;  // chroma row of the source region's last luma row
    int src_last_col;  // chroma column of the source region's last luma column
    explicit ChromaGrid(const IMG_PARAM& s, const IMG_PARAM& d)
        : stepx(grid_step(s.roi_width, d.roi_width)),
          stepy(grid_step(s.roi_height, d.roi_height)),
          ncols((d.roi_width - 1) / 2 + 1),
          nmain((d.roi_height - 1) / 2),
          dst_col0(d.roi_x / 2),
          last_row((d.roi_y + 2 * nmain) / 2),
          src_last_row((s.roi_y + s.roi_height - 1) / 2),
          src_last_col((s.roi_x + s.roi_width - 1) / 2) {}
};

// Plane loops on checked arguments. The bilinear, simulate and chroma loops
// return false when their scratch memory cannot be had (nothing written then);
// the near loop returns 0, nothing written, when its index tables cannot be
// had, else 1.
bool dib_resize_bilinear8_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k);
int dib_resize_near8_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k);
bool dib_resize_simulate_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k);
bool dib_resize_bilinear_uv_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k);
bool dib_resize_near_uv_plane(const IMG_PARAM& s, IMG_PARAM& d, const Plane8Kernels& k);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_PLANE8_PLANES_H
