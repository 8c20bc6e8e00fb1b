// vframeflip: quarter turns, half turns and mirrors of I420, YV12, NV12 and NV21 video,
// the pixels done by the library.
//
// Library calls per direction (video-direction, or method with videoflip's
// names and values), each on the frames where they lie (every plane with its
// own stride, whatever the padding; no copy, no scratch frame):
//   90r   clockwise             vframe_rotate at 270 degrees (counter-clockwise)
//   180   rotate-180            vframe_rotate at 180 degrees
//   90l   counterclockwise      vframe_rotate at 90 degrees
//   horiz horizontal-flip       vframe_mirror
//   vert  vertical-flip         vframe_flip
//   ul-lr upper-left-diagonal   vframe_rotate at 90, then vframe_flip of the
//                               output in place
//   ur-ll upper-right-diagonal  vframe_rotate at 90, then vframe_mirror of the
//                               output in place
// A transpose is a quarter turn and a flip; the second pass runs over the
// output frame in place, so it needs no memory of its own. Each plane is
// turned or mirrored at its own exact size, so odd sizes keep every chroma
// sample.
//
// A direction set while playing (from any thread, or by a control binding at
// the frame's stream time) applies at the next frame; where it needs other
// caps (into or out of a quarter turn or transpose, unless the frames are
// square), at the next frame after the renegotiation it asks for, the frames
// before that keeping a direction the negotiated caps fit. Each step of a
// negotiation (a caps query, a caps event, the renegotiation before a frame)
// takes the direction once and computes all its caps, and the frames'
// direction, from it.
//
// Frames are read and written at the negotiated size only: a buffer whose
// video meta gives another size is an error on the bus. Only progressive
// video is taken; interlaced caps are refused at negotiation (logged, as the
// stock elements do). Navigation events from downstream are turned back into
// the input's coordinates.
//
// auto (automatic) follows the image-orientation tag as videoflip does: the
// last tag with an orientation counts, whatever its scope, also after a new
// stream starts.
//
// n-threads > 1 runs each frame's bands on up to that many threads of the
// library's worker pool (VFRAME_THREADS), for this element's calls alone:
// elements with different counts each get theirs, and the process-wide count
// is left alone. 0 takes one per processor.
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

// videoflip's values, which are GstVideoOrientationMethod's.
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
    kCustom = 9,  // video-direction only: not a turn the element knows; frames pass
};

// Whether the frames a method makes have width and height exchanged.
bool exchanges_axes(Method m) {
    return m == kClockwise || m == kCounterclockwise || m == kUpperLeftDiagonal ||
           m == kUpperRightDiagonal;
}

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
        case kCustom: return "custom";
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
        {kUpperLeftDiagonal, "Flip across the upper left/lower right diagonal",
         "upper-left-diagonal"},
        {kUpperRightDiagonal, "Flip across the upper right/lower left diagonal",
         "upper-right-diagonal"},
        {kAutomatic, "Follow the stream's image-orientation tag", "automatic"},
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
    guint n_threads;
    // Streaming thread only.
    Method active;  // the method the frames get
};

struct VframeFlipClass {
    GstVideoFilterClass parent_class;
};

enum { PROP_0, PROP_METHOD, PROP_VIDEO_DIRECTION, PROP_N_THREADS, PROP_THREADS };

// GstVideoDirection has no methods: the element overrides its property.
void video_direction_init(GstVideoDirectionInterface*) {}

