// Plane loops of the 32-bit bitmap, alpha and mask resizes: each walks the
// destination region row by row and calls the row kernels of the table it is
// given. Arguments are checked by the entry points (bitmap_arguments_ok).
// Internal; baseline units only.
#ifndef VFRAME_IMAGERESIZE_BITMAP_PLANES_H
#define VFRAME_IMAGERESIZE_BITMAP_PLANES_H

#include "../vframe_common.h"
#include "bitmap_kernels.h"

namespace vframe_internal {

void dib_resize_near_plane(const IMG_PARAM& src, IMG_PARAM& dst, const BitmapKernels& k);
void dib_resize_bilinear_plane(const IMG_PARAM& src, IMG_PARAM& dst, const BitmapKernels& k);
void dib_alpha_resize_plane(const IMG_PARAM& src, IMG_PARAM& dst, const AlphaKernels& k);
void stretch_mask_bilinear_plane(const IMG_PARAM& mask, IMG_PARAM& dst, const MaskKernels& k);
// One mask sample per pixel, read directly: there is no row kernel to choose.
void stretch_mask_near_plane(const IMG_PARAM& mask, IMG_PARAM& dst);

// Cubic resize of whole pixels through the imaging library (checks its own
// arguments; 1 done, 0 refused or failed, the destination then untouched).
int dib_resize_cubic_plane(const IMG_PARAM& src, IMG_PARAM& dst);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_BITMAP_PLANES_H
