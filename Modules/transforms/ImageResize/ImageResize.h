// Region resizes and rotations described by IMG_PARAM descriptors.
// Results: 1 done, 0 refused (or the imaging library reported a failure).
//
// All run on the calling thread, keep no state and take no lock: calls on
// different destinations may run at once from any threads. Source and
// destination are separate buffers. Only the destination region is written.
// Row orders (top-down, bottom-up) and the chroma rules are in vframe_common.h.
//
// The library's own kernels (32-bit bitmaps, chroma planes, 8-bit planes,
// alpha, masks) share a 12-bit fixed-point grid: with Ws x Hs the source region
// and Wd x Hd the destination region, stepx = ((Ws - 1) * 4096) / (Wd - 1) and
// stepy likewise; destination column c samples source position c * stepx,
// integer part s = P / 4096 and fraction f = P % 4096. A bilinear value is
// top = (A[s] * (4096 - f) + A[s + 1] * f) / 4096 on rows A and B, then
// (top * (4096 - fy) + bottom * fy) / 4096, every division truncating (no
// rounding offset). In the bitmap, 8-bit bilinear, alpha and mask kernels the
// last destination column copies the last source pixel of its row and the last
// destination row takes nearest samples of the source region's last row, so
// the four corners equal the source region's (the chroma and the Simulate
// kernels give their own edge rules below). These kernels refuse (0, nothing
// written) a null data, a destination region 1 wide or 1 high (but
// DIB_ResizeNear8), an empty or negative region, a source extent above 2^19,
// and a bottom-up region that does not fit its height. Their SSE2 and AVX2
// paths write the bytes of the byte-at-a-time path.
#ifndef VFRAME_IMAGERESIZE_H
#define VFRAME_IMAGERESIZE_H

#include "../vframe_common.h"

// Planar resize through the imaging library (top-down 8-bit planes).
// One zt_ippiResize_8u_C1R call from src's region into dst's region with factors
// dst.roi_width / src.roi_width and dst.roi_height / src.roi_height; reads every
// field of src but bit_count, and data, pitch and the region of dst. Result 1
// for status 0, else 0 (the region then holds what the imaging library left).
// Arguments are passed on unchecked. ImageResizeY picks the kernel: 0 and 2
// DIB_ResizeBiLinerY (linear), 1 DIB_ResizeNearY, 3 DIB_ResizeConvolve (cubic),
// 4 DIB_ResizeSuperY (area: in a shrinking axis each sample is the mean of the
// source interval it covers, in a growing one the linear result), any other
// value result 0 with no call. Only DIB_ResizeNearY reads angle: for
// an angle that is not a multiple of 180 both factors shrink by the region's
// shorter side over its longer (CalcResizeScaleforRotate of dst), the picture
// then covering that part of the region from its top-left corner.
VFRAME_API int ImageResizeY(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp,
                            int angle);
