// Records shared by every transform of vframe: the image descriptor, the
// interpolation selector, and the call declarations of the imaging library
// (ZT_Image) that the planar resize, rotation and mirror paths import.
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

enum IMAGE_INTERPOLATION : int {
    INTERPOLATION_DEFAULT = 0,
    INTERPOLATION_NEAREST = 1,
    INTERPOLATION_BILINEAR = 2,
    INTERPOLATION_CONVOLVE = 3,
};

// The imaging library's records and calls, as its header ZT_Image/zt_image.h
// declares them (zt_image_mirror_check.cpp checks at compile time that the
// two agree).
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
enum { ZT_INTER_NN = 1, ZT_INTER_LINEAR = 2, ZT_INTER_CUBIC = 4 };
enum { ZT_AXS_HORIZONTAL = 0, ZT_AXS_VERTICAL = 1, ZT_AXS_BOTH = 2 };

// Status values: 0 success, negative errors (nothing written), positive warnings.
enum {
    ztStsNoErr = 0,
    ztStsNullPtrErr = -8,
    ztStsSizeErr = -6,
    ztStsStepErr = -14,
    ztStsResizeFactorErr = -23,
    ztStsInterpolationErr = -22,
    ztStsMirrorFlipErr = -21,
    ztStsWrongIntersectROI = 29,
};

ZT_IMAGE_API int zt_ippiResize_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep,
                                      IppiRect srcRoi, unsigned char* pDst, int dstStep,
                                      IppiSize dstRoiSize, double xFactor, double yFactor,
                                      int interpolation);

ZT_IMAGE_API int zt_ippiResizeCenter_8u_C1R(const unsigned char* pSrc, IppiSize srcSize,
                                            int srcStep, IppiRect srcRoi, unsigned char* pDst,
                                            int dstStep, IppiSize dstRoiSize, double xFactor,
                                            double yFactor, double xCenter, double yCenter,
                                            int interpolation);

ZT_IMAGE_API int zt_ippiRotate_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep,
                                      IppiRect srcRoi, unsigned char* pDst, int dstStep,
                                      IppiRect dstRoi, double angle, double xShift, double yShift,
                                      int interpolation);

ZT_IMAGE_API int zt_ippiMirror_8u_C1R(const unsigned char* pSrc, int srcStep, unsigned char* pDst,
                                      int dstStep, IppiSize roiSize, int flip);

}  // extern "C"

#endif  // VFRAME_COMMON_H
