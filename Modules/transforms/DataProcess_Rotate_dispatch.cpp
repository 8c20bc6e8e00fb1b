// The exported rotate entry point. It lives apart from the single-thread form
// so that the band driver (thread_Parallel/MultiThread_Rotate.cpp), which runs
// that form on each band, never calls back up to the entry point, and a
// program using only the single-thread path does not pull in the worker pool.
#include "DataProcess_Rotate.h"
#include "instrset_detect.h"
#include "thread_Parallel/MultiThread_Rotate.h"

void Rotate_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     int w, int h, int angle, int flag) {
    (void)instrset_detect();  // queried on every call; both paths pick their own kernels
    if (flag == 1)
        Rotate_YV12_Parallel(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
    else
        Rotate_dispatch_SThread(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
}
