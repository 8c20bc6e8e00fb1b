// The single-thread YV12 resize: the whole frame, or one band of the parallel
// resize. Chroma pitches are the Y pitches halved, rounded up; the chroma
// geometry is halved inside ImageResizeYV12.
#include "DataProcess_Resize.h"

#include "ImageResize/ImageResize.h"
#include "entry_checks.h"

void Resize_dispatch_SThread(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                             unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                             int Ps, IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp) {
    const int cps = vframe_internal::half_up(Ps);
    const int cpd = vframe_internal::half_up(Pd);
    ImageResizeYV12(S, srcY, srcU, srcV, Ps, cps, cps, D, dstY, dstU, dstV, Pd, cpd, cpd, interp,
                    0);
}
