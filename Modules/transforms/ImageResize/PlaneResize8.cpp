// Entry points of the single 8-bit plane resize with the library's own integer
// kernels: DIB_ResizeBiLiner8 (bottom-up, 12-bit fixed-point grid),
// DIB_ResizeNear8 (top-down, rounded index tables) and
// DIB_ResizeBiLinerY_Simulate (top-down, mean of the samples at a pixel's own
// and next grid position).
#include "../cpu_path.h"
#include "ImageResize.h"
#include "plane8_kernels.h"
#include "plane8_planes.h"
#include "plane8_reference.h"

using namespace vframe_internal;

int ImageResize8(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp) {
    switch (static_cast<int>(interp)) {
        case INTERPOLATION_DEFAULT:
        case INTERPOLATION_BILINEAR: return DIB_ResizeBiLiner8(src, dst);
        case INTERPOLATION_NEAREST: return DIB_ResizeNear8(src, dst);
        default: return 0;
    }
}

// Bottom-up planes: region row y lies at (height - 1 - roi_y - y) * pitch.
int DIB_ResizeBiLiner8(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!grid_kernel_args_ok(src, dst, true)) return 0;
    // Without scratch memory the straightforward kernel writes the same bytes.
    if (!dib_resize_bilinear8_plane(src, dst, plane8_kernels(cpu_path())))
        return dib_resize_bilinear8_reference(src, dst);
    return 1;
}

// Top-down planes; every source column and row is worked out once, in tables.
// Result 0, nothing written, when the tables cannot be had.
int DIB_ResizeNear8(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!near8_args_ok(src, dst)) return 0;
    return dib_resize_near8_plane(src, dst, plane8_kernels(cpu_path()));
}

// Top-down planes; each pixel is the mean of the samples at its own and at the
// next grid position in both directions.
int DIB_ResizeBiLinerY_Simulate(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!grid_kernel_args_ok(src, dst, false)) return 0;
    // Without scratch memory the straightforward kernel writes the same bytes.
    if (!dib_resize_simulate_plane(src, dst, plane8_kernels(cpu_path())))
        return dib_resize_simulate_reference(src, dst);
    return 1;
}
