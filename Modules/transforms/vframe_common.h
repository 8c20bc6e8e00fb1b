// Records shared by every transform of vframe: the image descriptor, the
// interpolation selector, and the call declarations of the imaging library
// (ZT_Image) that the planar resize, rotation and mirror paths import.
//
// Conventions of the whole interface:
// - The caller owns every pixel buffer and descriptor; no call keeps a
//   pointer after it returns, and nothing is read or written outside the
//   regions and planes each call names. Source and destination never overlap
//   unless a call says it works in place.
// - Results: descriptor-based operations return 1 for done and 0 for refused
//   (nothing written then, unless the call says otherwise); the entry points,
//   the right-angle kernels and the flips return nothing.
// - Plane order: the exported entry points and the right-angle kernels take
//   the destination planes first, then the source; the descriptor-based frame
//   operations take the source descriptor with its planes first. Within each
//   group the order is Y, U, V.
// - YV12 frame: Y plane W x H, U and V planes of half width and half height,
//   each with its own pointer and pitch. Two chroma rules, bound to calls:
//     rounded up, (n + 1) / 2: the entry points' chroma pitches, the
//       right-angle rotation and the flips (a 5 x 3 frame has 3 x 2 chroma);
//     truncated, n / 2: the chroma geometry of the descriptor-based frame
//       operations (a 5 x 3 frame there has 2 x 1 chroma; the last chroma
//       column and row of a rounded-up plane are neither read nor written).
//   A packed frame has Y rows exactly W bytes apart and chroma rows exactly
//   (W + 1) / 2 bytes apart.
// - Processor paths: where a call has SSE2, SSSE3 or AVX2 forms beside its
//   byte-at-a-time form it chooses per call from the processor; every path
//   writes the same bytes. The one exception is named where it applies
//   (FlipImageHorz_dispatch reads its pitch only at SSE2 level and above).
// - Threads: every call runs on the calling thread (the parallel forms of
//   Resize_dispatch and Rotate_dispatch add the pool's workers, for
//   GetThreadCount() threads in all) and keeps no state
//   but the cached processor level and the pool; calls on different
//   destinations may run at the same time from any threads.
#ifndef VFRAME_COMMON_H
#define VFRAME_COMMON_H

#include <cstddef>

// The one export macro: the library is built with hidden visibility and only
// declarations marked VFRAME_API reach the dynamic symbol table.
#if defined(_WIN32)
#define VFRAME_API
#else
#define VFRAME_API __attribute__((visibility("default")))
#endif

// The imaging library's own entry points are always public, whether we are
// building our stand-in for it or importing it.
#ifndef ZT_IMAGE_API
#define ZT_IMAGE_API __attribute__((visibility("default")))
#endif

// Image descriptor: a pointer followed by eight signed 32-bit integers, in this
// order and with nothing between them (the resize entry point takes it by value).
// width and height describe the whole buffer; the region (roi_*) is what a call
// reads from a source or writes into a destination. Calls read a descriptor in
// one of two row orders, fixed per call (B bytes per pixel of the call's kind,
// 4 for 32-bit bitmaps, 1 for planes and masks):
//   top-down:  region pixel (x, y) at (roi_y + y) * pitch + B * (roi_x + x)
//   bottom-up: region pixel (x, y) at (height - 1 - roi_y - y) * pitch + B * (roi_x + x)
// so roi_y always counts from the top of the picture. bit_count is read only by
// StretchMaskResizeBiLiner; every other call takes B from its own kind. No call
// writes a descriptor, also where it takes one by modifiable reference. The
// caller keeps regions inside their buffers; the library's own kernels refuse
// (result 0) empty or negative regions, the calls through the imaging library
// pass them on to it.
struct IMG_PARAM {
    unsigned char* data;  // byte of memory row 0, column 0
    int width;            // whole buffer, pixels
    int height;           // whole buffer, rows
    int pitch;            // bytes between row starts
    int bit_count;        // bits per pixel (informative for most kernels)
    int roi_x;            // region of interest: left column
    int roi_y;            // top row, counted from the top of the picture
    int roi_width;
    int roi_height;
};

