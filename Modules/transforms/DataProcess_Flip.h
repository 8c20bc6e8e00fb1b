// Left-right mirror and upside-down flip of packed YV12 frames.
#ifndef VFRAME_DATAPROCESS_FLIP_H
#define VFRAME_DATAPROCESS_FLIP_H

#include "vframe_common.h"

extern "C" VFRAME_API void FlipImageHorz_dispatch(unsigned char* dstY, unsigned char* dstU,
                                                  unsigned char* dstV, int pitch, int width,
                                                  int height, unsigned char* srcY,
                                                  unsigned char* srcU, unsigned char* srcV);
extern "C" VFRAME_API void FlipImageVert_dispatch(unsigned char* Y, unsigned char* U,
                                                  unsigned char* V, int pitch, int width,
                                                  int height);

// In-place mirrors of a packed frame; the pitch is not read.
VFRAME_API void FlipImageHorz(unsigned char* Y, unsigned char* U, unsigned char* V,
                              unsigned int pitch, unsigned int width, unsigned int height);
VFRAME_API void FlipImageHorz_vector_sse2(unsigned char* Y, unsigned char* U, unsigned char* V,
                                          unsigned int pitch, unsigned int width,
                                          unsigned int height);

// Copies count bytes (no overlap) with the fast memory copy.
VFRAME_API void memcpy_sse2(unsigned char* dst, unsigned char* src, int count);

#endif  // VFRAME_DATAPROCESS_FLIP_H
