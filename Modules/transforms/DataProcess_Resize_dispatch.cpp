// The exported resize entry point. It lives apart from the single-thread form
// so that the band driver (thread_Parallel/MultiThread_Resize.cpp), which
// runs that form on each band, never calls back up to the entry point.
#include "DataProcess_Resize.h"
#include "instrset_detect.h"
#include "thread_Parallel/MultiThread_Resize.h"

void Resize_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp, int flag) {
    // The level is read for every call with a processor-shaped path; the
    // resize itself leaves that choice to the imaging library.
    (void)instrset_detect();
    if (flag == 1)
        Resize_YV12_Parallel(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
    else
        Resize_dispatch_SThread(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
}
