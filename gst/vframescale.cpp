// vframescale: resizes I420 and YV12 frames with the library's vframe_scale.
//
// Caps: the same format on both pads; width, height and pixel-aspect-ratio
// are free on the other side and fixated to what downstream asks for. Where
// downstream leaves the width or the height open, the display aspect of the
// input is kept; where it leaves only the pixel aspect ratio open, that ratio
// is chosen to keep the display aspect. Equal caps on both pads make the
// element pass buffers through untouched, whatever the size. Only progressive
// video is taken: the resize would blend or drop the fields of interlaced
// frames.
//
// Frames: each plane is read and written where it lies, with its own stride
// (padded rows, gaps between planes, a pool's alignment): no copy. Every
// plane has its exact size, chroma (width + 1) / 2 x (height + 1) / 2, sited
// at the centre of each 2x2 block of luma. grid=centre (the default) aligns
// the pixel centres of the two sizes, as videoscale does; grid=corner aligns
// their first samples.
//
// threads > 1 cuts each frame into bands run on up to that many threads of
// the library's worker pool, for this element's calls alone: elements with
// different counts each get theirs, and the process-wide count is left alone.
//
// The caps arithmetic (transform, fixation, size limits) is in scale_caps.
#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include "element_common.h"
#include "elements.h"
#include "frame_bridge.h"
#include "scale_caps.h"
#include "vframe_host.h"
#include "vframe_image.h"

#define GST_CAT_DEFAULT vframe_debug

