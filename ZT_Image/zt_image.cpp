// The four entry points of the imaging stand-in: argument checks with the
// imaging library's status values, region clipping, and the hand-over to the
// plane routines. Errors write nothing; a source region outside the source
// size gives the warning ztStsWrongIntersectROI and writes nothing. No
// exception leaves an entry point: memory that cannot be had gives
// ztStsNoMemErr.
#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "zt_area.h"
#include "zt_image.h"
#include "zt_internal.h"
#include "zt_plan.h"

namespace {

using zt_internal::Filter;

// The negated comparison catches NaN as well as zero and negative factors; infinity needs the
// second test.
bool bad_factor(double f) { return !(f > 0) || !std::isfinite(f); }

// Runs the work of an accepted call; a failed allocation ends it with
// ztStsNoMemErr. Plans and scratch rows are mostly made before the first row
// is written; rows written before a failure stay.
template <class Work>
int no_throw(Work&& work) {
    try {
        work();
        return ztStsNoErr;
    } catch (const std::bad_alloc&) {
        return ztStsNoMemErr;
    } catch (const std::length_error&) {
        return ztStsNoMemErr;
    }
}

// Source region clipped to the source size; false if nothing is left.
bool clip_source(IppiSize size, IppiRect roi, IppiRect* out) {
    // The ends are added in 64 bits because x + width may exceed int. A region at x = -10, width
    // 50, in a source 100 wide becomes x 0, width 40; its coordinates still count from the
    // source's origin.
    const long long x0 = std::max<long long>(roi.x, 0), y0 = std::max<long long>(roi.y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(roi.x) + roi.width, size.width);
    const long long y1 = std::min<long long>(static_cast<long long>(roi.y) + roi.height, size.height);
    if (x1 <= x0 || y1 <= y0) return false;
    *out = IppiRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

bool resize_filter(int interpolation, Filter* f) {
    switch (interpolation) {
        case ZT_INTER_NN: *f = Filter::kNearest; return true;
        case ZT_INTER_LINEAR: *f = Filter::kLinear; return true;
        case ZT_INTER_CUBIC: *f = Filter::kCubic; return true;
        case ZT_INTER_SUPER: *f = Filter::kArea; return true;
        default: return false;
    }
}

// Checks shared by both resizes; on success *roi is the clipped source region.
int check_resize(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi, const unsigned char* pDst,
                 int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation, Filter* filter,
                 IppiRect* roi) {
    // The order of the tests decides what a call with several bad arguments reports: a null
    // pointer before a size, a size before a step.
    if (!pSrc || !pDst) return ztStsNullPtrErr;
    if (srcSize.width <= 0 || srcSize.height <= 0 || srcRoi.width <= 0 || srcRoi.height <= 0 || dstRoiSize.width <= 0 ||
        dstRoiSize.height <= 0)
        return ztStsSizeErr;
    // One byte per pixel makes the width the smallest step. The source step must cover the full
    // source width even when the region is narrower.
    if (srcStep <= 0 || srcStep < srcSize.width || dstStep <= 0 || dstStep < dstRoiSize.width) return ztStsStepErr;
    if (bad_factor(xFactor) || bad_factor(yFactor)) return ztStsResizeFactorErr;
    if (!resize_filter(interpolation, filter)) return ztStsInterpolationErr;
    // A region may overhang the source; only one with no pixel inside it is refused. This status
    // is positive, so callers must compare with ztStsNoErr rather than test for negative values.
    if (!clip_source(srcSize, srcRoi, roi)) return ztStsWrongIntersectROI;
    return ztStsNoErr;
}

// Both resizes: the plans of the two axes (kept across calls; bands of one
// picture share the column plan and, through their map's shared rows, the
// rows plan), then the plane loop of the code.
void resize_planned(const unsigned char* src, IppiSize size, int step, IppiRect roi, unsigned char* dst, int dst_step,
                    IppiSize dst_size, double xf, double yf, bool centred, double xc, double yc, Filter filter) {
    const zt_internal::CpuPath path = zt_internal::cpu_path();
    // Area in axes that do not shrink is the linear resize, byte for byte (the
    // same positions and taps, and the area passes' sums are the linear
    // ones): with no axis shrinking it takes the linear code and its ratio rows.
    if (filter == Filter::kArea && xf >= 1 && yf >= 1) filter = Filter::kLinear;
    const int f = static_cast<int>(filter), c = centred ? 1 : 0;
    const zt_internal::AxisKey xk{1, f, path, size.width, roi.x, roi.width, dst_size.width, c, xf, centred ? xc : 0};
    const zt_internal::AxisKey yk{0, f, path, size.height, roi.y, roi.height, dst_size.height, c, yf, centred ? yc : 0};
    const zt_internal::RowPlan rows = zt_internal::row_plan(yk);
    if (filter == Filter::kArea) {
        const auto xp = zt_internal::area_plan(xk);
        zt_internal::resize_plane_area_planned({src, step, dst, dst_step, xp.get(), rows.view});
    } else {
        const auto xp = zt_internal::separable_plan(xk);
        zt_internal::resize_plane_planned({src, step, dst, dst_step, xp.get(), rows.view});
    }
}

}  // namespace

extern "C" {

ZT_IMAGE_API int zt_ippiResize_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                      unsigned char* pDst, int dstStep, IppiSize dstRoiSize, double xFactor,
                                      double yFactor, int interpolation) {
    Filter filter;
    IppiRect roi;
    const int st = check_resize(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor,
                                interpolation, &filter, &roi);
    if (st != ztStsNoErr) return st;
    return no_throw([&] {
        resize_planned(pSrc, srcSize, srcStep, roi, pDst, dstStep, dstRoiSize, xFactor, yFactor, false, 0, 0, filter);
    });
}

ZT_IMAGE_API int zt_ippiResizeCenter_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                            unsigned char* pDst, int dstStep, IppiSize dstRoiSize, double xFactor,
                                            double yFactor, double xCenter, double yCenter, int interpolation) {
    Filter filter;
    IppiRect roi;
    const int st = check_resize(pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoiSize, xFactor, yFactor,
                                interpolation, &filter, &roi);
    if (st != ztStsNoErr) return st;
    return no_throw([&] {
        resize_planned(pSrc, srcSize, srcStep, roi, pDst, dstStep, dstRoiSize, xFactor, yFactor, true, xCenter, yCenter,
                       filter);
    });
}

