// Band split of a YV12 resize across the worker pool.
#ifndef VFRAME_MULTITHREAD_RESIZE_H
#define VFRAME_MULTITHREAD_RESIZE_H

#include "../vframe_common.h"

struct VFRAME_API Resize_YV12_Parallel_WorkData {
    unsigned char* dstY;
    unsigned char* dstU;
    unsigned char* dstV;
    unsigned char* srcY;
    unsigned char* srcU;
    unsigned char* srcV;
    int Pd;
    int Ps;
    IMG_PARAM S;
    IMG_PARAM D;
    IMAGE_INTERPOLATION interp;
};

VFRAME_API void Resize_YV12_Parallel(unsigned char* dstY, unsigned char* dstU,
                                     unsigned char* dstV, unsigned char* srcY, unsigned char* srcU,
                                     unsigned char* srcV, int Pd, int Ps, IMG_PARAM S, IMG_PARAM D,
                                     IMAGE_INTERPOLATION interp);
// Job of one band: a Resize_YV12_Parallel_WorkData*.
VFRAME_API void Resize_YUYV_Parallel_callback(void* work);

#endif  // VFRAME_MULTITHREAD_RESIZE_H
