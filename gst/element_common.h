// What vframescale and vframeflip share as elements: the threads property,
// the pad templates, and the check that a frame has the negotiated size.
#ifndef VFRAME_GST_ELEMENT_COMMON_H
#define VFRAME_GST_ELEMENT_COMMON_H

#include <gst/gst.h>
#include <gst/video/video.h>

namespace vframe_gst {

// The threads property: threads per frame, 1 to kMaxThreads, 1 by default.
constexpr int kMaxThreads = 64;
constexpr int kDefaultThreads = 1;

// The property's GParamSpec with the element's blurb and flags: vframescale's holds
// a guint (value_type G_TYPE_UINT), vframeflip's a gint (G_TYPE_INT).
GParamSpec* threads_param_spec(GType value_type, const char* blurb, GParamFlags flags);

// The flag of the library's dispatchers: 1 (the worker pool) for more than one
// thread, else 0 (the calling thread alone).
inline int pool_flag(int threads) { return threads > 1 ? 1 : 0; }

// The caps of a pad template: I420 and YV12 of 1 to max_side samples a side,
// any frame rate. The sink pad takes progressive video only: a resize or a
// turn would blend the fields of interlaced frames and the vertical flips
// exchange them. The output caps are made from the input's, so progressive
// too; the source template leaves the field out so that they keep the
// input's fields as they are.
GstCaps* template_caps(GstPadDirection direction, int max_side);

// Adds the "sink" and "src" templates of template_caps to the class.
void add_pad_templates(GstElementClass* klass, int max_side);

// Whether the frame was mapped at the negotiated size; if not, an error on the
// bus from `element`, whose factory name (vframescale, vframeflip) begins the
// message, for the side ("input", "output") in its debug text.
bool negotiated_size(GstElement* element, const char* name, const GstVideoFrame* frame,
                     const GstVideoInfo* negotiated, const char* side);

}  // namespace vframe_gst

#endif  // VFRAME_GST_ELEMENT_COMMON_H
