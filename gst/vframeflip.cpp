// vframeflip: quarter turns, half turns and mirrors of I420 and YV12 video,
// the pixels done by the library.
//
// Library call per method, each on the frames where they lie (every plane
// with its own stride, whatever the padding; no copy):
//   clockwise         vframe_rotate at 270 degrees (counter-clockwise)
//   rotate-180        vframe_rotate at 180 degrees
//   counterclockwise  vframe_rotate at 90 degrees
//   horizontal-flip   vframe_mirror
//   vertical-flip     vframe_flip
// Each plane is turned or mirrored at its own exact size, so odd sizes keep
// every chroma sample.
//
// A method set while playing (from any thread) applies at the next frame;
// where it needs other caps (into or out of a quarter turn, unless the frames
// are square), at the next frame after the renegotiation it asks for, the
// frames before that keeping a method the negotiated caps fit. Each step of a
// negotiation (a caps query, a caps event, the renegotiation before a frame)
// takes the method once and computes all its caps, and the frames' method,
// from it.
//
// Frames are read and written at the negotiated size only: a buffer whose
// video meta gives another size is an error on the bus. Only progressive
// video is taken; interlaced caps are refused at negotiation.
//
// automatic follows the image-orientation tag as videoflip does: the last tag
// with an orientation counts, whatever its scope, also after a new stream
// starts. The two transposes (flip-rotate-90 and flip-rotate-270), which the
// library does not do, pass the frames unchanged with a warning on the bus.
//
// threads > 1 runs each frame's bands on up to that many threads of the
// library's worker pool (VFRAME_THREADS), for this element's calls alone:
// elements with different counts each get theirs, and the process-wide count
// is left alone.
//
// The caps arithmetic (axes exchanged, aspect ratio inverted) is in flip_caps.
#include <gst/video/video.h>
#include <gst/video/gstvideofilter.h>

#include "element_common.h"
#include "elements.h"
#include "flip_caps.h"
#include "frame_bridge.h"
#include "vframe_host.h"
#include "vframe_image.h"

#define GST_CAT_DEFAULT vframe_debug

