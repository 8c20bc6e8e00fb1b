// Right-angle rotation of YV12 frames: the exported entry point and the
// single-thread plane loops with their kernels. Destination planes come first.
// w and h describe the destination; chroma values are the luma ones halved,
// rounded up.
//
// Angles are counter-clockwise degrees, row 0 at the top. With D the
// destination plane, S the source plane, x < w and y < h:
//   90:  D[y * Pd + x] = S[x * Ps + (Ps - 1 - y)]      (source h wide, w high)
//   270: D[y * Pd + x] = S[(w - 1 - x) * Ps + y]        (source h wide, w high)
//   180: D[y * Pd + x] = S[(h - 1 - y) * Ps + (w - 1 - x)]  (source w x h)
// The 90-degree turn takes Ps as the source's row length: its source must be
// packed (Ps equal to the source width, h), or the bytes beyond the width land
// in the first destination rows. Every other angle, 0 and 360 included,
// writes nothing; so does a w or h below 1. Chroma planes get (Pd + 1) / 2,
// (Ps + 1) / 2, (w + 1) / 2 and (h + 1) / 2, so odd sizes turn every chroma
// sample. Exactly the w x h destination samples of each plane are written;
// source and destination must not overlap. Every processor path writes the
// same bytes. Calls on different destinations may run at once.
#ifndef VFRAME_DATAPROCESS_ROTATE_H
#define VFRAME_DATAPROCESS_ROTATE_H

#include "vframe_common.h"

// Turns a YV12 frame into a separate w x h destination frame.
// flag 1 cuts the destination into bands of whole rows (even-sized but the
// last), one per pool thread (GetThreadCount() threads, the calling thread
// included), turned at once. The first parallel call of a process, or the first after
// SetThreadCount changed the count, starts the workers and runs as one band. The
// bytes equal the single-thread result. Any other value: the calling thread.
// Refused, with nothing written: a null plane; a w or h below 1; a destination
// pitch below w or a source pitch below the source width (w for 180, h for
// the quarter turns); a plane whose rows cannot fit in the address space.
// Memory that cannot be had for the parallel call's bands ends it unwritten;
// no exception leaves the call.
// Thread safety as for Resize_dispatch (DataProcess_Resize.h).
extern "C" VFRAME_API void Rotate_dispatch(unsigned char* dstY, unsigned char* dstU,
                                           unsigned char* dstV, unsigned char* srcY,
                                           unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                                           int w, int h, int angle, int flag);

// Rotate_dispatch with flag 0; below SSE2 level it runs rotate, otherwise
// rotate_vector_sse2 (which uses SSSE3 and AVX2 forms where present).
VFRAME_API void Rotate_dispatch_SThread(unsigned char* dstY, unsigned char* dstU,
                                        unsigned char* dstV, unsigned char* srcY,
                                        unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                                        int w, int h, int angle);
// The plane loops: one kernel, chosen by the angle, over Y, then U, then V.
// rotate uses the byte-at-a-time kernels, rotate_vector_sse2 the vector ones.
VFRAME_API void rotate(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                       unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                       int Ps, int w, int h, int angle);
VFRAME_API void rotate_vector_sse2(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                                   unsigned char* srcY, unsigned char* srcU, unsigned char* srcV,
                                   int Pd, int Ps, int w, int h, int angle);

// One plane each, w x h destination samples, mappings as above. The
// _vector_sse2 forms need an SSE2 processor.
VFRAME_API void rotate_90(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h);
VFRAME_API void rotate_180(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h);
VFRAME_API void rotate_270(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h);
VFRAME_API void rotate_90_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w,
                                      int h);
VFRAME_API void rotate_180_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps,
                                       int w, int h);
VFRAME_API void rotate_270_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps,
                                       int w, int h);

#endif  // VFRAME_DATAPROCESS_ROTATE_H
