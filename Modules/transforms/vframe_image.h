/* vframe's plane calls: resize, right-angle turns, mirror, flip and format
 * conversion of 4:2:0 frames held as planes, each with its own stride, with a
 * result code. C99 and C++; link with -lvframe -lZT_Image (pkg-config vframe).
 *
 * Frames. A vframe_image is width x height luma samples and two chroma
 * channels of (width + 1) / 2 x (height + 1) / 2 samples, chroma sited at the
 * centre of each 2x2 block of luma (MPEG-1 / JPEG siting). plane[0] is Y.
 * Planar formats (I420, YV12): plane[1] is U and plane[2] V whatever the
 * format, which only tells vframe_image_wrap in which order a contiguous
 * buffer holds them. Interleaved formats (NV12, NV21): plane[1] is one plane
 * of (height + 1) / 2 rows of (width + 1) / 2 pairs, 2 * ((width + 1) / 2)
 * bytes a row: U then V in each pair for NV12, V then U for NV21; plane[2]
 * and stride[2] are not read (NULL and 0 will do). Row r of plane p starts at
 * plane[p] + r * stride[p]; a plane's bytes are those rows, each of the
 * plane's width: padding between rows is never read or written. No alignment
 * of planes or strides is required (aligned rows are faster).
 *
 * Threads. flags 0: the call runs on the calling thread. VFRAME_PARALLEL: the
 * destination is cut into bands of rows that the worker pool runs, as many as
 * GetThreadCount() (the process-wide count). VFRAME_THREADS(n): up to n
 * threads for this call, n from 1 to 64, whatever the process-wide count; the
 * pool grows to the largest count asked for (VFRAME_THREADS(0) is
 * VFRAME_PARALLEL). Bands start at even luma rows; a small frame gets fewer
 * bands than threads (no more than half its rows, and enough work in each to
 * repay waking a thread). Every flag gives the bytes of the single-thread
 * call. Any host thread may call at any time; a call that finds the pool busy
 * with another thread's call runs its bands itself.
 *
 * Errors. Every call checks all its arguments before it writes: a call that
 * returns an error has written nothing. Codes: VFRAME_EINVAL (a null image or
 * plane, a stride shorter than its plane's row (negative strides included), an
 * unknown format, filter, angle or flag bit, a thread count above 64, formats
 * (but for vframe_convert) or sizes that do not match), VFRAME_ERANGE (a width or height outside
 * 1..16384, a crop not inside the source, a plane whose bytes no address space
 * holds), VFRAME_ENOMEM (scratch memory could not be had; nothing written, but
 * see vframe_scale), VFRAME_EOVERLAP (a destination plane shares bytes with a
 * source plane or with another destination plane; mirror and flip accept the
 * exact same image as source and destination). For the overlap a plane's bytes
 * are its span, from its first byte to the end of its last row, the padding
 * between rows included.
 * No call throws, keeps a pointer after it returns, or writes outside the
 * destination planes' bytes. */
#ifndef VFRAME_IMAGE_H
#define VFRAME_IMAGE_H

#include <stddef.h>
#include <stdint.h>

#ifndef VFRAME_API
#define VFRAME_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Formats: how the chroma is held, and in which order a contiguous buffer
 * holds the planes. */
enum {
    VFRAME_I420 = 1, /* Y, then U, then V */
    VFRAME_YV12 = 2, /* Y, then V, then U */
    VFRAME_NV12 = 3, /* Y, then one plane of U,V pairs */
    VFRAME_NV21 = 4  /* Y, then one plane of V,U pairs */
};

/* Resize filters.
 * NEAREST: the source sample nearest to the mapped position (halves go to
 *   the sample on the right or below).
 * BILINEAR: the two nearest samples in each axis; weights in 1/16384,
 *   rounded to nearest; the vertical pass keeps 6 fraction bits, the
 *   horizontal pass rounds to nearest.
 * CUBIC: the four nearest samples in each axis (the cubic through them,
 *   Lagrange), the same fixed point as BILINEAR, clamped to 0..255.
 * AREA: each destination sample is the mean of the source area it covers
 *   (its edges at i * S / D and (i + 1) * S / D in either grid), weights in
 *   1/16384 summing to one (a flat picture stays flat), the vertical pass
 *   keeping 6 fraction bits and the horizontal one rounding to nearest; an
 *   axis that does not shrink is BILINEAR.
 * AUTO: AREA when the destination is smaller than the source (or crop) in
 *   both directions, else BILINEAR. */
enum {
    VFRAME_FILTER_AUTO = 0,
    VFRAME_FILTER_NEAREST = 1,
    VFRAME_FILTER_BILINEAR = 2,
    VFRAME_FILTER_CUBIC = 3,
    VFRAME_FILTER_AREA = 4
};

/* Flags. The grid: by default destination sample i of a plane samples the
 * source at (i + 0.5) * S / D - 0.5 (pixel centres aligned, as FFmpeg,
 * GStreamer, OpenCV and PIL map), positions outside the plane clamped to its
 * edge samples; bilinear at 2:1 is then the mean of 2x2 samples.
 * VFRAME_GRID_CORNER maps i to i * S / D (the mapping of Resize_dispatch,
 * whose bytes it gives for even sizes). S and D are the sizes of the plane
 * itself (chroma planes have their own). */
enum {
    VFRAME_GRID_CORNER = 1u << 0, /* the entry points' mapping, x * Ws / Wd */
    VFRAME_PARALLEL = 1u << 1     /* bands on the pool: GetThreadCount() threads */
};
#define VFRAME_THREADS(n) (VFRAME_PARALLEL | ((unsigned)(n) << 8)) /* this call: up to n, 1..64 */