namespace vframe_gst {

namespace {

// The method property: the library's filter values, and auto.
constexpr int kMethodAuto = vframe_host::kInterpolationAuto;
constexpr int kDefaultMethod = kMethodAuto;

GType method_get_type() {
    static gsize type = 0;
    static const GEnumValue values[] = {
        {VFRAME_FILTER_NEAREST, "Nearest neighbour", "nearest"},
        {VFRAME_FILTER_BILINEAR, "Bilinear", "bilinear"},
        {VFRAME_FILTER_CUBIC, "Cubic", "cubic"},
        {VFRAME_FILTER_AREA, "Area (the mean of the source area each pixel covers)", "area"},
        {kMethodAuto, "Area when the frame shrinks in both directions, else bilinear", "auto"},
        {0, nullptr, nullptr}};
    if (g_once_init_enter(&type)) {
        const GType t = g_enum_register_static("GstVframeScaleMethod", values);
        g_once_init_leave(&type, t);
    }
    return static_cast<GType>(type);
}

// The grid property: where destination sample i falls on the source.
enum Grid : int { kGridCentre = 0, kGridCorner = 1 };
constexpr int kDefaultGrid = kGridCentre;

GType grid_get_type() {
    static gsize type = 0;
    static const GEnumValue values[] = {
        {kGridCentre, "Pixel centres aligned, at (i + 0.5) * S / D - 0.5 (as videoscale)",
         "centre"},
        {kGridCorner, "First samples aligned, at i * S / D", "corner"},
        {0, nullptr, nullptr}};
    if (g_once_init_enter(&type)) {
        const GType t = g_enum_register_static("GstVframeScaleGrid", values);
        g_once_init_leave(&type, t);
    }
    return static_cast<GType>(type);
}

// The sizes settled in set_info, used by the streaming thread only.
struct State {
    int source_width = 0, source_height = 0;
    int destination_width = 0, destination_height = 0;
};

struct GstVframeScale {
    GstVideoFilter parent;
    // Properties, guarded by the object lock.
    int method;
    int grid;
    guint threads;
    State* state;
};

struct GstVframeScaleClass {
    GstVideoFilterClass parent_class;
};

enum { PROP_0, PROP_METHOD, PROP_GRID, PROP_THREADS };

G_DEFINE_TYPE(GstVframeScale, gst_vframe_scale, GST_TYPE_VIDEO_FILTER)

GstVframeScale* self_of(gpointer p) { return reinterpret_cast<GstVframeScale*>(p); }

// Caps --------------------------------------------------------------------

GstCaps* scale_transform_caps(GstBaseTransform*, GstPadDirection, GstCaps* caps, GstCaps* filter) {
    return scaled_transform_caps(caps, filter);
}

GstCaps* scale_fixate_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                           GstCaps* othercaps) {
    othercaps = gst_caps_truncate(othercaps);
    othercaps = gst_caps_make_writable(othercaps);
    GST_DEBUG_OBJECT(trans, "fixating %" GST_PTR_FORMAT " from %" GST_PTR_FORMAT, othercaps, caps);
    othercaps = fixate_scaled_caps(direction, caps, othercaps);
    GST_DEBUG_OBJECT(trans, "fixated to %" GST_PTR_FORMAT, othercaps);
    return othercaps;
}

gboolean scale_set_info(GstVideoFilter* filter, GstCaps* in_caps, GstVideoInfo* in,
                        GstCaps* out_caps, GstVideoInfo* out) {
    GstVframeScale* self = self_of(filter);
    // Equal caps pass through (the base class makes that so): nothing is resized.
    if (gst_caps_is_equal(in_caps, out_caps)) {
        GST_INFO_OBJECT(self, "passthrough of %s %dx%d", GST_VIDEO_INFO_NAME(in),
                        GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in));
        return TRUE;
    }
    const int iw = GST_VIDEO_INFO_WIDTH(in), ih = GST_VIDEO_INFO_HEIGHT(in);
    const int ow = GST_VIDEO_INFO_WIDTH(out), oh = GST_VIDEO_INFO_HEIGHT(out);
    if (GST_VIDEO_INFO_FORMAT(in) != GST_VIDEO_INFO_FORMAT(out)) {
        GST_ELEMENT_ERROR(self, CORE, NEGOTIATION,
                          ("vframescale converts no formats: input %s, output %s",
                           GST_VIDEO_INFO_NAME(in), GST_VIDEO_INFO_NAME(out)),
                          (nullptr));
        return FALSE;
    }
    if (!scalable_size(iw, ih) || !scalable_size(ow, oh)) {
        GST_ELEMENT_ERROR(
            self, CORE, NEGOTIATION,
            ("vframescale cannot resize %dx%d to %dx%d: both sizes must be "
             "%dx%d to %dx%d",
             iw, ih, ow, oh, kMinDimension, kMinDimension, kMaxDimension, kMaxDimension),
            (nullptr));
        return FALSE;
    }

    State& st = *self->state;
    st.source_width = iw;
    st.source_height = ih;
    st.destination_width = ow;
    st.destination_height = oh;
    GST_INFO_OBJECT(self, "%s %dx%d to %dx%d", GST_VIDEO_INFO_NAME(in), iw, ih, ow, oh);
    return TRUE;
}

// Frames ------------------------------------------------------------------

GstFlowReturn scale_transform_frame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    GstVframeScale* self = self_of(filter);
    GstElement* element = GST_ELEMENT(self);
    if (!negotiated_size(element, "vframescale", in, &filter->in_info, "input") ||
        !negotiated_size(element, "vframescale", out, &filter->out_info, "output"))
        return GST_FLOW_ERROR;
    const State& st = *self->state;
    GST_OBJECT_LOCK(self);
    const int method = self->method;
    const int grid = self->grid;
    const int threads = static_cast<int>(self->threads);
    GST_OBJECT_UNLOCK(self);
    const int resize_filter =
        method != kMethodAuto
            ? method
            : vframe_host::auto_interpolation(st.source_width, st.source_height,
                                              st.destination_width, st.destination_height);
    const unsigned flags =
        thread_flags(threads) | (grid == kGridCorner ? unsigned{VFRAME_GRID_CORNER} : 0u);
    const vframe_image src = image_of(in);
    vframe_image dst = image_of(out);
    GST_LOG_OBJECT(filter, "strides %td/%td/%td to %td/%td/%td", src.stride[0], src.stride[1],
                   src.stride[2], dst.stride[0], dst.stride[1], dst.stride[2]);
    const int result = vframe_scale(&src, nullptr, &dst, resize_filter, flags);
    return call_succeeded(element, "vframescale", result, src, dst) ? GST_FLOW_OK : GST_FLOW_ERROR;
}

