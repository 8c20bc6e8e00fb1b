// Entry points of the stretch mask: a bottom-up mask region stretched over the
// region of a 32-bit bottom-up bitmap on the 12-bit grid, applied to the
// bitmap's alpha. A mask value m of 0 clears the pixel to (0, 0, 0, 0);
// otherwise the bilinear kernel scales alpha to alpha * m / 255 and the
// nearest kernel sets it to m. Colour bytes change only when a pixel is
// cleared.
//
// The bilinear kernel reads mask samples of B = bit_count / 8 bytes for a
// bit_count of 16, 24 or 32 and takes byte B - 1 of each as its value; any other
// bit_count means 8-bit samples. The nearest kernel always reads 8-bit samples.
#include "../cpu_path.h"
#include "ImageResize.h"
#include "bitmap_kernels.h"
#include "bitmap_planes.h"
#include "fixed_grid.h"

using namespace vframe_internal;

int StretchMaskResizeBiLiner(IMG_PARAM const& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_bilinear_plane(mask, dst, mask_kernels(cpu_path(), mask));
    return 1;
}

int StretchMaskResizeNear(IMG_PARAM const& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_near_plane(mask, dst);
    return 1;
}

int ImageStretchMask(IMG_PARAM const& mask, IMG_PARAM& dst) {
    return StretchMaskResizeBiLiner(mask, dst);
}
