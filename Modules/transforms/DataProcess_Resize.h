// Resize of YV12 frames: the exported entry point and its single-thread form.
// Planes and Y pitches come from the arguments; the descriptors give geometry.
#ifndef VFRAME_DATAPROCESS_RESIZE_H
#define VFRAME_DATAPROCESS_RESIZE_H

#include "vframe_common.h"

// Resizes the region of S in the source frame into the region of D in the
// destination frame: ImageResizeYV12 (ImageResize.h) with angle 0.
//   dstY, dstU, dstV, srcY, srcU, srcV: the planes, destination first. Each
//     plane's pointer is its first byte (memory row 0, column 0), not the
//     region's.
//   Pd, Ps: the Y pitches; the chroma pitches are (Pd + 1) / 2 and (Ps + 1) / 2.
//   S, D: geometry only (width, height, region); their data and pitch are not
//     used. Chroma geometry is S's and D's halved, truncated: a region at
//     (8, 6) puts its chroma region at (4, 3).
//   interp: 0 or 2 linear, 1 nearest, 3 cubic; any other value resizes nothing.
//   flag: 1 cuts the frame into bands of whole rows, one per pool thread
//     (GetThreadCount() threads, the calling thread included), and runs them
//     at once; the first parallel call of a process, or the first after
//     SetThreadCount changed the count, starts the workers and runs as one
//     band. The bytes written are those of the single-thread resize; geometry
//     with too few rows to start bands on runs as fewer bands, down to one.
//     Any other value: the calling thread.
// Reads S's region of the three source planes and writes only D's region of
// the three destination planes. A destination region narrower or lower than 2
// writes nothing.
// Refused, with nothing written: a null plane; a region (of S or D) that is
// empty or not inside its width x height; a pitch smaller than its frame's
// width; a plane whose rows, (height - 1) x pitch + width bytes, cannot fit in
// the address space. Memory that cannot be had, here or in the imaging
// library, leaves the planes it was needed for unfinished; the call returns,
// no exception leaves it.
// Thread safety: single-thread calls from any threads at once; a parallel
// call that finds the pool busy with another thread's call runs its bands on
// its own thread.
extern "C" VFRAME_API void Resize_dispatch(unsigned char* dstY, unsigned char* dstU,
                                           unsigned char* dstV, unsigned char* srcY,
                                           unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                                           IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp,
                                           int flag);

// Resize_dispatch with flag 0: the whole frame on the calling thread. Also the
// job of each band of the parallel resize.
VFRAME_API void Resize_dispatch_SThread(unsigned char* dstY, unsigned char* dstU,
                                        unsigned char* dstV, unsigned char* srcY,
                                        unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                                        IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp);

#endif  // VFRAME_DATAPROCESS_RESIZE_H
