#include "frame_bridge.h"

#include <cstdint>

namespace vframe_gst {

bool has_negotiated_size(const GstVideoFrame* f, const GstVideoInfo* negotiated) {
    return GST_VIDEO_FRAME_WIDTH(f) == GST_VIDEO_INFO_WIDTH(negotiated) &&
           GST_VIDEO_FRAME_HEIGHT(f) == GST_VIDEO_INFO_HEIGHT(negotiated);
}

vframe_image image_of(GstVideoFrame* f) {
    const bool yv12 = GST_VIDEO_FRAME_FORMAT(f) == GST_VIDEO_FORMAT_YV12;
    // The plane of the frame that holds Y, U and V.
    const int planes[3] = {0, yv12 ? 2 : 1, yv12 ? 1 : 2};
    vframe_image image{};
    image.format = yv12 ? VFRAME_YV12 : VFRAME_I420;
    image.width = GST_VIDEO_FRAME_WIDTH(f);
    image.height = GST_VIDEO_FRAME_HEIGHT(f);
    for (int p = 0; p < 3; ++p) {
        image.plane[p] = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(f, planes[p]));
        image.stride[p] = GST_VIDEO_FRAME_PLANE_STRIDE(f, planes[p]);
    }
    return image;
}

}  // namespace vframe_gst
