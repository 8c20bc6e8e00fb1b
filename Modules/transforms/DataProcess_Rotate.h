// Right-angle rotation of YV12 frames: the exported entry point and the
// single-thread plane loops with their kernels. Destination planes come first.
// w and h describe the destination; chroma values are the luma ones halved,
// rounded up.
#ifndef VFRAME_DATAPROCESS_ROTATE_H
#define VFRAME_DATAPROCESS_ROTATE_H

#include "vframe_common.h"

// flag 1 splits the frame across the worker pool; any other value runs on the
// calling thread.
extern "C" VFRAME_API void Rotate_dispatch(unsigned char* dstY, unsigned char* dstU,
                                           unsigned char* dstV, unsigned char* srcY,
                                           unsigned char* srcU, unsigned char* srcV, int Pd,
                                           int Ps, int w, int h, int angle, int flag);

VFRAME_API void Rotate_dispatch_SThread(unsigned char* dstY, unsigned char* dstU,
                                        unsigned char* dstV, unsigned char* srcY,
                                        unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                                        int w, int h, int angle);
VFRAME_API void rotate(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                       unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                       int Ps, int w, int h, int angle);
VFRAME_API void rotate_vector_sse2(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                                   unsigned char* srcY, unsigned char* srcU, unsigned char* srcV,
                                   int Pd, int Ps, int w, int h, int angle);

VFRAME_API void rotate_90(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h);
VFRAME_API void rotate_180(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h);
VFRAME_API void rotate_270(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h);
VFRAME_API void rotate_90_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps,
                                      int w, int h);
VFRAME_API void rotate_180_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps,
                                       int w, int h);
VFRAME_API void rotate_270_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps,
                                       int w, int h);

#endif  // VFRAME_DATAPROCESS_ROTATE_H
