// Left-right mirror and upside-down flip of packed YV12 frames: Y rows width
// bytes apart, chroma planes cw x ch with cw = (width + 1) / 2 and
// ch = (height + 1) / 2, rows cw bytes apart. Row distances come from the
// width: pass packed frames. Odd sizes leave the middle column (row) in place;
// a plane with fewer than 2 columns (rows) is left as it was. Both run on the
// calling thread; flips of different frames may run at once.
#ifndef VFRAME_DATAPROCESS_FLIP_H
#define VFRAME_DATAPROCESS_FLIP_H

#include "vframe_common.h"

// Writes the left-right mirror of the source frame into the destination frame.
// The destination may be the source (in place); otherwise they must not
// overlap. Processor-dependent: at SSE2 level and above each plane goes
// through the imaging library's mirror, the Y plane with pitch as its row
// distance in source and destination; below SSE2 the source is copied into
// the destination and mirrored there with width as the row distance, pitch
// unread. The two agree for pitch == width, which callers must pass.
// Refused, with nothing written: a null plane, a width or height below 1, a
// pitch below the width, planes whose rows cannot fit in the address space.
extern "C" VFRAME_API void FlipImageHorz_dispatch(unsigned char* dstY, unsigned char* dstU,
                                                  unsigned char* dstV, int pitch, int width,
                                                  int height, unsigned char* srcY,
                                                  unsigned char* srcU, unsigned char* srcV);
// Turns the frame upside down in place, Y then V then U, exchanging rows
// through one scratch row of width bytes (when it cannot be had the frame
// stays as it was). pitch is not read. Refused, with nothing written: a null
// plane, a width or height below 1, planes whose rows cannot fit in the
// address space.
extern "C" VFRAME_API void FlipImageVert_dispatch(unsigned char* Y, unsigned char* U,
                                                  unsigned char* V, int pitch, int width,
                                                  int height);

// In-place mirrors of a packed frame; the pitch is not read. Same bytes; the
// _vector_sse2 form needs an SSE2 processor and uses AVX2 where present.
VFRAME_API void FlipImageHorz(unsigned char* Y, unsigned char* U, unsigned char* V,
                              unsigned int pitch, unsigned int width, unsigned int height);
VFRAME_API void FlipImageHorz_vector_sse2(unsigned char* Y, unsigned char* U, unsigned char* V,
                                          unsigned int pitch, unsigned int width,
                                          unsigned int height);

// Copies count bytes (no overlap) with the fast memory copy; nothing for a
// count of 0 or below.
VFRAME_API void memcpy_sse2(unsigned char* dst, unsigned char* src, int count);

#endif  // VFRAME_DATAPROCESS_FLIP_H
