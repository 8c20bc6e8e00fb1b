// Entry points of the alpha-compositing resize of 32-bit bottom-up bitmaps:
// every destination pixel of the region gets the pixel the bilinear kernel
// would write there (colour blended on the 12-bit grid, alpha and edge pixels
// copied from the source), composited over the destination by that pixel's
// source alpha a:
//   colour  d = (d * (255 - a) + s * a) / 255
//   alpha   d = a + (d * (255 - a)) / 255
// Edge pixels (last column, last row) follow the same rules.
#include "../cpu_path.h"
#include "ImageResize.h"
#include "bitmap_kernels.h"
#include "bitmap_planes.h"
#include "fixed_grid.h"

using namespace vframe_internal;

int DIB_AlphaResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    dib_alpha_resize_plane(src, dst, alpha_kernels(cpu_path(), src));
    return 1;
}

int ImageAlphaResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION) {
    return DIB_AlphaResizeBiLiner(src, dst);
}
