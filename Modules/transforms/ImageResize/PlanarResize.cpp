// Planar resize through the imaging library: one zt_ippiResize_8u_C1R call per
// plane region, and the frame loops that run it over YV12 and four-plane frames.
// Planes are 8-bit with top-down rows; nothing here touches a pixel itself.
#include <cstddef>

#include "ImageResize.h"

namespace {

// Scale at which a picture turned by a quarter turn still fits the region:
// 1.0 for multiples of 180 degrees, else the shorter side over the longer.
double rotation_fit_factor(const IMG_PARAM& region, int angle) {
    if (angle % 180 == 0) return 1.0;
    const double w = region.roi_width;
    const double h = region.roi_height;
    return region.roi_height > region.roi_width ? w / h : h / w;
}

// One resize call from S's region into D's region; status 0 gives 1, any
// other status (warnings included) gives 0. The factors may be scaled by k.
int resize_region(const IMG_PARAM& src, const IMG_PARAM& dst, double k, int code) {
    const IppiSize src_size = {src.width, src.height};
    const IppiRect src_roi = {src.roi_x, src.roi_y, src.roi_width, src.roi_height};
    const IppiSize dst_size = {dst.roi_width, dst.roi_height};
    unsigned char* dst_first =
        dst.data + static_cast<std::ptrdiff_t>(dst.roi_y) * dst.pitch + dst.roi_x;
    const double x_factor =
        static_cast<double>(dst.roi_width) / static_cast<double>(src.roi_width) * k;
    const double y_factor =
        static_cast<double>(dst.roi_height) / static_cast<double>(src.roi_height) * k;
    const int status = zt_ippiResize_8u_C1R(src.data, src_size, src.pitch, src_roi, dst_first,
                                            dst.pitch, dst_size, x_factor, y_factor, code);
    return status == ztStsNoErr ? 1 : 0;
}

// Chroma geometry of the descriptor-based frame operations: halves truncated
// toward zero, so an odd last column or row of a chroma plane is left out.
void halve_geometry(IMG_PARAM& p) {
    p.width /= 2;
    p.height /= 2;
    p.roi_x /= 2;
    p.roi_y /= 2;
    p.roi_width /= 2;
    p.roi_height /= 2;
}

}  // namespace

// Nearest neighbour; a turned picture is shrunk by the fit factor and placed
// at the region's top-left corner.
int DIB_ResizeNearY(IMG_PARAM const& src, IMG_PARAM& dst, int angle) {
    return resize_region(src, dst, rotation_fit_factor(dst, angle), ZT_INTER_NN);
}

int DIB_ResizeBiLinerY(IMG_PARAM const& src, IMG_PARAM& dst, int /*angle*/) {
    return resize_region(src, dst, 1.0, ZT_INTER_LINEAR);
}

int DIB_ResizeConvolve(IMG_PARAM const& src, IMG_PARAM& dst, int /*angle*/) {
    return resize_region(src, dst, 1.0, ZT_INTER_CUBIC);
}

// Super-sampling: each destination sample is the mean of the source area it
// covers where the picture shrinks, linear where it does not.
int DIB_ResizeSuperY(IMG_PARAM const& src, IMG_PARAM& dst, int /*angle*/) {
    return resize_region(src, dst, 1.0, ZT_INTER_SUPER);
}

int ImageResizeY(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp, int angle) {
    switch (static_cast<int>(interp)) {
        case INTERPOLATION_DEFAULT:
        case INTERPOLATION_BILINEAR: return DIB_ResizeBiLinerY(src, dst, angle);
        case INTERPOLATION_NEAREST: return DIB_ResizeNearY(src, dst, angle);
        case INTERPOLATION_CONVOLVE: return DIB_ResizeConvolve(src, dst, angle);
        case INTERPOLATION_SUPER: return DIB_ResizeSuperY(src, dst, angle);
        default: return 0;
    }
}

// Y, then V, then U with halved geometry. The descriptors give geometry only;
// each plane's pointer and pitch come from the arguments. The planes' results
// are not examined: once the destination region is accepted the result is 1.
int ImageResizeYV12(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                    unsigned char* srcV, int srcPitchY, int srcPitchU, int srcPitchV,
                    IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                    unsigned char* dstV, int dstPitchY, int dstPitchU, int dstPitchV,
                    IMAGE_INTERPOLATION interp, int angle) {
    if (dst.roi_width < 2 || dst.roi_height < 2) return 0;
    IMG_PARAM s = src;
    IMG_PARAM d = dst;

    s.data = srcY;
    s.pitch = srcPitchY;
    d.data = dstY;
    d.pitch = dstPitchY;
    ImageResizeY(s, d, interp, angle);

    halve_geometry(s);
    halve_geometry(d);

    s.data = srcV;
    s.pitch = srcPitchV;
    d.data = dstV;
    d.pitch = dstPitchV;
    ImageResizeY(s, d, interp, angle);

    s.data = srcU;
    s.pitch = srcPitchU;
    d.data = dstU;
    d.pitch = dstPitchU;
    ImageResizeY(s, d, interp, angle);
    return 1;
}

// Four planes of equal geometry, in the order 1, 2, 4, 3; plane n goes with
// pitch n. No angle: every plane maps its whole region.
int ImageResizeYV444(IMG_PARAM const& src, unsigned char* src1, unsigned char* src2,
                     unsigned char* src3, unsigned char* src4, int srcPitch1, int srcPitch2,
                     int srcPitch3, int srcPitch4, IMG_PARAM const& dst, unsigned char* dst1,
                     unsigned char* dst2, unsigned char* dst3, unsigned char* dst4, int dstPitch1,
                     int dstPitch2, int dstPitch3, int dstPitch4, IMAGE_INTERPOLATION interp) {
    if (dst.roi_width < 2 || dst.roi_height < 2) return 0;
    IMG_PARAM s = src;
    IMG_PARAM d = dst;
    struct Plane {
        unsigned char* src;
        int src_pitch;
        unsigned char* dst;
        int dst_pitch;
    };
    const Plane planes[4] = {{src1, srcPitch1, dst1, dstPitch1},
                             {src2, srcPitch2, dst2, dstPitch2},
                             {src4, srcPitch4, dst4, dstPitch4},
                             {src3, srcPitch3, dst3, dstPitch3}};
    for (const Plane& p : planes) {
        s.data = p.src;
        s.pitch = p.src_pitch;
        d.data = p.dst;
        d.pitch = p.dst_pitch;
        ImageResizeY(s, d, interp, 0);
    }
    return 1;
}
