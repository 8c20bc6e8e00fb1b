// Straightforward forms of the 32-bit bitmap, alpha and mask kernels, one pixel
// at a time: the references every fast path is held to. Same refusals and
// results as the exported kernels. Not exported; tests reach them through the
// static build of the library.
#ifndef VFRAME_IMAGERESIZE_BITMAP_REFERENCE_H
#define VFRAME_IMAGERESIZE_BITMAP_REFERENCE_H

#include "../vframe_common.h"

namespace vframe_internal {

int dib_resize_near_reference(const IMG_PARAM& src, IMG_PARAM& dst);
int dib_resize_bilinear_reference(const IMG_PARAM& src, IMG_PARAM& dst);
int dib_alpha_resize_reference(const IMG_PARAM& src, IMG_PARAM& dst);
int stretch_mask_bilinear_reference(const IMG_PARAM& mask, IMG_PARAM& dst);
int stretch_mask_near_reference(const IMG_PARAM& mask, IMG_PARAM& dst);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_BITMAP_REFERENCE_H