namespace vframe_gst {

namespace {

// videoflip's values; 6 and 7 (the transposes) are not offered as methods but
// may come from the image-orientation tag.
enum Method : int {
    kNone = 0,
    kClockwise = 1,
    kRotate180 = 2,
    kCounterclockwise = 3,
    kHorizontalFlip = 4,
    kVerticalFlip = 5,
    kUpperLeftDiagonal = 6,
    kUpperRightDiagonal = 7,
    kAutomatic = 8,
};

bool is_transpose(Method m) { return m == kUpperLeftDiagonal || m == kUpperRightDiagonal; }

// Whether the frames a method makes have width and height exchanged (the
// transposes pass frames unchanged, see effective_method).
bool exchanges_axes(Method m) { return m == kClockwise || m == kCounterclockwise; }

const char* method_name(Method m) {
    switch (m) {
        case kNone: return "none";
        case kClockwise: return "clockwise";
        case kRotate180: return "rotate-180";
        case kCounterclockwise: return "counterclockwise";
        case kHorizontalFlip: return "horizontal-flip";
        case kVerticalFlip: return "vertical-flip";
        case kUpperLeftDiagonal: return "upper-left-diagonal";
        case kUpperRightDiagonal: return "upper-right-diagonal";
        case kAutomatic: return "automatic";
    }
    return "?";
}

Method from_orientation(GstVideoOrientationMethod o) {
    switch (o) {
        case GST_VIDEO_ORIENTATION_90R: return kClockwise;
        case GST_VIDEO_ORIENTATION_180: return kRotate180;
        case GST_VIDEO_ORIENTATION_90L: return kCounterclockwise;
        case GST_VIDEO_ORIENTATION_HORIZ: return kHorizontalFlip;
        case GST_VIDEO_ORIENTATION_VERT: return kVerticalFlip;
        case GST_VIDEO_ORIENTATION_UL_LR: return kUpperLeftDiagonal;
        case GST_VIDEO_ORIENTATION_UR_LL: return kUpperRightDiagonal;
        default: return kNone;
    }
}

GType method_get_type() {
    static GType type = 0;
    static const GEnumValue values[] = {
        {kNone, "Leave the frames as they are", "none"},
        {kClockwise, "Quarter turn clockwise", "clockwise"},
        {kRotate180, "Half turn", "rotate-180"},
        {kCounterclockwise, "Quarter turn counter-clockwise", "counterclockwise"},
        {kHorizontalFlip, "Mirror left to right", "horizontal-flip"},
        {kVerticalFlip, "Turn upside down", "vertical-flip"},
        {kAutomatic, "Follow the stream's image-orientation tag (transposes pass unchanged)",
         "automatic"},
        {0, nullptr, nullptr},
    };
    if (g_once_init_enter(&type)) {
        const GType t = g_enum_register_static("VframeFlipMethod", values);
        g_once_init_leave(&type, t);
    }
    return type;
}

struct VframeFlip {
    GstVideoFilter parent;
    // Under the object lock.
    Method method;
    Method tag_orientation;  // from the last image-orientation tag, of either scope
    int threads;
    // Streaming thread only.
    Method active;          // the method the frames get
    bool warned_transpose;  // the transpose warning is posted once per tag
};

struct VframeFlipClass {
    GstVideoFilterClass parent_class;
};

enum { PROP_0, PROP_METHOD, PROP_THREADS };

GType vframe_flip_get_type();
G_DEFINE_TYPE(VframeFlip, vframe_flip, GST_TYPE_VIDEO_FILTER)

VframeFlip* self_of(gpointer p) { return reinterpret_cast<VframeFlip*>(p); }

// The method in force: the property, or for automatic the orientation of the
// last tag that had one. Object lock held.
Method resolved_method(const VframeFlip* self) {
    return self->method == kAutomatic ? self->tag_orientation : self->method;
}

Method current_method(VframeFlip* self) {
    GST_OBJECT_LOCK(self);
    const Method m = resolved_method(self);
    GST_OBJECT_UNLOCK(self);
    return m;
}

// A step of a negotiation that calls transform_caps more than once or then
// set_info: a caps query (the caps of one pad turned, downstream's answer
// turned back), a caps event and the renegotiation before a frame (the input
// caps turned, then the frames configured). The step takes the method in
// force once, at its first use, and keeps it to the end, so that a change
// from another thread in the middle cannot answer a query with one method's
// caps turned back by the other's (empty caps: upstream stops, not
// negotiated) or configure frames for caps made for another method. A change
// during a step has asked for a renegotiation, which the next frame does.
// Steps nest on a thread (a query through two elements), one per element.
class Negotiation {
public:
    explicit Negotiation(VframeFlip* self) : self_(self), outer_(innermost_) { innermost_ = this; }
    ~Negotiation() { innermost_ = outer_; }
    Negotiation(const Negotiation&) = delete;
    Negotiation& operator=(const Negotiation&) = delete;

