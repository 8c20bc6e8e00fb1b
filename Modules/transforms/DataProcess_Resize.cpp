// The YV12 resize entry point and its single-thread form. Chroma pitches are
// the Y pitches halved, rounded up; the chroma geometry is halved inside
// ImageResizeYV12.
#include "DataProcess_Resize.h"

#include "ImageResize/ImageResize.h"
#include "instrset_detect.h"
#include "thread_Parallel/MultiThread_Resize.h"

namespace {

void resize_whole_frame(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                        unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                        int Ps, const IMG_PARAM& S, const IMG_PARAM& D,
                        IMAGE_INTERPOLATION interp) {
    const int cps = (Ps + 1) / 2;
    const int cpd = (Pd + 1) / 2;
    ImageResizeYV12(S, srcY, srcU, srcV, Ps, cps, cps, D, dstY, dstU, dstV, Pd, cpd, cpd, interp,
                    0);
}

}  // namespace

void Resize_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp, int flag) {
    // The level is read for every call with a processor-shaped path; the
    // resize itself leaves that choice to the imaging library.
    (void)instrset_detect();
    if (flag == 1) {
        Resize_YV12_Parallel(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
        return;
    }
    resize_whole_frame(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
}

void Resize_dispatch_SThread(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                             unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                             int Ps, IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp) {
    (void)instrset_detect();
    resize_whole_frame(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
}
