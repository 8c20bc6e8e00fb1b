/*
 * Turns property values, caps and library results into the forms GStreamer and the plane calls
 * expect. At class setup it builds property specs and pad templates, whose formats come from
 * frame_bridge's table. At negotiation it rejects caps the plane calls cannot serve, and around a
 * frame it updates controlled properties, compares sizes and posts bus errors. The functions keep
 * no state between calls. A false from one of the checks has already been logged or posted, so the
 * caller needs no message of its own.
 */
#include "element_common.h"

#include <initializer_list>
#include <string>

#include "elements.h"
#include "frame_bridge.h"

#define GST_CAT_DEFAULT vframe_debug

namespace vframe_gst {

void install_thread_properties(GObjectClass* klass, guint n_threads_id, guint threads_id,
                               const char* what, GParamFlags flags) {
    const auto all = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | flags);
    gchar* blurb = g_strdup_printf(
        "Maximum number of threads to use: 0 one per processor, 1 the streaming thread alone, N "
        "up to N (64 at most) of the library's worker pool for this element alone; %s",
        what);
    // With G_PARAM_STATIC_STRINGS the spec keeps the pointers it is given, so the formatted blurb
    // is interned. The interned copy outlives the g_free below; passing blurb itself would leave
    // the spec with a dangling pointer.
    g_object_class_install_property(
        klass, n_threads_id,
        g_param_spec_uint("n-threads", "Threads", g_intern_string(blurb), 0, G_MAXUINT,
                          kDefaultThreads, all));
    g_free(blurb);
    g_object_class_install_property(
        klass, threads_id,
        g_param_spec_uint(
            "threads", "Threads", "Deprecated name of n-threads (reads 64 where n-threads is more)",
            0, kMaxThreads, kDefaultThreads, static_cast<GParamFlags>(all | G_PARAM_DEPRECATED)));
}

unsigned thread_flags(guint n_threads) {
    // Zero is resolved here, at the call, and the cap applies to both sources of n. On 8
    // processors 0 gives VFRAME_THREADS(8), 200 gives VFRAME_THREADS(64), and 1, or 0 on a single
    // processor, gives no flag at all.
    guint n = n_threads == 0 ? static_cast<guint>(g_get_num_processors()) : n_threads;
    if (n > kMaxThreads) n = kMaxThreads;
    return n > 1 ? VFRAME_THREADS(n) : 0u;
}

GstCaps* template_caps(GstPadDirection direction, int max_side) {
    gchar* text = g_strdup_printf(
        "video/x-raw, format=(string)%s, width=(int)[ 1, %d ], height=(int)[ 1, %d ], "
        "framerate=(fraction)[ 0/1, 2147483647/1 ]%s",
        format_list().c_str(), max_side, max_side,
        direction == GST_PAD_SINK ? ", interlace-mode=(string)progressive" : "");
    GstCaps* caps = gst_caps_from_string(text);
    g_free(text);
    return caps;
}

void add_pad_templates(GstElementClass* klass, int max_side) {
    for (const GstPadDirection direction : {GST_PAD_SINK, GST_PAD_SRC}) {
        GstCaps* caps = template_caps(direction, max_side);
        // The template takes its own reference to the caps, so the one from template_caps is still
        // ours and is dropped below. The class takes over the new template itself.
        gst_element_class_add_pad_template(
            klass, gst_pad_template_new(direction == GST_PAD_SINK ? "sink" : "src", direction,
                                        GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
    }
}

bool negotiable(GstElement* element, const GstVideoInfo* in, const GstVideoInfo* out) {
    if (GST_VIDEO_INFO_FORMAT(in) != GST_VIDEO_INFO_FORMAT(out)) {
        GST_WARNING_OBJECT(element, "no format conversion: input %s, output %s",
                           GST_VIDEO_INFO_NAME(in), GST_VIDEO_INFO_NAME(out));
        return false;
    }
    // The formats are known to be equal by now, so looking up the input's covers the output's too.
    if (!format_entry(GST_VIDEO_INFO_FORMAT(in))) {
        GST_WARNING_OBJECT(element, "format %s not taken (%s)", GST_VIDEO_INFO_NAME(in),
                           format_list().c_str());
        return false;
    }
    if (GST_VIDEO_INFO_IS_INTERLACED(in) || GST_VIDEO_INFO_IS_INTERLACED(out)) {
        GST_WARNING_OBJECT(element, "interlaced video not taken: the fields would be mixed");
        return false;
    }
    return true;
}

void sync_controlled_values(GstBaseTransform* trans, GstBuffer* buffer) {
    // Stream time is the position within the media, not the raw timestamp: at normal rate, a
    // segment starting at 10 s with time 0 puts a buffer stamped 12 s at 2 s.
    const GstClockTime time =
        gst_segment_to_stream_time(&trans->segment, GST_FORMAT_TIME, GST_BUFFER_TIMESTAMP(buffer));
    GST_LOG_OBJECT(trans, "stream time %" GST_TIME_FORMAT, GST_TIME_ARGS(time));
    // A buffer without a timestamp, or one outside the segment, has no stream time; the properties
    // then keep their last values.
    if (GST_CLOCK_TIME_IS_VALID(time)) gst_object_sync_values(GST_OBJECT(trans), time);
}

GstEvent* map_navigation(GstEvent* event, void (*map)(double*, double*, void*), void* data) {
    if (GST_EVENT_TYPE(event) != GST_EVENT_NAVIGATION) return event;
    double x = 0, y = 0;
    // Navigation events without a pointer position, such as key presses, leave here unmapped.
    if (!gst_navigation_event_get_coordinates(event, &x, &y)) return event;
    map(&x, &y, data);
    // This consumes the reference passed in and may return a different event, so the old pointer
    // must not be used afterwards.
    event = gst_event_make_writable(event);
    gst_navigation_event_set_coordinates(event, x, y);
    return event;
}

bool negotiated_size(GstElement* element, const char* name, const GstVideoFrame* frame,
                     const GstVideoInfo* negotiated, const char* side) {
    if (has_negotiated_size(frame, negotiated)) return true;
    GST_ELEMENT_ERROR(element, STREAM, FORMAT,
                      ("%s: a buffer whose video meta gives %dx%d on %dx%d caps", name,
                       GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                       GST_VIDEO_INFO_WIDTH(negotiated), GST_VIDEO_INFO_HEIGHT(negotiated)),
                      ("%s buffer", side));
    return false;
}

bool call_succeeded(GstElement* element, const char* name, int result, const vframe_image& src,
                    const vframe_image& dst) {
    if (result == VFRAME_OK) return true;
    const char* reason = vframe_strerror(result);
    // Running out of memory is posted as a resource error, so an application can tell it from a
    // stream failure. In the other branch, an NV12 image from image_of shows 0 as its third
    // stride.
    if (result == VFRAME_ENOMEM) {
        GST_ELEMENT_ERROR(element, RESOURCE, NO_SPACE_LEFT, ("%s: %s", name, reason), (nullptr));
    } else {
        GST_ELEMENT_ERROR(element, STREAM, FAILED, ("%s: %s", name, reason),
                          ("%dx%d, strides %td/%td/%td, to %dx%d, strides %td/%td/%td", src.width,
                           src.height, src.stride[0], src.stride[1], src.stride[2], dst.width,
                           dst.height, dst.stride[0], dst.stride[1], dst.stride[2]));
    }
    return false;
}

}  // namespace vframe_gst
