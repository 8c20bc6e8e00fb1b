// vframescale: resizes I420, YV12, NV12 and NV21 frames with the library's vframe_scale.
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
// A crop meta on the input (offered upstream in the allocation answer) is
// honoured without a copy: the crop rectangle is resized where it lies.
// Navigation events from downstream are scaled to the input's samples.
// method is controllable: a control binding's value applies at each frame's
// stream time.
//
// n-threads > 1 cuts each frame into bands run on up to that many threads of
// the library's worker pool, for this element's calls alone: elements with
// different counts each get theirs, and the process-wide count is left alone.
// 0 takes one per processor.
//
// The caps arithmetic (transform, fixation, size limits) is in scale_caps.
#include <gst/video/gstvideofilter.h>
#include <gst/video/gstvideometa.h>
#include <gst/video/video.h>

#include "element_common.h"
#include "elements.h"
#include "frame_bridge.h"
#include "scale_caps.h"
#include "vframe_host.h"
#include "vframe_image.h"

#include <string>

#define GST_CAT_DEFAULT vframe_debug

namespace vframe_gst {

namespace {

// The method property: videoscale's values and nicks for the filters that are
// the same (0 and 1), vframe's own after videoscale's last (9). A GEnum
// cannot give two nicks one value, so the nick of earlier releases for
// nearest-neighbour, "nearest", is an entry of its own (kNearestAlias) that
// set_property stores as kNearestNeighbour.
enum Method : int {
    kNearestNeighbour = 0,
    kBilinear = 1,
    kArea = 10,
    kAuto = 11,
    kCubic = 12,
    kNearestAlias = 13,
};
constexpr int kDefaultMethod = kAuto;

GType method_get_type() {
    static gsize type = 0;
    static const GEnumValue values[] = {
        {kNearestNeighbour, "Nearest Neighbour", "nearest-neighbour"},
        {kBilinear, "Bilinear (2-tap)", "bilinear"},
        {kArea, "Area (the mean of the source area each pixel covers)", "area"},
        {kAuto, "Area when the frame shrinks in both directions, else bilinear", "auto"},
        {kCubic, "Cubic (4-tap Lagrange, vframe's own)", "cubic"},
        {kNearestAlias, "Nearest Neighbour (earlier name, read back as nearest-neighbour)",
         "nearest"},
        {0, nullptr, nullptr}};
    if (g_once_init_enter(&type)) {
        const GType t = g_enum_register_static("GstVframeScaleMethod", values);
        g_once_init_leave(&type, t);
    }
    return static_cast<GType>(type);
}

// The library's filter for a method and the sizes.
int filter_of(int method, int sw, int sh, int dw, int dh) {
    switch (method) {
        case kNearestNeighbour: return VFRAME_FILTER_NEAREST;
        case kBilinear: return VFRAME_FILTER_BILINEAR;
        case kArea: return VFRAME_FILTER_AREA;
        case kCubic: return VFRAME_FILTER_CUBIC;
        default: return vframe_host::auto_interpolation(sw, sh, dw, dh);
    }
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

struct GstVframeScale {
    GstVideoFilter parent;
    // Properties, guarded by the object lock.
    int method;
    int grid;
    guint n_threads;
};

struct GstVframeScaleClass {
    GstVideoFilterClass parent_class;
};

enum { PROP_0, PROP_METHOD, PROP_GRID, PROP_N_THREADS, PROP_THREADS };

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

// Caps the element cannot resize are logged and refused, as the stock
// elements do: the base class then fails the negotiation.
gboolean scale_set_info(GstVideoFilter* filter, GstCaps* in_caps, GstVideoInfo* in,
                        GstCaps* out_caps, GstVideoInfo* out) {
    GstVframeScale* self = self_of(filter);
    if (!negotiable(GST_ELEMENT(self), in, out)) return FALSE;
    // Equal caps pass through (the base class makes that so): nothing is resized.
    if (gst_caps_is_equal(in_caps, out_caps)) {
        GST_INFO_OBJECT(self, "passthrough of %s %dx%d", GST_VIDEO_INFO_NAME(in),
                        GST_VIDEO_INFO_WIDTH(in), GST_VIDEO_INFO_HEIGHT(in));
        return TRUE;
    }
    const int iw = GST_VIDEO_INFO_WIDTH(in), ih = GST_VIDEO_INFO_HEIGHT(in);
    const int ow = GST_VIDEO_INFO_WIDTH(out), oh = GST_VIDEO_INFO_HEIGHT(out);
    if (!scalable_size(iw, ih) || !scalable_size(ow, oh)) {
        GST_WARNING_OBJECT(self, "cannot resize %dx%d to %dx%d: both sizes must be %dx%d to %dx%d",
                           iw, ih, ow, oh, kMinDimension, kMinDimension, kMaxDimension,
                           kMaxDimension);
        return FALSE;
    }
    GST_INFO_OBJECT(self, "%s %dx%d to %dx%d", GST_VIDEO_INFO_NAME(in), iw, ih, ow, oh);
    return TRUE;
}

// Buffers with a crop meta are taken as they are: the resize reads the crop
// rectangle where it lies. Offered only where the element resizes (in
// passthrough the query goes downstream, which answers for itself).
gboolean scale_propose_allocation(GstBaseTransform* trans, GstQuery* decide, GstQuery* query) {
    if (!GST_BASE_TRANSFORM_CLASS(gst_vframe_scale_parent_class)
             ->propose_allocation(trans, decide, query))
        return FALSE;
    if (gst_base_transform_is_passthrough(trans)) return TRUE;
    for (const GType api : {GST_VIDEO_META_API_TYPE, GST_VIDEO_CROP_META_API_TYPE})
        if (!gst_query_find_allocation_meta(query, api, nullptr))
            gst_query_add_allocation_meta(query, api, nullptr);
    return TRUE;
}

// Metas on the way through a resize: those without a size (no tags, or only
// the video and colour-space tags: the resize keeps both) are copied; those
// with one are scaled by their own transform (GStreamer's scale transform,
// the negotiated sizes); the input's video meta (the output has its own
// layout) and crop meta (the resize took the crop) are left behind, and so
// is any meta tied to something else the resize changes.
gboolean scale_transform_meta(GstBaseTransform* trans, GstBuffer* outbuf, GstMeta* meta,
                              GstBuffer* inbuf) {
    const GstMetaInfo* info = meta->info;
    if (info->api == GST_VIDEO_META_API_TYPE || info->api == GST_VIDEO_CROP_META_API_TYPE)
        return FALSE;
    const gchar* const* tags = gst_meta_api_type_get_tags(info->api);
    bool size = false, other = false;
    for (const gchar* const* t = tags; t && *t; ++t) {
        const std::string tag = *t;
        if (tag == GST_META_TAG_VIDEO_SIZE_STR)
            size = true;
        else if (tag != GST_META_TAG_VIDEO_STR && tag != GST_META_TAG_VIDEO_COLORSPACE_STR &&
                 tag != GST_META_TAG_VIDEO_ORIENTATION_STR)
            other = true;
    }
    if (other) return FALSE;
    if (!size) return TRUE;
    GstVideoFilter* filter = GST_VIDEO_FILTER(trans);
    GstVideoMetaTransform scale = {&filter->in_info, &filter->out_info};
    if (info->transform_func)
        info->transform_func(outbuf, meta, inbuf, gst_video_meta_transform_scale_get_quark(),
                             &scale);
    return FALSE;
}

// Pointer positions from downstream are in the output's samples: scaled to
// the input's.
void to_input(double* x, double* y, void* data) {
    GstVideoFilter* filter = static_cast<GstVideoFilter*>(data);
    const GstVideoInfo *in = &filter->in_info, *out = &filter->out_info;
    if (GST_VIDEO_INFO_WIDTH(out) > 0 && GST_VIDEO_INFO_HEIGHT(out) > 0) {
        *x = *x * GST_VIDEO_INFO_WIDTH(in) / GST_VIDEO_INFO_WIDTH(out);
        *y = *y * GST_VIDEO_INFO_HEIGHT(in) / GST_VIDEO_INFO_HEIGHT(out);
    }
}

gboolean scale_src_event(GstBaseTransform* trans, GstEvent* event) {
    GstVideoFilter* filter = GST_VIDEO_FILTER(trans);
    if (filter->negotiated) event = map_navigation(event, to_input, filter);
    return GST_BASE_TRANSFORM_CLASS(gst_vframe_scale_parent_class)->src_event(trans, event);
}

void scale_before_transform(GstBaseTransform* trans, GstBuffer* buffer) {
    sync_controlled_values(trans, buffer);
}

// Frames ------------------------------------------------------------------

GstFlowReturn scale_transform_frame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    GstVframeScale* self = self_of(filter);
    GstElement* element = GST_ELEMENT(self);
    // A crop meta: the frame is mapped whole, its crop rectangle has the
    // negotiated size and is what is resized.
    const GstVideoCropMeta* crop_meta = gst_buffer_get_video_crop_meta(in->buffer);
    vframe_rect crop{};
    if (crop_meta) {
        crop = {static_cast<int>(crop_meta->x), static_cast<int>(crop_meta->y),
                static_cast<int>(crop_meta->width), static_cast<int>(crop_meta->height)};
        if (crop.width != GST_VIDEO_INFO_WIDTH(&filter->in_info) ||
            crop.height != GST_VIDEO_INFO_HEIGHT(&filter->in_info)) {
            GST_ELEMENT_ERROR(
                element, STREAM, FORMAT,
                ("vframescale: a crop meta of %dx%d on %dx%d caps", crop.width, crop.height,
                 GST_VIDEO_INFO_WIDTH(&filter->in_info), GST_VIDEO_INFO_HEIGHT(&filter->in_info)),
                ("crop at %d,%d of a %dx%d frame", crop.x, crop.y, GST_VIDEO_FRAME_WIDTH(in),
                 GST_VIDEO_FRAME_HEIGHT(in)));
            return GST_FLOW_ERROR;
        }
    } else if (!negotiated_size(element, "vframescale", in, &filter->in_info, "input")) {
        return GST_FLOW_ERROR;
    }
    if (!negotiated_size(element, "vframescale", out, &filter->out_info, "output"))
        return GST_FLOW_ERROR;
    GST_OBJECT_LOCK(self);
    const int method = self->method;
    const int grid = self->grid;
    const guint n_threads = self->n_threads;
    GST_OBJECT_UNLOCK(self);
    const int resize_filter = filter_of(
        method, GST_VIDEO_INFO_WIDTH(&filter->in_info), GST_VIDEO_INFO_HEIGHT(&filter->in_info),
        GST_VIDEO_INFO_WIDTH(&filter->out_info), GST_VIDEO_INFO_HEIGHT(&filter->out_info));
    const unsigned flags =
        thread_flags(n_threads) | (grid == kGridCorner ? unsigned{VFRAME_GRID_CORNER} : 0u);
    const vframe_image src = image_of(in);
    vframe_image dst = image_of(out);
    GST_LOG_OBJECT(filter, "filter %d, strides %td/%td/%td to %td/%td/%td", resize_filter,
                   src.stride[0], src.stride[1], src.stride[2], dst.stride[0], dst.stride[1],
                   dst.stride[2]);
    const int result = vframe_scale(&src, crop_meta ? &crop : nullptr, &dst, resize_filter, flags);
    return call_succeeded(element, "vframescale", result, src, dst) ? GST_FLOW_OK : GST_FLOW_ERROR;
}

// GObject -----------------------------------------------------------------

void scale_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    GstVframeScale* self = self_of(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
        case PROP_METHOD: {
            const int method = g_value_get_enum(value);
            self->method = method == kNearestAlias ? kNearestNeighbour : method;
            break;
        }
        case PROP_GRID: self->grid = g_value_get_enum(value); break;
        case PROP_N_THREADS:
        case PROP_THREADS: self->n_threads = g_value_get_uint(value); break;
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
        case PROP_N_THREADS: g_value_set_uint(value, self->n_threads); break;
        case PROP_THREADS: g_value_set_uint(value, threads_alias_value(self->n_threads)); break;
        default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
    }
    GST_OBJECT_UNLOCK(self);
}

void gst_vframe_scale_class_init(GstVframeScaleClass* klass) {
    GObjectClass* gobject = G_OBJECT_CLASS(klass);
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    GstBaseTransformClass* trans = GST_BASE_TRANSFORM_CLASS(klass);
    GstVideoFilterClass* video = GST_VIDEO_FILTER_CLASS(klass);

    gobject->set_property = scale_set_property;
    gobject->get_property = scale_get_property;

    const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(
        gobject, PROP_METHOD,
        g_param_spec_enum(
            "method", "method",
            "Interpolation: videoscale's nearest-neighbour (0) and bilinear (1), "
            "vframe's area, auto (area when the frame shrinks in both directions, "
            "else bilinear) and cubic; nearest is the earlier name of "
            "nearest-neighbour. A change applies from the next frame",
            method_get_type(), kDefaultMethod,
            static_cast<GParamFlags>(flags | GST_PARAM_CONTROLLABLE | GST_PARAM_MUTABLE_PLAYING)));
    g_object_class_install_property(
        gobject, PROP_GRID,
        g_param_spec_enum("grid", "Grid",
                          "Where destination samples fall on the source, in every plane: centre "
                          "(pixel centres aligned, as videoscale) or corner (first samples "
                          "aligned)",
                          grid_get_type(), kDefaultGrid, flags));
    install_thread_properties(gobject, PROP_N_THREADS, PROP_THREADS,
                              "each frame is resized in bands", static_cast<GParamFlags>(0));

    add_pad_templates(element, kMaxDimension);

    gst_element_class_set_static_metadata(element, "vframe video scaler",
                                          "Filter/Converter/Video/Scaler", "Resizes video",
                                          "vframe developers");

    trans->transform_caps = scale_transform_caps;
    trans->fixate_caps = scale_fixate_caps;
    trans->propose_allocation = scale_propose_allocation;
    trans->transform_meta = scale_transform_meta;
    trans->src_event = scale_src_event;
    trans->before_transform = scale_before_transform;
    trans->passthrough_on_same_caps = TRUE;
    video->set_info = scale_set_info;
    video->transform_frame = scale_transform_frame;

    gst_type_mark_as_plugin_api(method_get_type(), static_cast<GstPluginAPIFlags>(0));
    gst_type_mark_as_plugin_api(grid_get_type(), static_cast<GstPluginAPIFlags>(0));
}

void gst_vframe_scale_init(GstVframeScale* self) {
    self->method = kDefaultMethod;
    self->grid = kDefaultGrid;
    self->n_threads = kDefaultThreads;
}

}  // namespace

gboolean register_vframescale(GstPlugin* plugin) {
    return gst_element_register(plugin, "vframescale", GST_RANK_NONE, gst_vframe_scale_get_type());
}

}  // namespace vframe_gst
