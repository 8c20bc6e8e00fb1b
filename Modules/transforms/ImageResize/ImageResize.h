// Region resizes and rotations described by IMG_PARAM descriptors.
// Results: 1 done, 0 refused (or the imaging library reported a failure).
#ifndef VFRAME_IMAGERESIZE_H
#define VFRAME_IMAGERESIZE_H

#include "../vframe_common.h"

// Planar resize through the imaging library (top-down 8-bit planes).
VFRAME_API int ImageResizeY(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp,
                            int angle);
VFRAME_API int DIB_ResizeNearY(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int DIB_ResizeBiLinerY(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int DIB_ResizeConvolve(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int DIB_ResizeSuperY(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int ImageResizeYV12(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                               unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                               IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                               unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                               IMAGE_INTERPOLATION interp, int angle);
VFRAME_API int ImageResizeYV444(IMG_PARAM const& src, unsigned char* src1, unsigned char* src2,
                                unsigned char* src3, unsigned char* src4, int srcPitch1,
                                int srcPitch2, int srcPitch3, int srcPitch4, IMG_PARAM const& dst,
                                unsigned char* dst1, unsigned char* dst2, unsigned char* dst3,
                                unsigned char* dst4, int dstPitch1, int dstPitch2, int dstPitch3,
                                int dstPitch4, IMAGE_INTERPOLATION interp);

// 32-bit bottom-up bitmaps, the library's own 12-bit fixed-point kernels.
VFRAME_API int ImageResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_ResizeNear(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst);

// Chroma planes with regions in luma units (top-down).
VFRAME_API int ImageResizeUV(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_ResizeNearUV(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeBiLinerUV(IMG_PARAM const& src, IMG_PARAM& dst);

// Single 8-bit planes.
VFRAME_API int ImageResize8(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_ResizeBiLiner8(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeNear8(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeBiLinerY_Simulate(IMG_PARAM const& src, IMG_PARAM& dst);

// Alpha-compositing resize of 32-bit bottom-up bitmaps.
VFRAME_API int ImageAlphaResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_AlphaResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst);

// An 8-bit bottom-up mask stretched over a 32-bit bitmap's alpha.
VFRAME_API int ImageStretchMask(IMG_PARAM const& mask, IMG_PARAM& dst);
VFRAME_API int StretchMaskResizeBiLiner(IMG_PARAM const& mask, IMG_PARAM& dst);
VFRAME_API int StretchMaskResizeNear(IMG_PARAM const& mask, IMG_PARAM& dst);

// Right-angle rotation of whole YV12 frames through the imaging library.
VFRAME_API int ImageRotateYV12(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                               unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                               IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                               unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                               IMAGE_INTERPOLATION interp, int angle);
// Shorter side over longer side of the region, 1.0 for multiples of 180 degrees.
VFRAME_API double CalcResizeScaleforRotate(IMG_PARAM const& param, int angle);

// Rotate-fit resize about a centre and the "drag" resize of YV12 frames.
VFRAME_API int ImageRotateResizeYUV(IMG_PARAM const& src, unsigned char* srcY,
                                    unsigned char* srcU, unsigned char* srcV, int srcPitchY,
                                    int srcPitchU, int srcPitchV, IMG_PARAM const& dst,
                                    unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                                    int dstPitchY, int dstPitchU, int dstPitchV,
                                    IMAGE_INTERPOLATION interp, int angle);
VFRAME_API int ImageDragYUV(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                            unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                            IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                            unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                            IMAGE_INTERPOLATION interp, int angle);

#endif  // VFRAME_IMAGERESIZE_H
