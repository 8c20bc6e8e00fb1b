// Right-angle rotation of whole YV12 frames through the imaging library: one
// zt_ippiRotate_8u_C1R call per plane, with shifts that bring the turned plane
// back onto the destination plane. Planes are packed (rows as long as the plane
// is wide); chroma geometry is the luma geometry halved, truncated.
#include "ImageResize.h"

namespace {

struct Shift {
    double x, y;
};

// Shift that moves a plane of w x h, turned about its origin, back into place.
Shift rotation_shift(int angle, int w, int h) {
    switch (angle) {
        case 90: return {0.0, static_cast<double>(h)};
        case 180: return {static_cast<double>(w), static_cast<double>(h)};
        default:  // 270
            return {static_cast<double>(w), 0.0};
    }
}

void rotate_plane(const unsigned char* src, IppiSize src_size, int src_step, IppiRect src_roi,
                  unsigned char* dst, IppiSize dst_size, int angle, int code) {
    const IppiRect dst_roi = {0, 0, dst_size.width, dst_size.height};
    const Shift shift = rotation_shift(angle, dst_size.width, dst_size.height);
    // The status is not reported: a failing plane does not stop the next one.
    zt_ippiRotate_8u_C1R(src, src_size, src_step, src_roi, dst, dst_size.width, dst_roi,
                         static_cast<double>(angle), shift.x, shift.y, code);
}

}  // namespace

// The pitch arguments are not read: each plane's step is its width. The
// destination region only decides whether the call is accepted; every
// destination plane is written as a whole. A source region that is only part
// of the frame is passed consistently: the Y step stays the plane's width and
// the chroma regions are the luma region halved (for a whole-frame region these
// are the whole planes).
int ImageRotateYV12(IMG_PARAM const& src, unsigned char* srcY, unsigned char* srcU,
                    unsigned char* srcV, int /*srcPitchY*/, int /*srcPitchU*/, int /*srcPitchV*/,
                    IMG_PARAM const& dst, unsigned char* dstY, unsigned char* dstU,
                    unsigned char* dstV, int /*dstPitchY*/, int /*dstPitchU*/, int /*dstPitchV*/,
                    IMAGE_INTERPOLATION interp, int angle) {
    if (dst.roi_width < 2 || dst.roi_height < 2) return 0;
    const int code = (interp == INTERPOLATION_DEFAULT || interp == INTERPOLATION_BILINEAR)
                         ? ZT_INTER_LINEAR
                         : ZT_INTER_NN;
    if (angle != 90 && angle != 180 && angle != 270) return 1;

    const IppiSize y_size = {src.width, src.height};
    const IppiRect y_roi = {src.roi_x, src.roi_y, src.roi_width, src.roi_height};
    const IppiSize y_dst = {dst.width, dst.height};
    rotate_plane(srcY, y_size, src.width, y_roi, dstY, y_dst, angle, code);

    const IppiSize c_size = {src.width / 2, src.height / 2};
    const IppiRect c_roi = {src.roi_x / 2, src.roi_y / 2, src.roi_width / 2, src.roi_height / 2};
    const IppiSize c_dst = {dst.width / 2, dst.height / 2};
    rotate_plane(srcV, c_size, c_size.width, c_roi, dstV, c_dst, angle, code);
    rotate_plane(srcU, c_size, c_size.width, c_roi, dstU, c_dst, angle, code);
    return 1;
}

double CalcResizeScaleforRotate(IMG_PARAM const& param, int angle) {
    if (angle % 180 == 0) return 1.0;
    const double w = param.roi_width;
    const double h = param.roi_height;
    return param.roi_height > param.roi_width ? w / h : h / w;
}