    // The method for caps and frames: that of the element's outermost step on
    // this thread, else the one in force.
    static Method method(VframeFlip* self) {
        Negotiation* step = nullptr;
        for (Negotiation* n = innermost_; n; n = n->outer_)
            if (n->self_ == self) step = n;
        if (!step) return current_method(self);
        if (!step->taken_) {
            step->method_ = current_method(self);
            step->taken_ = true;
        }
        return step->method_;
    }

private:
    VframeFlip* const self_;
    Negotiation* const outer_;
    Method method_ = kNone;
    bool taken_ = false;
    static thread_local Negotiation* innermost_;
};

thread_local Negotiation* Negotiation::innermost_ = nullptr;

// A change of the method in force asks for renegotiation before the next
// frame. The base class configures again only when the caps change (into or
// out of a quarter turn); before_transform takes up the other changes.
void reconfigure_if_changed(VframeFlip* self, Method before) {
    if (current_method(self) != before)
        gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(self));
}

// --- caps -------------------------------------------------------------------

GstCaps* transform_caps(GstBaseTransform* trans, GstPadDirection, GstCaps* caps, GstCaps* filter) {
    const Method m = Negotiation::method(self_of(trans));
    GstCaps* out = turned_caps(exchanges_axes(m), caps, filter);
    GST_DEBUG_OBJECT(trans, "%s: %" GST_PTR_FORMAT " -> %" GST_PTR_FORMAT, method_name(m), caps,
                     out);
    return out;
}

// The method frames get for a method in force: the transposes, which the
// library does not do, pass the frames unchanged, and say so once.
Method effective_method(VframeFlip* self, Method m) {
    if (!is_transpose(m)) {
        self->warned_transpose = false;
        return m;
    }
    if (!self->warned_transpose) {
        GST_ELEMENT_WARNING(self, STREAM, NOT_IMPLEMENTED,
                            ("vframeflip does not transpose (image-orientation %s): "
                             "the frames pass unchanged",
                             m == kUpperLeftDiagonal ? "flip-rotate-270" : "flip-rotate-90"),
                            (nullptr));
        self->warned_transpose = true;
    }
    return kNone;
}

// Whether the method makes frames of the negotiated output size.
bool fits_caps(Method m, const GstVideoInfo* in, const GstVideoInfo* out) {
    const bool exchanged = exchanges_axes(m);
    return GST_VIDEO_INFO_WIDTH(out) ==
               (exchanged ? GST_VIDEO_INFO_HEIGHT(in) : GST_VIDEO_INFO_WIDTH(in)) &&
           GST_VIDEO_INFO_HEIGHT(out) ==
               (exchanged ? GST_VIDEO_INFO_WIDTH(in) : GST_VIDEO_INFO_HEIGHT(in));
}

void activate(VframeFlip* self, Method m) {
    if (m != self->active)
        GST_INFO_OBJECT(self, "%s, was %s", method_name(m), method_name(self->active));
    self->active = m;
    gst_base_transform_set_passthrough(GST_BASE_TRANSFORM(self), m == kNone);
}

// The frames get the method the caps were made for, the one the negotiation
// step took.
gboolean set_info(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out) {
    VframeFlip* self = self_of(filter);
    const Method m = effective_method(self, Negotiation::method(self));
    const bool quarter = exchanges_axes(m);
    const int want_w = quarter ? GST_VIDEO_INFO_HEIGHT(in) : GST_VIDEO_INFO_WIDTH(in);
    const int want_h = quarter ? GST_VIDEO_INFO_WIDTH(in) : GST_VIDEO_INFO_HEIGHT(in);
    if (GST_VIDEO_INFO_FORMAT(in) != GST_VIDEO_INFO_FORMAT(out) ||
        GST_VIDEO_INFO_WIDTH(out) != want_w || GST_VIDEO_INFO_HEIGHT(out) != want_h) {
        GST_ELEMENT_ERROR(
            self, CORE, NEGOTIATION,
            ("vframeflip %s turns %dx%d %s into %dx%d %s, not into %dx%d %s", method_name(m),
             GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in), GST_VIDEO_INFO_NAME(in), want_w,
             want_h, GST_VIDEO_INFO_NAME(in), GST_VIDEO_INFO_WIDTH(out), GST_VIDEO_INFO_HEIGHT(out),
             GST_VIDEO_INFO_NAME(out)),
            (nullptr));
        return FALSE;
    }
    activate(self, m);
    return TRUE;
}

// A change of method that keeps the caps (any change but into or out of a
// quarter turn, and every change on square frames) renegotiates nothing: the
// base class keeps the configured caps, so the change is taken up here,
// before the next frame. A change that needs other caps waits for them, and
// asks for them again in case the renegotiation before this frame took the
// method just before the change.
void before_transform(GstBaseTransform* trans, GstBuffer*) {
    VframeFlip* self = self_of(trans);
    GstVideoFilter* filter = GST_VIDEO_FILTER(trans);
    const Method m = effective_method(self, current_method(self));
    if (m == self->active || !filter->negotiated) return;
    if (fits_caps(m, &filter->in_info, &filter->out_info))
        activate(self, m);
    else
        gst_base_transform_reconfigure_src(trans);
}

// The renegotiation a reconfigure asks for happens here, before the frame.
GstFlowReturn submit_input_buffer(GstBaseTransform* trans, gboolean discont, GstBuffer* input) {
    Negotiation step(self_of(trans));
    return GST_BASE_TRANSFORM_CLASS(vframe_flip_parent_class)
        ->submit_input_buffer(trans, discont, input);
}

