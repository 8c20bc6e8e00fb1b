// Entry points of the 32-bit bottom-up bitmap resize: the own nearest and
// bilinear kernels on the 12-bit fixed-point grid, and a cubic resize of whole
// pixels through the imaging library, one byte channel at a time. Bytes 0..2
// are colour, byte 3 alpha; only the destination region is written.
#include "../cpu_path.h"
#include "ImageResize.h"
#include "bitmap_kernels.h"
#include "bitmap_planes.h"
#include "fixed_grid.h"

using namespace vframe_internal;

int DIB_ResizeNear(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    dib_resize_near_plane(src, dst, bitmap_kernels(cpu_path(), src));
    return 1;
}

int DIB_ResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    dib_resize_bilinear_plane(src, dst, bitmap_kernels(cpu_path(), src));
    return 1;
}

int ImageResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp) {
    switch (static_cast<int>(interp)) {
        case INTERPOLATION_DEFAULT:
        case INTERPOLATION_BILINEAR: return DIB_ResizeBiLiner(src, dst);
        case INTERPOLATION_NEAREST: return DIB_ResizeNear(src, dst);
        case INTERPOLATION_CONVOLVE: return dib_resize_cubic_plane(src, dst);
        default: return 0;
    }
}
