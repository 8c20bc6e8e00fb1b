// Band split of a YV12 right-angle rotation across the worker pool: the
// parallel path of Rotate_dispatch (DataProcess_Rotate.h), which documents its
// arguments.
#ifndef VFRAME_MULTITHREAD_ROTATE_H
#define VFRAME_MULTITHREAD_ROTATE_H

#include "../vframe_common.h"

// One band: its plane positions, the pitches, the destination width, the band's
// height hk in destination rows and the angle.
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

// Cuts the destination into best_work_count() bands of whole rows, every band
// but the last an even number of rows, and turns each from its part of the
// source on the pool; returns when all are done. The bytes are those of
// Rotate_dispatch_SThread.
VFRAME_API void Rotate_YV12_Parallel(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV,
                                     int Pd, int Ps, int w, int h, int angle);
// Job of one band: a Rotate_YV12_Parallel_WorkData*.
VFRAME_API void DECODE_YUYV_Parallel_callback(void* work);

#endif  // VFRAME_MULTITHREAD_ROTATE_H