GType vframe_flip_get_type();
G_DEFINE_TYPE_WITH_CODE(VframeFlip, vframe_flip, GST_TYPE_VIDEO_FILTER,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_VIDEO_DIRECTION, video_direction_init))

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
// Caps the element cannot turn are logged and refused, as the stock elements
// do: the base class then fails the negotiation.
gboolean set_info(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out) {
    VframeFlip* self = self_of(filter);
    if (!negotiable(GST_ELEMENT(self), in, out)) return FALSE;
    const Method m = Negotiation::method(self);
    const bool quarter = exchanges_axes(m);
    const int want_w = quarter ? GST_VIDEO_INFO_HEIGHT(in) : GST_VIDEO_INFO_WIDTH(in);
    const int want_h = quarter ? GST_VIDEO_INFO_WIDTH(in) : GST_VIDEO_INFO_HEIGHT(in);
    if (GST_VIDEO_INFO_WIDTH(out) != want_w || GST_VIDEO_INFO_HEIGHT(out) != want_h) {
        GST_WARNING_OBJECT(self, "%s turns %dx%d into %dx%d, not into %dx%d", method_name(m),
                           GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in), want_w, want_h,
                           GST_VIDEO_INFO_WIDTH(out), GST_VIDEO_INFO_HEIGHT(out));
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
void before_transform(GstBaseTransform* trans, GstBuffer* buffer) {
    sync_controlled_values(trans, buffer);
    VframeFlip* self = self_of(trans);
    GstVideoFilter* filter = GST_VIDEO_FILTER(trans);
    const Method m = current_method(self);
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

// Pointer positions from downstream, in the output's samples, turned back
// into the input's: the inverse of the frames' turn, over the continuous
// extent of the frame (a position at the left edge maps to the right edge).
void to_input(double* x, double* y, void* data) {
    VframeFlip* self = static_cast<VframeFlip*>(data);
    const GstVideoInfo* in = &GST_VIDEO_FILTER(self)->in_info;
    const double w = GST_VIDEO_INFO_WIDTH(in), h = GST_VIDEO_INFO_HEIGHT(in);
    const double xo = *x, yo = *y;
    switch (self->active) {
        case kClockwise: *x = yo, *y = h - xo; break;
        case kRotate180: *x = w - xo, *y = h - yo; break;
        case kCounterclockwise: *x = w - yo, *y = xo; break;
        case kHorizontalFlip: *x = w - xo; break;
        case kVerticalFlip: *y = h - yo; break;
        case kUpperLeftDiagonal: *x = yo, *y = xo; break;
        case kUpperRightDiagonal: *x = w - yo, *y = h - xo; break;
        default: break;
    }
}

gboolean src_event(GstBaseTransform* trans, GstEvent* event) {
    if (GST_VIDEO_FILTER(trans)->negotiated)
        event = map_navigation(event, to_input, self_of(trans));
    return GST_BASE_TRANSFORM_CLASS(vframe_flip_parent_class)->src_event(trans, event);
}

// Metas on the way through a turn: those tied to no geometry (no tags, or
// only the video and colour-space tags) are copied; those with a size or an
// orientation (regions, overlays) would need turning and are left behind, as
// is the input's video meta (the output has its own layout).
gboolean transform_meta(GstBaseTransform*, GstBuffer*, GstMeta* meta, GstBuffer*) {
    if (meta->info->api == GST_VIDEO_META_API_TYPE) return FALSE;
    const gchar* const* tags = gst_meta_api_type_get_tags(meta->info->api);
    for (const gchar* const* t = tags; t && *t; ++t)
        if (g_strcmp0(*t, GST_META_TAG_VIDEO_STR) != 0 &&
            g_strcmp0(*t, GST_META_TAG_VIDEO_COLORSPACE_STR) != 0)
            return FALSE;
    return TRUE;
}

// --- pixels -----------------------------------------------------------------

GstFlowReturn transform_frame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    VframeFlip* self = self_of(filter);
    GstElement* element = GST_ELEMENT(self);
    if (!negotiated_size(element, "vframeflip", in, &filter->in_info, "input") ||
        !negotiated_size(element, "vframeflip", out, &filter->out_info, "output"))
        return GST_FLOW_ERROR;
    GST_OBJECT_LOCK(self);
    const guint n_threads = self->n_threads;
    GST_OBJECT_UNLOCK(self);
    const unsigned flags = thread_flags(n_threads);
    const vframe_image src = image_of(in);
    vframe_image dst = image_of(out);
    int result = VFRAME_OK;
    switch (self->active) {
        case kClockwise: result = vframe_rotate(&src, &dst, 270, flags); break;
        case kRotate180: result = vframe_rotate(&src, &dst, 180, flags); break;
        case kCounterclockwise: result = vframe_rotate(&src, &dst, 90, flags); break;
        case kHorizontalFlip: result = vframe_mirror(&src, &dst, flags); break;
        case kVerticalFlip: result = vframe_flip(&src, &dst, flags); break;
        case kUpperLeftDiagonal:
            result = vframe_rotate(&src, &dst, 90, flags);
            if (result == VFRAME_OK) result = vframe_flip(&dst, &dst, flags);
            break;
        case kUpperRightDiagonal:
            result = vframe_rotate(&src, &dst, 90, flags);
            if (result == VFRAME_OK) result = vframe_mirror(&dst, &dst, flags);
            break;
        default: gst_video_frame_copy(out, in); break;  // passthrough is negotiated for none
    }
    return call_succeeded(element, "vframeflip", result, src, dst) ? GST_FLOW_OK : GST_FLOW_ERROR;
}

// --- object -----------------------------------------------------------------

void set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    VframeFlip* self = self_of(object);
    switch (id) {
        case PROP_METHOD:
        case PROP_VIDEO_DIRECTION: {
            Method m = static_cast<Method>(g_value_get_enum(value));
            if (m == kCustom) {
                GST_WARNING_OBJECT(self, "custom direction: frames pass unchanged");
                m = kNone;
            }
            GST_OBJECT_LOCK(self);
            const Method before = resolved_method(self);
            self->method = m;
            GST_OBJECT_UNLOCK(self);
            reconfigure_if_changed(self, before);
            break;
        }
        case PROP_N_THREADS:
        case PROP_THREADS:
            GST_OBJECT_LOCK(self);
            self->n_threads = g_value_get_uint(value);
            GST_OBJECT_UNLOCK(self);
            break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
}

void get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    VframeFlip* self = self_of(object);
    switch (id) {
        case PROP_METHOD:
        case PROP_VIDEO_DIRECTION:
            GST_OBJECT_LOCK(self);
            g_value_set_enum(value, self->method);
            GST_OBJECT_UNLOCK(self);
            break;
        case PROP_N_THREADS:
            GST_OBJECT_LOCK(self);
            g_value_set_uint(value, self->n_threads);
            GST_OBJECT_UNLOCK(self);
            break;
        case PROP_THREADS:
            GST_OBJECT_LOCK(self);
            g_value_set_uint(value, threads_alias_value(self->n_threads));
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
            "method", "method",
            "How frames are turned or mirrored (videoflip's names and values; the same setting "
            "as video-direction); a change takes effect at the next frame",
            method_get_type(), kNone,
            static_cast<GParamFlags>(mutable_flags | GST_PARAM_CONTROLLABLE)));
    // GstVideoDirection's property, with the flags of method.
    g_object_class_install_property(
        object_class, PROP_VIDEO_DIRECTION,
        g_param_spec_enum("video-direction", "Video direction",
                          "Video direction: rotation and flipping (the same setting as method)",
                          GST_TYPE_VIDEO_ORIENTATION_METHOD, GST_VIDEO_ORIENTATION_IDENTITY,
                          static_cast<GParamFlags>(mutable_flags | GST_PARAM_CONTROLLABLE)));
    install_thread_properties(object_class, PROP_N_THREADS, PROP_THREADS,
                              "each frame is turned or mirrored in bands",
                              static_cast<GParamFlags>(GST_PARAM_MUTABLE_PLAYING));

    gst_element_class_set_static_metadata(element_class, "vframe video flipper",
                                          "Filter/Effect/Video", "Flips and rotates video",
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
    transform_class->src_event = src_event;
    transform_class->transform_meta = transform_meta;
    filter_class->set_info = set_info;
    filter_class->transform_frame = transform_frame;
}

void vframe_flip_init(VframeFlip* self) {
    self->method = kNone;
    self->tag_orientation = kNone;
    self->n_threads = kDefaultThreads;
    self->active = kNone;
}

}  // namespace

gboolean register_vframeflip(GstPlugin* plugin) {
    return gst_element_register(plugin, "vframeflip", GST_RANK_NONE, vframe_flip_get_type());
}

}  // namespace vframe_gst