// Each query is one step: a caps query turns caps both ways, and an
// allocation query from upstream does a pending renegotiation first.
gboolean query(GstBaseTransform* trans, GstPadDirection direction, GstQuery* q) {
    Negotiation step(self_of(trans));
    return GST_BASE_TRANSFORM_CLASS(vframe_flip_parent_class)->query(trans, direction, q);
}

// --- events -----------------------------------------------------------------

// Caps events reach the sink pad's probes before the pad refuses caps it
// does not accept. Caps outside the pad template, or whose turned form
// downstream takes none of, fail negotiation: say why in an error message
// (caps queries, which upstream uses to choose, are answered as usual).
GstPadProbeReturn check_caps_event(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstBaseTransform* trans = GST_BASE_TRANSFORM(data);
    Negotiation step(self_of(trans));
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstCaps* accepted = gst_pad_get_pad_template_caps(pad);
    gchar* text = gst_caps_to_string(caps);
    if (!gst_caps_can_intersect(caps, accepted)) {
        GST_ELEMENT_ERROR(
            trans, CORE, NEGOTIATION,
            ("vframeflip takes progressive I420 or YV12 video of 1 to %d samples a side",
             vframe_host::kMaxDimension),
            ("refused caps: %s", text));
    } else {
        GstCaps* turned = transform_caps(trans, GST_PAD_SINK, caps, nullptr);
        GstCaps* taken = gst_pad_peer_query_caps(GST_BASE_TRANSFORM_SRC_PAD(trans), turned);
        if (gst_caps_is_empty(taken)) {
            gchar* turned_text = gst_caps_to_string(turned);
            GST_ELEMENT_ERROR(trans, CORE, NEGOTIATION,
                              ("vframeflip %s: downstream does not take the frames it makes",
                               method_name(Negotiation::method(self_of(trans)))),
                              ("input %s, output %s", text, turned_text));
            g_free(turned_text);
        }
        gst_caps_unref(taken);
        gst_caps_unref(turned);
    }
    g_free(text);
    gst_caps_unref(accepted);
    return GST_PAD_PROBE_OK;
}

void take_orientation(VframeFlip* self, GstTagList* tags) {
    GstVideoOrientationMethod o;
    if (!gst_video_orientation_from_tag(tags, &o)) return;
    GST_OBJECT_LOCK(self);
    const Method before = resolved_method(self);
    self->tag_orientation = from_orientation(o);
    const Method after = resolved_method(self);
    GST_OBJECT_UNLOCK(self);
    GST_DEBUG_OBJECT(self, "image-orientation: %s", method_name(from_orientation(o)));
    if (after != before) gst_base_transform_reconfigure_src(GST_BASE_TRANSFORM(self));
}

gboolean sink_event(GstBaseTransform* trans, GstEvent* event) {
    VframeFlip* self = self_of(trans);
    switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_TAG: {
            GstTagList* tags = nullptr;
            gst_event_parse_tag(event, &tags);
            take_orientation(self, tags);
            break;
        }
        case GST_EVENT_CAPS: {
            // The input caps turned and the frames configured: one step.
            Negotiation step(self);
            return GST_BASE_TRANSFORM_CLASS(vframe_flip_parent_class)->sink_event(trans, event);
        }
        default: break;
    }
    return GST_BASE_TRANSFORM_CLASS(vframe_flip_parent_class)->sink_event(trans, event);
}

// --- pixels -----------------------------------------------------------------

