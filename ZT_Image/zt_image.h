/* The public interface of ZT_Image, the imaging library: resize, resize about
   a centre, rotation and mirror of single-channel 8-bit images, with the
   semantics of the like-named functions of Intel IPP's legacy interface.
   Steps are byte distances between row starts; rows run top-down. Every call
   returns a status: 0 success, negative an error (nothing written, but for
   ztStsNoMemErr, which may come after some rows), positive a warning. No
   call throws. */
#ifndef ZT_IMAGE_H
#define ZT_IMAGE_H

#ifndef ZT_IMAGE_API
#define ZT_IMAGE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IppiSize {
    int width;
    int height;
} IppiSize;

typedef struct IppiRect {
    int x;
    int y;
    int width;
    int height;
} IppiRect;

/* Interpolation codes (8, super-sampling: the mean of the covered source area
   in a shrinking axis, linear in a growing one) and mirror axes. */
enum { ZT_INTER_NN = 1, ZT_INTER_LINEAR = 2, ZT_INTER_CUBIC = 4, ZT_INTER_SUPER = 8 };
enum { ZT_AXS_HORIZONTAL = 0, ZT_AXS_VERTICAL = 1, ZT_AXS_BOTH = 2 };

/* Status values. */
enum {
    ztStsNoErr = 0,
    ztStsNullPtrErr = -8,
    ztStsNoMemErr = -9, /* memory for the call could not be had */
    ztStsSizeErr = -6,
    ztStsStepErr = -14,
    ztStsResizeFactorErr = -23,
    ztStsInterpolationErr = -22,
    ztStsMirrorFlipErr = -21,
    ztStsWrongIntersectROI = 29
};

ZT_IMAGE_API int zt_ippiResize_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                      unsigned char* pDst, int dstStep, IppiSize dstRoiSize, double xFactor,
                                      double yFactor, int interpolation);

ZT_IMAGE_API int zt_ippiResizeCenter_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                            unsigned char* pDst, int dstStep, IppiSize dstRoiSize, double xFactor,
                                            double yFactor, double xCenter, double yCenter, int interpolation);

ZT_IMAGE_API int zt_ippiRotate_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                      unsigned char* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                                      double yShift, int interpolation);

ZT_IMAGE_API int zt_ippiMirror_8u_C1R(const unsigned char* pSrc, int srcStep, unsigned char* pDst, int dstStep,
                                      IppiSize roiSize, int flip);

#ifdef __cplusplus
}
#endif

#endif /* ZT_IMAGE_H */
