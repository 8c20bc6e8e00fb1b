// Band split of a YV12 right-angle rotation across the worker pool.
#ifndef VFRAME_MULTITHREAD_ROTATE_H
#define VFRAME_MULTITHREAD_ROTATE_H

#include "../vframe_common.h"

struct VFRAME_API Rotate_YV12_Parallel_WorkData {
    unsigned char* dstY;
    unsigned char* dstU;
    unsigned char* dstV;
    unsigned char* srcY;
    unsigned char* srcU;
    unsigned char* srcV;
    int Pd;
    int Ps;
    int w;
    int hk;
    int angle;
};

VFRAME_API void Rotate_YV12_Parallel(unsigned char* dstY, unsigned char* dstU,
                                     unsigned char* dstV, unsigned char* srcY, unsigned char* srcU,
                                     unsigned char* srcV, int Pd, int Ps, int w, int h, int angle);
// Job of one band: a Rotate_YV12_Parallel_WorkData*.
VFRAME_API void DECODE_YUYV_Parallel_callback(void* work);

#endif  // VFRAME_MULTITHREAD_ROTATE_H