// GObject -----------------------------------------------------------------

void scale_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    GstVframeScale* self = self_of(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
        case PROP_METHOD: self->method = g_value_get_enum(value); break;
        case PROP_GRID: self->grid = g_value_get_enum(value); break;
        case PROP_THREADS: self->threads = g_value_get_uint(value); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

void scale_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
    GstVframeScale* self = self_of(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
        case PROP_METHOD: g_value_set_enum(value, self->method); break;
        case PROP_GRID: g_value_set_enum(value, self->grid); break;
        case PROP_THREADS: g_value_set_uint(value, self->threads); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

void scale_finalize(GObject* object) {
    GstVframeScale* self = self_of(object);
    delete self->state;
    self->state = nullptr;
    G_OBJECT_CLASS(gst_vframe_scale_parent_class)->finalize(object);
}

void gst_vframe_scale_class_init(GstVframeScaleClass* klass) {
    GObjectClass* gobject = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* trans = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass* video = GST_VIDEO_FILTER_CLASS(klass);

    gobject->set_property = scale_set_property;
    gobject->get_property = scale_get_property;
    gobject->finalize = scale_finalize;

    g_object_class_install_property(
        gobject, PROP_METHOD,
        g_param_spec_enum("method", "Method",
                          "Interpolation: nearest, bilinear, cubic, area, or auto (area when the "
                          "frame shrinks in both directions, else bilinear)",
                          method_get_type(), kDefaultMethod,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        gobject, PROP_GRID,
        g_param_spec_enum("grid", "Grid",
                          "Where destination samples fall on the source, in every plane: centre "
                          "(pixel centres aligned, as videoscale) or corner (first samples "
                          "aligned)",
                          grid_get_type(), kDefaultGrid,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        gobject, PROP_THREADS,
        threads_param_spec(G_TYPE_UINT,
                           "Threads per frame: 1 resizes on the streaming thread; N cuts each "
                           "frame into bands run on up to N threads of the library's worker "
                           "pool, for this element alone (each element keeps its own count)",
                           static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    // Sizes beyond the resize's limits are taken where the caps pass through.
    add_pad_templates(element, G_MAXINT);

    gst_element_class_set_static_metadata(
        element, "vframe video scaler", "Filter/Converter/Video/Scaler",
        "Resizes progressive I420 and YV12 video to the size downstream asks for (equal caps "
        "pass through, whatever the size), keeping the display "
        "aspect where the size is left open, with the vframe library. Every frame is read "
        "and written where it lies, whatever its strides.",
        "vframe");

    trans->transform_caps = scale_transform_caps;
    trans->fixate_caps = scale_fixate_caps;
    trans->passthrough_on_same_caps = TRUE;
    video->set_info = scale_set_info;
    video->transform_frame = scale_transform_frame;

    gst_type_mark_as_plugin_api(method_get_type(), static_cast<GstPluginAPIFlags>(0));
    gst_type_mark_as_plugin_api(grid_get_type(), static_cast<GstPluginAPIFlags>(0));
}

void gst_vframe_scale_init(GstVframeScale* self) {
    self->method = kDefaultMethod;
    self->grid = kDefaultGrid;
    self->threads = kDefaultThreads;
    self->state = new State();
}

}  // namespace

gboolean register_vframescale(GstPlugin* plugin) {
    return gst_element_register(plugin, "vframescale", GST_RANK_NONE, gst_vframe_scale_get_type());
}

}  // namespace vframe_gst
