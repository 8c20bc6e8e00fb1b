// Rotate-fit and "drag" resizes of YV12 frames, three imaging-library calls
// each (Y, V, U). The Y plane is the one the descriptors describe (their data
// and pitch); the chroma planes come from the pointer and pitch arguments, with
// the luma geometry halved (truncated toward zero).
#include <cstddef>

#include "ImageResize.h"

namespace {

// Geometry of one plane's call, already halved for chroma.
struct PlaneCall {
    const unsigned char* src;
    IppiSize src_size;
    int src_step;
    IppiRect src_roi;
    unsigned char* dst;
    int dst_step;
    IppiSize dst_size;
};

unsigned char* region_start(unsigned char* plane, int pitch, int x, int y) {
    return plane + static_cast<std::ptrdiff_t>(y) * pitch + x;
}

// The three calls' geometry: [0] Y from the descriptors, [1] V, [2] U.
void plane_calls(const IMG_PARAM& s, unsigned char* srcU, unsigned char* srcV, int srcPitchU,
                 int srcPitchV, const IMG_PARAM& d, unsigned char* dstU, unsigned char* dstV,
                 int dstPitchU, int dstPitchV, PlaneCall out[3]) {
    out[0] = {s.data,
              {s.width, s.height},
              s.pitch,
              {s.roi_x, s.roi_y, s.roi_width, s.roi_height},
              region_start(d.data, d.pitch, d.roi_x, d.roi_y),
              d.pitch,
              {d.roi_width, d.roi_height}};
    const IppiSize c_size = {s.width / 2, s.height / 2};
    const IppiRect c_roi = {s.roi_x / 2, s.roi_y / 2, s.roi_width / 2, s.roi_height / 2};
    const IppiSize c_dst = {d.roi_width / 2, d.roi_height / 2};
    out[1] = {srcV,
              c_size,
              srcPitchV,
              c_roi,
              region_start(dstV, dstPitchV, d.roi_x / 2, d.roi_y / 2),
              dstPitchV,
              c_dst};
    out[2] = {srcU,
              c_size,
              srcPitchU,
              c_roi,
              region_start(dstU, dstPitchU, d.roi_x / 2, d.roi_y / 2),
              dstPitchU,
              c_dst};
}

}  // namespace

// Uniform scale about a centre by the rotation fit factor of the destination
// region; always linear. The x centre comes from the destination's height and
// the y centre from its width. Statuses are not examined.
int ImageRotateResizeYUV(IMG_PARAM const& src, unsigned char* /*srcY*/, unsigned char* srcU,
                         unsigned char* srcV, int /*srcPitchY*/, int srcPitchU, int srcPitchV,
                         IMG_PARAM const& dst, unsigned char* /*dstY*/, unsigned char* dstU,
                         unsigned char* dstV, int /*dstPitchY*/, int dstPitchU, int dstPitchV,
                         IMAGE_INTERPOLATION /*interp*/, int angle) {
    if (dst.roi_width < 2 || dst.roi_height < 2) return 0;
    const double f = CalcResizeScaleforRotate(dst, angle);
    PlaneCall calls[3];
    plane_calls(src, srcU, srcV, srcPitchU, srcPitchV, dst, dstU, dstV, dstPitchU, dstPitchV,
                calls);
    const double luma_xc = static_cast<double>(dst.height / 2);
    const double luma_yc = static_cast<double>(dst.width / 2);
    const double chroma_xc = static_cast<double>(dst.height / 4);
    const double chroma_yc = static_cast<double>(dst.width / 4);
    for (int i = 0; i < 3; ++i) {
        const PlaneCall& c = calls[i];
        zt_ippiResizeCenter_8u_C1R(c.src, c.src_size, c.src_step, c.src_roi, c.dst, c.dst_step,
                                   c.dst_size, f, f, i == 0 ? luma_xc : chroma_xc,
                                   i == 0 ? luma_yc : chroma_yc, ZT_INTER_LINEAR);
    }
    return 1;
}

// Source region stretched onto the destination region with separate factors;
// the chroma factors come from the halved extents. Statuses are not examined.
int ImageDragYUV(IMG_PARAM const& src, unsigned char* /*srcY*/, unsigned char* srcU,
                 unsigned char* srcV, int /*srcPitchY*/, int srcPitchU, int srcPitchV,
                 IMG_PARAM const& dst, unsigned char* /*dstY*/, unsigned char* dstU,
                 unsigned char* dstV, int /*dstPitchY*/, int dstPitchU, int dstPitchV,
                 IMAGE_INTERPOLATION interp, int /*angle*/) {
    if (dst.roi_width < 2 || dst.roi_height < 2) return 0;
    const int code = (interp == INTERPOLATION_DEFAULT || interp == INTERPOLATION_BILINEAR)
                         ? ZT_INTER_LINEAR
                         : ZT_INTER_NN;
    PlaneCall calls[3];
    plane_calls(src, srcU, srcV, srcPitchU, srcPitchV, dst, dstU, dstV, dstPitchU, dstPitchV,
                calls);
    for (const PlaneCall& c : calls) {
        const double x_factor =
            static_cast<double>(c.dst_size.width) / static_cast<double>(c.src_roi.width);
        const double y_factor =
            static_cast<double>(c.dst_size.height) / static_cast<double>(c.src_roi.height);
        zt_ippiResize_8u_C1R(c.src, c.src_size, c.src_step, c.src_roi, c.dst, c.dst_step,
                             c.dst_size, x_factor, y_factor, code);
    }
    return 1;
}