ZT_IMAGE_API int zt_ippiRotate_8u_C1R(const unsigned char* pSrc, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                                      unsigned char* pDst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                                      double yShift, int interpolation) {
    if (!pSrc || !pDst) return ztStsNullPtrErr;
    if (srcSize.width <= 0 || srcSize.height <= 0 || srcRoi.width <= 0 || srcRoi.height <= 0 || dstRoi.width <= 0 ||
        dstRoi.height <= 0)
        return ztStsSizeErr;
    const long long dst_row = static_cast<long long>(dstRoi.x) + dstRoi.width;
    if (srcStep <= 0 || srcStep < srcSize.width || dstStep <= 0 || dstStep < dst_row) return ztStsStepErr;
    Filter filter;
    if (interpolation == ZT_INTER_NN)
        filter = Filter::kNearest;
    else if (interpolation == ZT_INTER_LINEAR)
        filter = Filter::kLinear;
    else
        return ztStsInterpolationErr;
    IppiRect roi;
    if (!clip_source(srcSize, srcRoi, &roi)) return ztStsWrongIntersectROI;
    // The destination region is counted from pDst: nothing left of or above it
    // is written.
    const int dx = std::max(dstRoi.x, 0), dy = std::max(dstRoi.y, 0);
    const long long dw = dst_row - dx, dh = static_cast<long long>(dstRoi.y) + dstRoi.height - dy;
    if (dw <= 0 || dh <= 0) return ztStsNoErr;
    zt_internal::PlaneRotate r{pSrc,
                               srcSize.width,
                               srcSize.height,
                               srcStep,
                               roi.x,
                               roi.y,
                               roi.width,
                               roi.height,
                               pDst,
                               dstStep,
                               dx,
                               dy,
                               static_cast<int>(dw),
                               static_cast<int>(dh),
                               angle,
                               xShift,
                               yShift,
                               filter};
    return no_throw([&] { zt_internal::rotate_plane(r); });
}

ZT_IMAGE_API int zt_ippiMirror_8u_C1R(const unsigned char* pSrc, int srcStep, unsigned char* pDst, int dstStep,
                                      IppiSize roiSize, int flip) {
    if (!pSrc || !pDst) return ztStsNullPtrErr;
    if (roiSize.width <= 0 || roiSize.height <= 0) return ztStsSizeErr;
    if (srcStep <= 0 || srcStep < roiSize.width || dstStep <= 0 || dstStep < roiSize.width) return ztStsStepErr;
    if (flip != ZT_AXS_HORIZONTAL && flip != ZT_AXS_VERTICAL && flip != ZT_AXS_BOTH) return ztStsMirrorFlipErr;
    return no_throw(
        [&] { zt_internal::mirror_plane(pSrc, srcStep, pDst, dstStep, roiSize.width, roiSize.height, flip); });
}

}  // extern "C"
