#include "element_common.h"

#include <initializer_list>

#include "elements.h"
#include "frame_bridge.h"

#define GST_CAT_DEFAULT vframe_debug

namespace vframe_gst {

GParamSpec* threads_param_spec(GType value_type, const char* blurb, GParamFlags flags) {
    if (value_type == G_TYPE_UINT)
        return g_param_spec_uint("threads", "Threads", blurb, 1, kMaxThreads, kDefaultThreads,
                                 flags);
    return g_param_spec_int("threads", "Threads", blurb, 1, kMaxThreads, kDefaultThreads, flags);
}

GstCaps* template_caps(GstPadDirection direction, int max_side) {
    gchar* text = g_strdup_printf(
        "video/x-raw, format=(string){ I420, YV12 }, width=(int)[ 1, %d ], height=(int)[ 1, %d ], "
        "framerate=(fraction)[ 0/1, 2147483647/1 ]%s",
        max_side, max_side,
        direction == GST_PAD_SINK ? ", interlace-mode=(string)progressive" : "");
    GstCaps* caps = gst_caps_from_string(text);
    g_free(text);
    return caps;
}

void add_pad_templates(GstElementClass* klass, int max_side) {
    for (const GstPadDirection direction : {GST_PAD_SINK, GST_PAD_SRC}) {
        GstCaps* caps = template_caps(direction, max_side);
        gst_element_class_add_pad_template(
            klass, gst_pad_template_new(direction == GST_PAD_SINK ? "sink" : "src", direction,
                                        GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
    }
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
