// Entry points of the resize of one chroma plane of a 4:2:0 frame with regions
// given in luma units. The 12-bit fixed-point grid is laid over luma
// coordinates and visited at every second luma column and row; luma position
// (X, Y) belongs to chroma sample (X / 2, Y / 2). Rows run top-down.
#include "../cpu_path.h"
#include "ImageResize.h"
#include "plane8_kernels.h"
#include "plane8_planes.h"
#include "plane8_reference.h"

using namespace vframe_internal;

int ImageResizeUV(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp) {
    switch (static_cast<int>(interp)) {
        case INTERPOLATION_DEFAULT:
        case INTERPOLATION_BILINEAR: return DIB_ResizeBiLinerUV(src, dst);
        case INTERPOLATION_NEAREST: return DIB_ResizeNearUV(src, dst);
        default: return 0;
    }
}

// Both kernels write (Wdst + 1) / 2 x (Hdst + 1) / 2 chroma samples from
// (D.roi_x / 2, D.roi_y / 2); the last row takes nearest samples of the
// source region's last chroma row and ends with its last chroma sample.
// Without scratch memory for the tables, the straightforward kernels write the
// same samples.
int DIB_ResizeNearUV(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!chroma_args_ok(src, dst)) return 0;
    if (!dib_resize_near_uv_plane(src, dst, plane8_kernels(cpu_path())))
        return dib_resize_near_uv_reference(src, dst);
    return 1;
}

int DIB_ResizeBiLinerUV(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!chroma_args_ok(src, dst)) return 0;
    if (!dib_resize_bilinear_uv_plane(src, dst, plane8_kernels(cpu_path())))
        return dib_resize_bilinear_uv_reference(src, dst);
    return 1;
}