GstFlowReturn transform_frame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    VframeFlip* self = self_of(filter);
    GstElement* element = GST_ELEMENT(self);
    if (!negotiated_size(element, "vframeflip", in, &filter->in_info, "input") ||
        !negotiated_size(element, "vframeflip", out, &filter->out_info, "output"))
        return GST_FLOW_ERROR;
    GST_OBJECT_LOCK(self);
    const int threads = self->threads;
    GST_OBJECT_UNLOCK(self);
    const unsigned flags = thread_flags(threads);
    const vframe_image src = image_of(in);
    vframe_image dst = image_of(out);
    int result = VFRAME_OK;
    switch (self->active) {
        case kClockwise: result = vframe_rotate(&src, &dst, 270, flags); break;
        case kRotate180: result = vframe_rotate(&src, &dst, 180, flags); break;
        case kCounterclockwise: result = vframe_rotate(&src, &dst, 90, flags); break;
        case kHorizontalFlip: result = vframe_mirror(&src, &dst, flags); break;
        case kVerticalFlip: result = vframe_flip(&src, &dst, flags); break;
        default: gst_video_frame_copy(out, in); break;  // passthrough is negotiated for none
    }
    return call_succeeded(element, "vframeflip", result, src, dst) ? GST_FLOW_OK : GST_FLOW_ERROR;
}

// --- object -----------------------------------------------------------------

void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    VframeFlip* self = self_of(object);
    switch (id) {
        case PROP_METHOD: {
            GST_OBJECT_LOCK(self);
            const Method before = resolved_method(self);
            self->method = static_cast<Method>(g_value_get_enum(value));
            GST_OBJECT_UNLOCK(self);
            reconfigure_if_changed(self, before);
            break;
        }
        case PROP_THREADS:
            GST_OBJECT_LOCK(self);
            self->threads = g_value_get_int(value);
            GST_OBJECT_UNLOCK(self);
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    VframeFlip* self = self_of(object);
    switch (id) {
        case PROP_METHOD:
            GST_OBJECT_LOCK(self);
            g_value_set_enum(value, self->method);
            GST_OBJECT_UNLOCK(self);
            break;
        case PROP_THREADS:
            GST_OBJECT_LOCK(self);
            g_value_set_int(value, self->threads);
            GST_OBJECT_UNLOCK(self);
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
}

void vframe_flip_class_init(VframeFlipClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* transform_class = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass* filter_class = GST_VIDEO_FILTER_CLASS(klass);

    object_class->set_property = set_property;
    object_class->get_property = get_property;

    const auto mutable_flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                        GST_PARAM_MUTABLE_PLAYING);
    g_object_class_install_property(
        object_class, PROP_METHOD,
        g_param_spec_enum(
            "method", "Method",
            "How frames are turned or mirrored (videoflip's names and values); a change takes "
            "effect at the next frame. Frames are read and written where they lie, whatever "
            "their strides",
            method_get_type(), kNone,
            static_cast<GParamFlags>(mutable_flags | GST_PARAM_CONTROLLABLE)));
    g_object_class_install_property(
        object_class, PROP_THREADS,
        threads_param_spec(G_TYPE_INT,
                           "Threads that turn or mirror one frame, the streaming thread "
                           "included (1: it alone), on the library's worker pool, for this "
                           "element alone (each element keeps its own count)",
                           mutable_flags));

    gst_element_class_set_static_metadata(
        element_class, "vframe video flipper", "Filter/Effect/Video",
        "Turns progressive I420 and YV12 video by quarter and half turns and mirrors it, with "
        "the vframe library",
        "vframe developers");
    // The sink pad takes progressive video only, whatever the method, since the
    // method may change while playing.
    add_pad_templates(element_class, vframe_host::kMaxDimension);
    gst_type_mark_as_plugin_api(method_get_type(), static_cast<GstPluginAPIFlags>(0));

    transform_class->transform_caps = transform_caps;
    transform_class->sink_event = sink_event;
    transform_class->before_transform = before_transform;
    transform_class->submit_input_buffer = submit_input_buffer;
    transform_class->query = query;
    filter_class->set_info = set_info;
    filter_class->transform_frame = transform_frame;
}

void vframe_flip_init(VframeFlip* self) {
    self->method = kNone;
    self->tag_orientation = kNone;
    self->threads = kDefaultThreads;
    self->active = kNone;
    self->warned_transpose = false;
    gst_pad_add_probe(GST_BASE_TRANSFORM_SINK_PAD(self), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                      check_caps_event, self, nullptr);
}

}  // namespace

gboolean register_vframeflip(GstPlugin* plugin) {
    return gst_element_register(plugin, "vframeflip", GST_RANK_NONE, vframe_flip_get_type());
}

}  // namespace vframe_gst
