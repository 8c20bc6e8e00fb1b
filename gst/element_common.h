// What vframescale and vframeflip share as elements: the threads property,
// the pad templates, the check that a frame has the negotiated size, and the
// library's result codes as bus errors.
#ifndef VFRAME_GST_ELEMENT_COMMON_H
#define VFRAME_GST_ELEMENT_COMMON_H

#include <gst/gst.h>
#include <gst/video/video.h>

#include "vframe_image.h"

namespace vframe_gst {

// The threads property: threads per frame, 1 to kMaxThreads, 1 by default.
constexpr int kMaxThreads = 64;
constexpr int kDefaultThreads = 1;

// The property's GParamSpec with the element's blurb and flags: vframescale's holds
// a guint (value_type G_TYPE_UINT), vframeflip's a gint (G_TYPE_INT).
GParamSpec* threads_param_spec(GType value_type, const char* blurb, GParamFlags flags);

// The flags of the library's plane calls for the threads property: more than
// one thread runs this call's bands on up to that many pool threads, whatever
// the process-wide count; one runs it on the calling thread.
inline unsigned thread_flags(int threads) { return threads > 1 ? VFRAME_THREADS(threads) : 0u; }

// Whether a plane call returned VFRAME_OK; if not, an error on the bus from
// `element`, whose factory name begins the message, with the library's reason
// and, as debug text, the frames' sizes and strides.
bool call_succeeded(GstElement* element, const char* name, int result, const vframe_image& src,
                    const vframe_image& dst);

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