// Interpolation selector, a 32-bit value. 0 and 2 give identical results in
// every call. How calls map it (other values, negative ones included, last):
//   ImageResizeY, ImageResizeYV12, ImageResizeYV444, Resize_dispatch:
//       0/2 linear, 1 nearest, 3 cubic, 4 area (super-sampling); other: nothing resized
//   ImageResize (32-bit bitmaps): 0/2 own bilinear, 1 own nearest, 3 cubic; other: 0
//   ImageResizeUV, ImageResize8: 0/2 own bilinear, 1 own nearest; 3 and other: 0
//   ImageRotateYV12, ImageDragYUV: 0/2 linear; 1, 3 and other: nearest
//   ImageAlphaResize, ImageRotateResizeYUV: not consulted
enum IMAGE_INTERPOLATION : int {
    INTERPOLATION_DEFAULT = 0,
    INTERPOLATION_NEAREST = 1,
    INTERPOLATION_BILINEAR = 2,
    INTERPOLATION_CONVOLVE = 3,
    INTERPOLATION_SUPER = 4,
};

// The imaging library's records and calls, imported from libZT_Image with C
// names. Their semantics are those of the like-named Intel IPP functions
// (ippiResize_8u_C1R, ippiResizeCenter_8u_C1R, ippiRotate_8u_C1R,
// ippiMirror_8u_C1R) on single-channel 8-bit images with top-down rows; a step
// is the byte distance between row starts. They write nothing outside the
// destination region and may be called from several threads on different
// buffers. A host may supply its own libZT_Image.so in place of ours. These
// declarations mirror the imaging library's own header ZT_Image/zt_image.h;
// zt_image_mirror_check.cpp checks at compile time that the two agree.
extern "C" {

struct IppiSize {
    int width;
    int height;
};

struct IppiRect {
    int x;
    int y;
    int width;
    int height;
};

// Imaging-library interpolation codes and mirror axes.
enum { ZT_INTER_NN = 1, ZT_INTER_LINEAR = 2, ZT_INTER_CUBIC = 4, ZT_INTER_SUPER = 8 };
enum { ZT_AXS_HORIZONTAL = 0, ZT_AXS_VERTICAL = 1, ZT_AXS_BOTH = 2 };

// Status values: 0 success, negative errors (nothing written; ztStsNoMemErr may
// come after some rows), positive warnings.
enum {
    ztStsNoErr = 0,
    ztStsNullPtrErr = -8,
    ztStsNoMemErr = -9,  // memory for the call could not be had
    ztStsSizeErr = -6,
    ztStsStepErr = -14,
    ztStsResizeFactorErr = -23,
    ztStsInterpolationErr = -22,
    ztStsMirrorFlipErr = -21,
    ztStsWrongIntersectROI = 29,
};

// Destination pixel (x, y) takes the source at (srcRoi.x + x / xFactor,
// srcRoi.y + y / yFactor); pDst addresses the destination region's first pixel.
ZT_IMAGE_API int zt_ippiResize_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep,
                                      IppiRect srcRoi, unsigned char* pDst, int dstStep,
                                      IppiSize dstRoiSize, double xFactor, double yFactor,
                                      int interpolation);

// As zt_ippiResize_8u_C1R, the point (xCenter, yCenter) keeping its place.
ZT_IMAGE_API int zt_ippiResizeCenter_8u_C1R(const unsigned char* pSrc, IppiSize srcSize,
                                            int srcStep, IppiRect srcRoi, unsigned char* pDst,
                                            int dstStep, IppiSize dstRoiSize, double xFactor,
                                            double yFactor, double xCenter, double yCenter,
                                            int interpolation);

// Source point (x, y) goes to (x cos a + y sin a + xShift, -x sin a + y cos a +
// yShift): a counter-clockwise turn by angle degrees, row 0 at the top.
ZT_IMAGE_API int zt_ippiRotate_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep,
                                      IppiRect srcRoi, unsigned char* pDst, int dstStep,
                                      IppiRect dstRoi, double angle, double xShift, double yShift,
                                      int interpolation);

// Mirrors about the axis flip (ZT_AXS_*); pSrc == pDst mirrors in place.
ZT_IMAGE_API int zt_ippiMirror_8u_C1R(const unsigned char* pSrc, int srcStep, unsigned char* pDst,
                                      int dstStep, IppiSize roiSize, int flip);

}  // extern "C"

#endif  // VFRAME_COMMON_H
