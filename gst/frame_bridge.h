// Between GstVideoFrame and the library's plane calls. A GstVideoFrame has a
// pointer and a stride per plane, as the allocator or decoder chose; the
// library's vframe_image takes the same, so the elements hand every frame to
// the library where it lies, whatever its strides, padding and plane gaps.
#ifndef VFRAME_GST_FRAME_BRIDGE_H
#define VFRAME_GST_FRAME_BRIDGE_H

#include <string>

#include <gst/video/video.h>

#include "vframe_image.h"

namespace vframe_gst {

// A format both elements take: its GStreamer and library names, and which
// plane of the GstVideoFrame holds the library's plane[0], [1] and [2] (-1:
// the library's plane is unused). One row per format: the pad templates and
// image_of are made from this table alone.
struct FormatEntry {
    GstVideoFormat gst;
    int vframe;
    int frame_plane[3];
};

// I420 holds U in plane 1 and V in plane 2, YV12 the other way round; the
// library takes Y, U, V by meaning. NV12 and NV21 hold their chroma pairs
// (U first in NV12, V first in NV21) in plane 1, the library's plane[1].
inline constexpr FormatEntry kFormats[] = {
    {GST_VIDEO_FORMAT_I420, VFRAME_I420, {0, 1, 2}},
    {GST_VIDEO_FORMAT_YV12, VFRAME_YV12, {0, 2, 1}},
    {GST_VIDEO_FORMAT_NV12, VFRAME_NV12, {0, 1, -1}},
    {GST_VIDEO_FORMAT_NV21, VFRAME_NV21, {0, 1, -1}},
};

// The table's row for a format, null for one the elements do not take.
const FormatEntry* format_entry(GstVideoFormat format);

// The formats of the table as a caps list: "{ I420, YV12, NV12, NV21 }".
std::string format_list();

// Whether the frame was mapped at the negotiated size. GStreamer maps a buffer
// at the size its video meta gives, which may disagree with the caps; the
// elements refuse such a frame rather than read or write it at either size.
bool has_negotiated_size(const GstVideoFrame* frame, const GstVideoInfo* negotiated);

// The mapped frame (of a format of the table) as the library's image: its own
// plane pointers and strides, in the library's plane order.
vframe_image image_of(GstVideoFrame* frame);

}  // namespace vframe_gst

#endif  // VFRAME_GST_FRAME_BRIDGE_H
