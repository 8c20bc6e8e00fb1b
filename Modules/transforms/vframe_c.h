/* The entry points of libvframe with C names, for C99 and C++ programs alike:
 * the YV12 resize, the right-angle rotation, the two flips, the pool's thread
 * count and the version query, with the image descriptor IMG_PARAM and the
 * interpolation values; and the plane calls of vframe_image.h.
 * Link with -lvframe -lZT_Image (pkg-config vframe). The full contract of each
 * call is with its C++ declaration: DataProcess_Resize.h, DataProcess_Rotate.h,
 * DataProcess_Flip.h, WorkThreadPool.h, MacVersion.h, and vframe_common.h for
 * the records. The four transforms never throw; each checks its planes before
 * it writes, and a refused call returns having written nothing. */
#ifndef VFRAME_C_H
#define VFRAME_C_H

#ifdef __cplusplus

#include "vframe_common.h"
#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "DataProcess_Flip.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "../../MacVersion/MacVersion.h"

#else /* C: the same records and calls, declared for a C compiler. */

/* Nine fields, a pointer and eight 32-bit integers, nothing between them. */
typedef struct IMG_PARAM {
    unsigned char* data; /* byte of memory row 0, column 0 */
    int width;           /* whole buffer, pixels */
    int height;          /* whole buffer, rows */
    int pitch;           /* bytes between row starts */
    int bit_count;       /* bits per pixel (informative) */
    int roi_x;           /* region of interest: left column */
    int roi_y;           /* top row, counted from the top of the picture */
    int roi_width;
    int roi_height;
} IMG_PARAM;

/* A 32-bit value; 0 and 2 are the same (bilinear). */
typedef enum IMAGE_INTERPOLATION {
    INTERPOLATION_DEFAULT = 0,
    INTERPOLATION_NEAREST = 1,
    INTERPOLATION_BILINEAR = 2,
    INTERPOLATION_CONVOLVE = 3,
    INTERPOLATION_SUPER = 4
} IMAGE_INTERPOLATION;

/* Resizes the region S of a YV12 frame into the region D of another. Planes
 * and Y pitches come from the arguments (chroma pitch (P + 1) / 2), the
 * descriptors give geometry only. flag 1: split across the worker pool.
 * Refused, with nothing written: a null plane, a region empty or outside its
 * frame, a pitch below its frame's width, planes no address space holds. */
void Resize_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp, int flag);

/* Turns a YV12 frame by 90 (counter-clockwise), 180 or 270 degrees into a
 * separate w x h destination frame. flag 1: split across the worker pool.
 * Refused, with nothing written: a null plane, w or h below 1, a pitch below
 * its frame's width, planes no address space holds. */
void Rotate_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     int w, int h, int angle, int flag);

/* Mirrors a packed YV12 frame left to right (pass pitch = width). Refused,
 * with nothing written: a null plane, a size below 1, a pitch below width. */
void FlipImageHorz_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                            int pitch, int width, int height, unsigned char* srcY,
                            unsigned char* srcU, unsigned char* srcV);

/* Turns a packed YV12 frame upside down, in place. Refused, with nothing
 * written: a null plane, a size below 1. */
void FlipImageVert_dispatch(unsigned char* Y, unsigned char* U, unsigned char* V, int pitch,
                            int width, int height);

/* Sets the number of threads that run one parallel call (flag 1), the
 * calling thread included: 1 to 64, values outside clamped; returns the count
 * now in force. The default is 2. A started pool takes the new count once no
 * parallel call runs; the next parallel call then runs on the calling thread
 * alone and starts it. Safe from any thread at any time. */
int SetThreadCount(int threads);

/* The count SetThreadCount set last; 2 until it is called. */
int GetThreadCount(void);

/* Writes the version text, "5,2,0,1", and a zero into buffer (8 bytes or
 * more); returns 7. */
int GetMultiVersion(char* buffer);

#endif /* __cplusplus */

/* The plane calls: strided I420 / YV12 frames, with result codes. */
#include "vframe_image.h"

#endif /* VFRAME_C_H */
