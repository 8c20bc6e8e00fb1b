// Between GstVideoFrame and the library's plane calls. A GstVideoFrame has a
// pointer and a stride per plane, as the allocator or decoder chose; the
// library's vframe_image takes the same, so the elements hand every frame to
// the library where it lies, whatever its strides, padding and plane gaps.
#ifndef VFRAME_GST_FRAME_BRIDGE_H
#define VFRAME_GST_FRAME_BRIDGE_H

#include <gst/video/video.h>

#include "vframe_image.h"

namespace vframe_gst {

// Whether the frame was mapped at the negotiated size. GStreamer maps a buffer
// at the size its video meta gives, which may disagree with the caps; the
// elements refuse such a frame rather than read or write it at either size.
bool has_negotiated_size(const GstVideoFrame* frame, const GstVideoInfo* negotiated);

// The mapped frame (I420 or YV12) as the library's image: its own plane
// pointers and strides, Y, U and V by meaning (I420 holds U in plane 1 and V
// in plane 2, YV12 the other way round).
vframe_image image_of(GstVideoFrame* frame);

}  // namespace vframe_gst

#endif  // VFRAME_GST_FRAME_BRIDGE_H
