/*
 * Describes a mapped GstVideoFrame to the library without copying pixels, with kFormats deciding
 * format and plane order. The image borrows the frame's memory, so the frame must stay mapped
 * while the image is in use.
 */
#include "frame_bridge.h"

#include <cstdint>

namespace vframe_gst {

const FormatEntry* format_entry(GstVideoFormat format) {
    for (const FormatEntry& e : kFormats)
        if (e.gst == format) return &e;
    return nullptr;
}

std::string format_list() {
    std::string list = "{ ";
    for (const FormatEntry& e : kFormats) {
        // A length of 2 is just the opening brace and space, so the first name gets no comma.
        if (list.size() > 2) list += ", ";
        list += gst_video_format_to_string(e.gst);
    }
    return list + " }";
}

bool has_negotiated_size(const GstVideoFrame* f, const GstVideoInfo* negotiated) {
    return GST_VIDEO_FRAME_WIDTH(f) == GST_VIDEO_INFO_WIDTH(negotiated) &&
           GST_VIDEO_FRAME_HEIGHT(f) == GST_VIDEO_INFO_HEIGHT(negotiated);
}

vframe_image image_of(GstVideoFrame* f) {
    vframe_image image{};
    const FormatEntry* e = format_entry(GST_VIDEO_FRAME_FORMAT(f));
    if (!e) return image;  // format 0: every plane call refuses it
    image.format = e->vframe;
    image.width = GST_VIDEO_FRAME_WIDTH(f);
    image.height = GST_VIDEO_FRAME_HEIGHT(f);
    for (int p = 0; p < 3; ++p) {
        // For YV12, plane[1] comes from frame plane 2. For NV12, plane[2] is skipped and keeps its
        // null pointer and zero stride.
        const int fp = e->frame_plane[p];
        if (fp < 0) continue;
        image.plane[p] = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(f, fp));
        image.stride[p] = GST_VIDEO_FRAME_PLANE_STRIDE(f, fp);
    }
    return image;
}

}  // namespace vframe_gst
