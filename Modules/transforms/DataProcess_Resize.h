// Resize of YV12 frames: the exported entry point and its single-thread form.
// Planes and Y pitches come from the arguments; the descriptors give geometry.
#ifndef VFRAME_DATAPROCESS_RESIZE_H
#define VFRAME_DATAPROCESS_RESIZE_H

#include "vframe_common.h"

// flag 1 splits the frame into bands across the worker pool; any other value
// runs on the calling thread.
extern "C" VFRAME_API void Resize_dispatch(unsigned char* dstY, unsigned char* dstU,
                                           unsigned char* dstV, unsigned char* srcY,
                                           unsigned char* srcU, unsigned char* srcV, int Pd,
                                           int Ps, IMG_PARAM S, IMG_PARAM D,
                                           IMAGE_INTERPOLATION interp, int flag);

VFRAME_API void Resize_dispatch_SThread(unsigned char* dstY, unsigned char* dstU,
                                        unsigned char* dstV, unsigned char* srcY,
                                        unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                                        IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp);

#endif  // VFRAME_DATAPROCESS_RESIZE_H
