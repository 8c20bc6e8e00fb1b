// Region rows of 32-bit bottom-up bitmaps: region row y, from column roi_x.
// Included by the kernels built for the baseline instruction set only, so that
// no inline copy of these is ever taken from a file built with -mavx2.
#ifndef VFRAME_IMAGERESIZE_BITMAP_ROWS_H
#define VFRAME_IMAGERESIZE_BITMAP_ROWS_H

#include <cstddef>

#include "fixed_grid.h"

namespace vframe_internal {

inline const unsigned char* bitmap_row(const IMG_PARAM& p, int y) {
    return p.data + bottom_up_row_offset(p, y) + 4 * static_cast<std::ptrdiff_t>(p.roi_x);
}
inline unsigned char* bitmap_row(IMG_PARAM& p, int y) {
    return p.data + bottom_up_row_offset(p, y) + 4 * static_cast<std::ptrdiff_t>(p.roi_x);
}

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_BITMAP_ROWS_H
