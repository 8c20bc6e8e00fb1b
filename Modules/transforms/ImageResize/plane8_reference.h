// Straightforward forms of the 8-bit plane and chroma-plane kernels, pixel by
// pixel, with the same refusals and results as the exported kernels: the
// references the fast paths are held to. Also the test hook of
// DIB_ResizeNear8. Not installed, not exported.
#ifndef VFRAME_IMAGERESIZE_PLANE8_REFERENCE_H
#define VFRAME_IMAGERESIZE_PLANE8_REFERENCE_H

#include "../vframe_common.h"

namespace vframe_internal {

int dib_resize_bilinear8_reference(IMG_PARAM const& src, IMG_PARAM& dst);
int dib_resize_near8_reference(IMG_PARAM const& src, IMG_PARAM& dst);
int dib_resize_simulate_reference(IMG_PARAM const& src, IMG_PARAM& dst);
int dib_resize_bilinear_uv_reference(IMG_PARAM const& src, IMG_PARAM& dst);
int dib_resize_near_uv_reference(IMG_PARAM const& src, IMG_PARAM& dst);

// Makes the next index-table allocation of DIB_ResizeNear8 fail (true), so
// tests can see how the failure is reported.
void fail_near8_tables_for_testing(bool fail);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_PLANE8_REFERENCE_H
