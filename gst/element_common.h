// What vframescale and vframeflip share as elements: the thread properties,
// the pad templates, the checks of set_info, the controlled properties'
// update before each frame, navigation events, the check that a frame has the
// negotiated size, and the library's result codes as bus errors.
#ifndef VFRAME_GST_ELEMENT_COMMON_H
#define VFRAME_GST_ELEMENT_COMMON_H

#include <gst/base/gstbasetransform.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "vframe_image.h"

namespace vframe_gst {

// Threads per frame: the library runs up to 64 for one call.
constexpr guint kMaxThreads = 64;
constexpr guint kDefaultThreads = 1;

// Installs n-threads (guint, GStreamer's meaning: 0 = one per processor, N =
// up to N; above 64 the library's 64) under the id n_threads_id, and threads
// (its deprecated alias of earlier releases, 0 to 64) under threads_id, both
// with `flags` added to read, write and static strings. `what` ends the
// blurb: what the threads do.
void install_thread_properties(GObjectClass* klass, guint n_threads_id, guint threads_id,
                               const char* what, GParamFlags flags);

// The value the threads alias reads for an n-threads value.
inline guint threads_alias_value(guint n_threads) {
    return n_threads > kMaxThreads ? kMaxThreads : n_threads;
}

// The flags of the library's plane calls for an n-threads value: more than
// one thread runs this call's bands on up to that many pool threads, whatever
// the process-wide count; one runs it on the calling thread.
unsigned thread_flags(guint n_threads);

// The caps of a pad template: the formats of frame_bridge's table of 1 to
// max_side samples a side, any frame rate. The sink pad takes progressive
// video only: a resize or a turn would blend the fields of interlaced frames
// and the vertical flips exchange them, so interlaced caps are refused at
// negotiation. The output caps are made from the input's, so progressive
// too; the source template leaves the field out so that they keep the
// input's fields as they are.
GstCaps* template_caps(GstPadDirection direction, int max_side);

// Adds the "sink" and "src" templates of template_caps to the class.
void add_pad_templates(GstElementClass* klass, int max_side);

// The checks set_info shares: both sides progressive, of one format of the
// table. A failure is logged on the element (GST_WARNING_OBJECT) and false.
bool negotiable(GstElement* element, const GstVideoInfo* in, const GstVideoInfo* out);

// Brings the controlled properties to the buffer's stream time (a control
// binding's value at that time), for before_transform.
void sync_controlled_values(GstBaseTransform* trans, GstBuffer* buffer);

// A navigation event from downstream with its pointer coordinates mapped by
// map(x, y, data) into the input's; other events unchanged. Takes the event
// and returns it (or a writable copy).
GstEvent* map_navigation(GstEvent* event, void (*map)(double* x, double* y, void* data),
                         void* data);

// Whether the frame was mapped at the negotiated size; if not, an error on the
// bus from `element`, whose factory name (vframescale, vframeflip) begins the
// message, for the side ("input", "output") in its debug text.
bool negotiated_size(GstElement* element, const char* name, const GstVideoFrame* frame,
                     const GstVideoInfo* negotiated, const char* side);

// Whether a plane call returned VFRAME_OK; if not, an error on the bus from
// `element`, whose factory name begins the message, with the library's reason
// and, as debug text, the frames' sizes and strides.
bool call_succeeded(GstElement* element, const char* name, int result, const vframe_image& src,
                    const vframe_image& dst);

}  // namespace vframe_gst

#endif  // VFRAME_GST_ELEMENT_COMMON_H
