// Band split of a YV12 resize across the worker pool: the parallel path of
// Resize_dispatch (DataProcess_Resize.h), which documents its arguments.
#ifndef VFRAME_MULTITHREAD_RESIZE_H
#define VFRAME_MULTITHREAD_RESIZE_H

#include "../vframe_common.h"

// One band: its plane positions, the Y pitches, its own descriptors (data left
// null; height, roi_y and roi_height cut to the band) and the interpolation.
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

// Cuts the frame into best_work_count() bands of whole rows and runs them on
// the pool; returns when all are done. Bands start at destination rows the
// whole-frame mapping puts on a source row exactly (luma and chroma), so fewer
// bands, down to one, run where the geometry has too few such rows. The bytes
// are those of Resize_dispatch_SThread.
VFRAME_API void Resize_YV12_Parallel(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV,
                                     int Pd, int Ps, IMG_PARAM S, IMG_PARAM D,
                                     IMAGE_INTERPOLATION interp);
// Job of one band: a Resize_YV12_Parallel_WorkData*.
VFRAME_API void Resize_YUYV_Parallel_callback(void* work);

#endif  // VFRAME_MULTITHREAD_RESIZE_H