/* Result codes. */
enum {
    VFRAME_OK = 0,
    VFRAME_EINVAL = -1,
    VFRAME_ERANGE = -2,
    VFRAME_ENOMEM = -3,
    VFRAME_EOVERLAP = -4
};

typedef struct vframe_image {
    int format;          /* VFRAME_I420, VFRAME_YV12, VFRAME_NV12 or VFRAME_NV21 */
    int width, height;   /* luma samples, 1 .. 16384 */
    uint8_t* plane[3];   /* Y, U, V (planar) or Y and the pairs (NV12, NV21; plane[2] unused) */
    ptrdiff_t stride[3]; /* bytes between row starts, per plane; >= the plane's row */
} vframe_image;

/* A rectangle in luma samples: left column, top row, width, height. */
typedef struct vframe_rect {
    int x, y, width, height;
} vframe_rect;

/* Fills *image for the planes of one contiguous buffer: Y rows of luma_stride
 * bytes, then the two chroma planes in the format's order, each of
 * (height + 1) / 2 rows of (luma_stride + 1) / 2 bytes; for NV12 and NV21 the
 * plane of pairs, (height + 1) / 2 rows of 2 * ((luma_stride + 1) / 2) bytes
 * (plane[2] NULL, stride[2] 0). Either way the buffer must hold
 * luma_stride * height + 2 * ((luma_stride + 1) / 2) * ((height + 1) / 2)
 * bytes. Nothing is read or written through buffer. Codes: VFRAME_EINVAL (null
 * image or buffer, unknown format, luma_stride below width), VFRAME_ERANGE
 * (width or height outside 1..16384, a size no address space holds); *image is
 * left alone on an error. */
VFRAME_API int vframe_image_wrap(vframe_image* image, int format, int width, int height,
                                 uint8_t* buffer, ptrdiff_t luma_stride);

/* Resizes the crop rectangle of src (NULL: the whole frame) to the whole of
 * dst, each channel on its own: Y from the crop, U and V from the crop's chroma
 * rectangle, columns crop.x / 2 to crop.x / 2 + (crop.width + 1) / 2 - 1 and
 * rows crop.y / 2 to crop.y / 2 + (crop.height + 1) / 2 - 1 (FFmpeg's
 * crop=...:exact=1), to (dst.width + 1) / 2 x (dst.height + 1) / 2. The crop may
 * have odd origins and sizes; it must lie inside src. Reads only the crop's
 * rectangles of the source planes; writes every sample of the destination
 * planes and nothing else. filter: VFRAME_FILTER_*. flags: VFRAME_GRID_CORNER,
 * VFRAME_PARALLEL or VFRAME_THREADS(n). Formats must be the same. The pairs of
 * NV12 and NV21 are filtered as two channels: the bytes are those of splitting
 * them into U and V planes, resizing those as I420 and interleaving them again
 * (the call splits the crop's chroma rectangle into scratch memory first).
 * Source and destination must not overlap. Strides above INT_MAX are VFRAME_ERANGE here
 * (on planes and crop rectangles of more than one row). Returns VFRAME_OK or
 * an error code. The imaging library's own memory failure (VFRAME_ENOMEM after
 * the call's own memory was had) can leave some planes written. */
VFRAME_API int vframe_scale(const vframe_image* src, const vframe_rect* crop, vframe_image* dst,
                            int filter, unsigned flags);

/* Turns src by degrees counter-clockwise (90, 180 or 270) into
 * dst, which is height x width for 90 and 270 and width x height for 180.
 * Each plane is turned on its own, chroma included, so an odd frame's chroma
 * keeps its exact size; the chroma pairs of NV12 and NV21 move whole, as
 * 16-bit units. Source and destination must not overlap. flags:
 * VFRAME_PARALLEL or VFRAME_THREADS(n); VFRAME_GRID_CORNER is accepted here,
 * by vframe_mirror, vframe_flip and vframe_convert, and changes nothing. */
VFRAME_API int vframe_rotate(const vframe_image* src, vframe_image* dst, int degrees,
                             unsigned flags);

/* Mirrors src left to right into dst, of the same size (the chroma pairs of
 * NV12 and NV21 reversed whole). dst may be src itself (all planes and strides
 * the same): the frame is then mirrored in place; any other sharing of bytes
 * is VFRAME_EOVERLAP. */
VFRAME_API int vframe_mirror(const vframe_image* src, vframe_image* dst, unsigned flags);

/* Turns src upside down into dst, of the same size; in place as for
 * vframe_mirror. */
VFRAME_API int vframe_flip(const vframe_image* src, vframe_image* dst, unsigned flags);

/* Converts src into dst, of the same size and of any of the four formats:
 * every sample of Y, U and V keeps its value, rows are copied where the two
 * layouts agree (the same format; I420 and YV12, whose planes are each
 * described by their own pointer), and the chroma is interleaved into pairs,
 * split out of them or its pairs' bytes exchanged where they differ. Source
 * and destination must not overlap (no conversion in place). flags:
 * VFRAME_PARALLEL or VFRAME_THREADS(n); VFRAME_GRID_CORNER changes nothing. */
VFRAME_API int vframe_convert(const vframe_image* src, vframe_image* dst, unsigned flags);

/* A short English text for a result code ("invalid argument", ...); never
 * NULL, also for an unknown code. */
VFRAME_API const char* vframe_strerror(int code);

#ifdef __cplusplus
}
#endif

#endif /* VFRAME_IMAGE_H */