VFRAME_API int DIB_ResizeNearY(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int DIB_ResizeBiLinerY(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int DIB_ResizeConvolve(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
VFRAME_API int DIB_ResizeSuperY(IMG_PARAM const& src, IMG_PARAM& dst, int angle);
// The Y plane, then V, then U of a YV12 frame through ImageResizeY. The
// descriptors give geometry; each plane's pointer (first byte of the plane)
// and pitch come from the arguments. Chroma geometry is the descriptors'
// halved, truncated (width, height and the region). Result 0 with nothing done
// for a destination region narrower or lower than 2, else 1 whatever the
// planes' results (an interpolation outside 0..4 resizes nothing).
VFRAME_API int ImageResizeYV12(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                               unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                               IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                               unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                               IMAGE_INTERPOLATION interp, int angle);
// Four planes of equal geometry, plane n with pitch n, in the order 1, 2, 4, 3,
// no halving, angle 0. Results as for ImageResizeYV12.
VFRAME_API int ImageResizeYV444(IMG_PARAM const& src, unsigned char* src1, unsigned char* src2,
                                unsigned char* src3, unsigned char* src4, int srcPitch1,
                                int srcPitch2, int srcPitch3, int srcPitch4, IMG_PARAM const& dst,
                                unsigned char* dst1, unsigned char* dst2, unsigned char* dst3,
                                unsigned char* dst4, int dstPitch1, int dstPitch2, int dstPitch3,
                                int dstPitch4, IMAGE_INTERPOLATION interp);

// 32-bit bottom-up bitmaps, the library's own 12-bit fixed-point kernels.
// Pixels are 4 bytes: 0..2 colour, treated alike, 3 alpha; width and bit_count
// are not read. ImageResize: 0 and 2 DIB_ResizeBiLiner, 1 DIB_ResizeNear, 3 a
// cubic resize of whole pixels through the imaging library (each byte channel
// on its own, the destination written only when all four succeed), any other
// value 0. DIB_ResizeNear copies source pixel (sx, sy); DIB_ResizeBiLiner blends
// the colour bytes and copies the alpha of (sx, sy). Equal regions are copied.
VFRAME_API int ImageResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_ResizeNear(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst);

// Chroma planes with regions in luma units (top-down).
// data and pitch describe a U or V plane; the region is that of its Y plane,
// so a frame's U and V go with the Y region values, one call each. Luma
// position (X, Y) is chroma sample (X / 2, Y / 2); width, height and bit_count
// are not read. The grid runs over luma units and is visited every second
// column and row: (Wd + 1) / 2 x (Hd + 1) / 2 chroma samples are written from
// (D.roi_x / 2, D.roi_y / 2). DIB_ResizeBiLinerUV blends chroma columns sx / 2
// and (sx + 1) / 2 (rows likewise), DIB_ResizeNearUV copies (sx / 2, sy / 2); the
// last row takes nearest samples of the source region's last chroma row and
// ends with its last chroma sample. ImageResizeUV: 0 and 2 bilinear, 1
// nearest, 3 and any other value 0.
VFRAME_API int ImageResizeUV(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_ResizeNearUV(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeBiLinerUV(IMG_PARAM const& src, IMG_PARAM& dst);

// Single 8-bit planes; width and bit_count are not read.
// ImageResize8: 0 and 2 DIB_ResizeBiLiner8, 1 DIB_ResizeNear8, 3 and any other
// value 0. Mind the row orders: the bilinear choice reads and writes bottom-up
// planes (it reads height), the nearest one top-down planes.
// DIB_ResizeBiLiner8: the one-byte form of DIB_ResizeBiLiner, bottom-up.
// DIB_ResizeNear8: top-down; column c takes source column roi_x + round(c * Ws /
// Wd), halves up, held to the region, the last column the region's last (rows
// likewise). Accepts regions 1 wide or high; 0 when its scratch tables cannot
// be had. DIB_ResizeBiLinerY_Simulate: top-down, each pixel the truncated mean
// of the samples at its own and the next grid position in both directions
// (positions held to the region), the last row nearest samples of the source
// region's last row. No call inside the library uses these four.
VFRAME_API int ImageResize8(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_ResizeBiLiner8(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeNear8(IMG_PARAM const& src, IMG_PARAM& dst);
VFRAME_API int DIB_ResizeBiLinerY_Simulate(IMG_PARAM const& src, IMG_PARAM& dst);

// Alpha-compositing resize of 32-bit bottom-up bitmaps.
// Each destination pixel of the region gets the pixel DIB_ResizeBiLiner would
// write (s, with alpha a), composited over its former bytes d:
//   colour = (d * (255 - a) + s * a) / 255,  alpha = a + (d_alpha * (255 - a)) / 255
// truncated, edge pixels included. Source alpha 0 leaves a pixel as it was.
// ImageAlphaResize does not consult interp.
VFRAME_API int ImageAlphaResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp);
VFRAME_API int DIB_AlphaResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst);

// An 8-bit bottom-up mask stretched over a 32-bit bitmap's alpha.
// The mask region is sampled on the grid over the destination region
// (StretchMaskResizeBiLiner blends, StretchMaskResizeNear takes the nearest
// sample). A mask value m of 0 clears the pixel to (0, 0, 0, 0); otherwise the
// bilinear kernel sets alpha to alpha * m / 255 and the nearest kernel to m.
// Colour bytes change only when cleared. The bilinear kernel reads samples of
// bit_count / 8 bytes for a bit_count of 16, 24 or 32 and takes the last byte
// of each; any other bit_count, and the nearest kernel always, mean 8 bits.
// ImageStretchMask is StretchMaskResizeBiLiner.
VFRAME_API int ImageStretchMask(IMG_PARAM const& mask, IMG_PARAM& dst);
VFRAME_API int StretchMaskResizeBiLiner(IMG_PARAM const& mask, IMG_PARAM& dst);
VFRAME_API int StretchMaskResizeNear(IMG_PARAM const& mask, IMG_PARAM& dst);

// Right-angle rotation of whole YV12 frames through the imaging library.
// One zt_ippiRotate_8u_C1R call per plane, Y then V then U, turning src's region
// by 90, 180 or 270 degrees counter-clockwise onto the whole destination plane
// (dst.width x dst.height, chroma halved, truncated). Planes are packed: every
// step is the plane's width and the six pitch arguments are not read; data and
// pitch of the descriptors are not read either. For a quarter turn the caller
// supplies a destination of the source's size with width and height
// exchanged. Interpolation 0 and 2 linear, every other value nearest. Result
// 0 with nothing done for a destination region narrower or lower than 2; else
// 1, also for another angle (nothing written) and whatever the calls report.
VFRAME_API int ImageRotateYV12(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                               unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                               IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                               unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                               IMAGE_INTERPOLATION interp, int angle);
// Shorter side over longer side of the region, 1.0 for multiples of 180 degrees.
VFRAME_API double CalcResizeScaleforRotate(IMG_PARAM const& param, int angle);

// Rotate-fit resize about a centre and the "drag" resize of YV12 frames.
// The Y plane is the one the descriptors describe (their data and pitch; the
// Y plane and pitch arguments are not read), the chroma planes come from the
// pointer and pitch arguments with the luma geometry halved, truncated.
// Destination regions start at data + roi_y * pitch + roi_x (chroma at the
// halves). Three imaging-library calls, Y then V then U, statuses ignored:
// result 0 with nothing done for a destination region narrower or lower than
// 2, else 1.
// ImageRotateResizeYUV: zt_ippiResizeCenter_8u_C1R with both factors the fit
// factor of dst's region for angle (CalcResizeScaleforRotate), always linear
// (interp not read), centre (height / 2, width / 2) of dst (chroma: / 4). It
// scales only; the picture is not turned.
VFRAME_API int ImageRotateResizeYUV(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                                    unsigned char* srcV, int srcPitchY, int srcPitchU,
                                    int srcPitchV, IMG_PARAM const& dst, unsigned char* dstY,
                                    unsigned char* dstU, unsigned char* dstV, int dstPitchY,
                                    int dstPitchU, int dstPitchV, IMAGE_INTERPOLATION interp,
                                    int angle);
// ImageDragYUV: zt_ippiResize_8u_C1R from src's region onto dst's region with
// separate factors (chroma factors from the halved extents); 0 and 2 linear,
// every other value nearest; angle not read.
VFRAME_API int ImageDragYUV(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                            unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                            IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                            unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                            IMAGE_INTERPOLATION interp, int angle);

#endif  // VFRAME_IMAGERESIZE_H
