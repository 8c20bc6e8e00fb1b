// vframescale: resizes I420 and YV12 frames with the library's Resize_dispatch.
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
// Strides: Resize_dispatch takes one Y pitch per frame and derives the chroma
// pitch (pitch + 1) / 2 from it. A frame whose strides follow that rule is
// handed to the library as it is (GStreamer's default layout does wherever
// the width rounded up to 4 is a multiple of 8: 1920, 1366, 1280, 720, ...);
// any other frame is copied into, or out of, a packed scratch frame kept by
// the element.
#include <gst/video/gstvideofilter.h>
#include <gst/video/video.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "DataProcess_Resize.h"
#include "elements.h"
#include "frame_bridge.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "vframe_host.h"

#define GST_CAT_DEFAULT vframe_debug

namespace vframe_gst {

namespace {

// Frame sizes the element takes on either side: the library's resize writes
// nothing into a destination narrower or lower than 2 and cannot read the
// chroma of a source 1 wide or high; the largest is the vframe tool's too.
constexpr int kMinDimension = 2;
constexpr int kMaxDimension = vframe_host::kMaxDimension;

// The method property: the library's interpolation values, and auto.
constexpr int kMethodAuto = vframe_host::kInterpolationAuto;
constexpr int kDefaultMethod = kMethodAuto;
constexpr guint kDefaultThreads = 1;
constexpr guint kMaxThreads = 64;

GType method_get_type() {
    static gsize type = 0;
    static const GEnumValue values[] = {
        {INTERPOLATION_NEAREST, "Nearest neighbour", "nearest"},
        {INTERPOLATION_BILINEAR, "Bilinear", "bilinear"},
        {INTERPOLATION_CONVOLVE, "Cubic", "cubic"},
        {INTERPOLATION_SUPER, "Area (the mean of the source area each pixel covers)", "area"},
        {kMethodAuto, "Area when the frame shrinks in both directions, else bilinear", "auto"},
        {0, nullptr, nullptr}};
    if (g_once_init_enter(&type)) {
        const GType t = g_enum_register_static("GstVframeScaleMethod", values);
        g_once_init_leave(&type, t);
    }
    return static_cast<GType>(type);
}

// Per-element state beyond the GObject fields: the geometry settled in
// set_info and the scratch frames, used by the streaming thread only.
struct State {
    ScratchFrame in_scratch;
    ScratchFrame out_scratch;
    IMG_PARAM source{};
    IMG_PARAM destination{};
    int thread_count_set = 0;  // the count this element last gave SetThreadCount
};

struct GstVframeScale {
    GstVideoFilter parent;
    // Properties, guarded by the object lock.
    int method;
    guint threads;
    State* state;
};

struct GstVframeScaleClass {
    GstVideoFilterClass parent_class;
};

enum { PROP_0, PROP_METHOD, PROP_THREADS };

G_DEFINE_TYPE(GstVframeScale, gst_vframe_scale, GST_TYPE_VIDEO_FILTER)

GstVframeScale* self_of(gpointer p) { return reinterpret_cast<GstVframeScale*>(p); }

// Caps --------------------------------------------------------------------

GstCaps* scale_transform_caps(GstBaseTransform*, GstPadDirection, GstCaps* caps, GstCaps* filter) {
    // Either side: the other side's caps with the size and pixel aspect
    // ratio left open; the format and every other field stay.
    GstCaps* out = gst_caps_new_empty();
    const guint n = gst_caps_get_size(caps);
    for (guint i = 0; i < n; ++i) {
        GstStructure* s = gst_structure_copy(gst_caps_get_structure(caps, i));
        GstCapsFeatures* f = gst_caps_features_copy(gst_caps_get_features(caps, i));
        gst_structure_set(s, "width", GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE,
                          1, G_MAXINT, nullptr);
        // Caps without a pixel aspect ratio mean 1/1 and stay without one
        // on the other side where that ratio is kept.
        if (gst_structure_has_field(s, "pixel-aspect-ratio"))
            gst_structure_set(s, "pixel-aspect-ratio", GST_TYPE_FRACTION_RANGE, 1, G_MAXINT,
                              G_MAXINT, 1, nullptr);
        out = gst_caps_merge_structure_full(out, s, f);
    }
    if (filter) {
        GstCaps* both = gst_caps_intersect_full(filter, out, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(out);
        out = both;
    }
    return out;
}

// Fixes field to the value nearest `target`; returns the value it then has.
int fix_int(GstStructure* s, const char* field, int target) {
    if (!gst_structure_has_field(s, field))
        gst_structure_set(s, field, G_TYPE_INT, target, nullptr);
    gst_structure_fixate_field_nearest_int(s, field, target);
    int v = 0;
    gst_structure_get_int(s, field, &v);
    return v;
}

void fix_fraction(GstStructure* s, const char* field, int n, int d, int* out_n, int* out_d) {
    if (!gst_structure_has_field(s, field))
        gst_structure_set(s, field, GST_TYPE_FRACTION, n, d, nullptr);
    gst_structure_fixate_field_nearest_fraction(s, field, n, d);
    gst_structure_get_fraction(s, field, out_n, out_d);
}

bool is_fixed(const GstStructure* s, const char* field) {
    const GValue* v = gst_structure_get_value(s, field);
    return v && gst_value_is_fixed(v);
}

// a * b_n / b_d, rounded, for the display aspect sums below.
int scale_round(int a, int b_n, int b_d) {
    return static_cast<int>(gst_util_uint64_scale_int_round(static_cast<guint64>(a), b_n, b_d));
}

// Fixates width, height and pixel aspect ratio of `to` from the input `from`:
// - width and height fixed: the pixel aspect ratio that keeps the input's
//   display aspect (as near as the caps allow);
// - one of them fixed: the other kept from the input where the pixel aspect
//   ratio is open, else computed from the display aspect;
// - neither fixed: the input's sizes with the pixel aspect ratio adjusted
//   where that is open, else the input's height (or width) kept and the other
//   computed from the display aspect.
void fixate_size(const GstStructure* from, GstStructure* to) {
    int w0 = 0, h0 = 0, pn0 = 1, pd0 = 1;
    gst_structure_get_int(from, "width", &w0);
    gst_structure_get_int(from, "height", &h0);
    if (!gst_structure_get_fraction(from, "pixel-aspect-ratio", &pn0, &pd0)) pn0 = pd0 = 1;
    if (w0 <= 0 || h0 <= 0 || pn0 <= 0 || pd0 <= 0) return;
    // Display aspect dn/dd = w0 * pn0 / (h0 * pd0).
    int dn = 0, dd = 0;
    if (!gst_util_fraction_multiply(w0, h0, pn0, pd0, &dn, &dd)) return;

    const bool w_fixed = is_fixed(to, "width"), h_fixed = is_fixed(to, "height");
    const bool par_fixed = is_fixed(to, "pixel-aspect-ratio");
    int pn = 1, pd = 1;

    if (w_fixed && h_fixed) {
        int w = 0, h = 0;
        gst_structure_get_int(to, "width", &w);
        gst_structure_get_int(to, "height", &h);
        // pixel aspect = display aspect * h / w
        int tn = 0, td = 0;
        if (gst_util_fraction_multiply(dn, dd, h, w, &tn, &td))
            fix_fraction(to, "pixel-aspect-ratio", tn, td, &pn, &pd);
        else
            fix_fraction(to, "pixel-aspect-ratio", 1, 1, &pn, &pd);
        return;
    }

    if (w_fixed || h_fixed) {
        const char* fixed = w_fixed ? "width" : "height";
        const char* open = w_fixed ? "height" : "width";
        int fixed_size = 0;
        gst_structure_get_int(to, fixed, &fixed_size);
        const int kept = w_fixed ? h0 : w0;
        if (!par_fixed) {
            // Keep the other side and let the pixel aspect ratio absorb the
            // change, if the caps let it take the exact value.
            GstStructure* trial = gst_structure_copy(to);
            const int other = fix_int(trial, open, kept);
            const int w = w_fixed ? fixed_size : other, h = w_fixed ? other : fixed_size;
            int tn = 0, td = 0;
            if (gst_util_fraction_multiply(dn, dd, h, w, &tn, &td)) {
                fix_fraction(trial, "pixel-aspect-ratio", tn, td, &pn, &pd);
                if (gst_util_fraction_compare(pn, pd, tn, td) == 0) {
                    gst_structure_set(to, open, G_TYPE_INT, other, "pixel-aspect-ratio",
                                      GST_TYPE_FRACTION, pn, pd, nullptr);
                    gst_structure_free(trial);
                    return;
                }
            }
            gst_structure_free(trial);
            // The nearest ratio the caps allow, and the size from it.
            if (!gst_util_fraction_multiply(dn, dd, h, w, &tn, &td)) tn = td = 1;
            fix_fraction(to, "pixel-aspect-ratio", tn, td, &pn, &pd);
        } else {
            gst_structure_get_fraction(to, "pixel-aspect-ratio", &pn, &pd);
        }
        // width = height * dn / dd / (pn / pd); height = width * dd / dn * pn / pd
        int rn = 0, rd = 0;
        if (w_fixed ? gst_util_fraction_multiply(dd, dn, pn, pd, &rn, &rd)
                    : gst_util_fraction_multiply(dn, dd, pd, pn, &rn, &rd))
            fix_int(to, open, scale_round(fixed_size, rn, rd));
        else
            fix_int(to, open, kept);
        return;
    }

    // Neither size fixed. With the pixel aspect ratio open: the sizes
    // nearest the input's, and the ratio that keeps the display aspect if
    // the caps allow it exactly.
    if (!par_fixed) {
        GstStructure* trial = gst_structure_copy(to);
        const int w = fix_int(trial, "width", w0), h = fix_int(trial, "height", h0);
        int tn = 0, td = 0;
        if (!gst_util_fraction_multiply(dn, dd, h, w, &tn, &td)) tn = td = 1;
        fix_fraction(trial, "pixel-aspect-ratio", tn, td, &pn, &pd);
        gst_structure_free(trial);
        gst_structure_set(to, "pixel-aspect-ratio", GST_TYPE_FRACTION, pn, pd, nullptr);
        if (gst_util_fraction_compare(pn, pd, tn, td) == 0) {
            gst_structure_set(to, "width", G_TYPE_INT, w, "height", G_TYPE_INT, h, nullptr);
            return;
        }
    } else {
        gst_structure_get_fraction(to, "pixel-aspect-ratio", &pn, &pd);
    }
    // A fixed pixel aspect ratio: the input's height and the width that
    // keeps the display aspect, else the input's width and the height.
    int rn = 0, rd = 0;  // width / height = display aspect / pixel aspect
    if (!gst_util_fraction_multiply(dn, dd, pd, pn, &rn, &rd)) rn = rd = 1;
    GstStructure* keep_h = gst_structure_copy(to);
    const int h1 = fix_int(keep_h, "height", h0);
    const int want_w = scale_round(h1, rn, rd);
    const int w1 = fix_int(keep_h, "width", want_w);
    if (w1 == want_w) {
        gst_structure_set(to, "width", G_TYPE_INT, w1, "height", G_TYPE_INT, h1, nullptr);
        gst_structure_free(keep_h);
        return;
    }
    gst_structure_free(keep_h);
    GstStructure* keep_w = gst_structure_copy(to);
    const int w2 = fix_int(keep_w, "width", w0);
    const int want_h = scale_round(w2, rd, rn);
    const int h2 = fix_int(keep_w, "height", want_h);
    gst_structure_free(keep_w);
    if (h2 == want_h) {
        gst_structure_set(to, "width", G_TYPE_INT, w2, "height", G_TYPE_INT, h2, nullptr);
        return;
    }
    // Neither fits: the aspect cannot be kept. With the ratio given by the
    // caps, the height kept; with the ratio chosen here, the sizes nearest
    // the input's.
    if (par_fixed)
        gst_structure_set(to, "width", G_TYPE_INT, w1, "height", G_TYPE_INT, h1, nullptr);
    else
        gst_structure_set(to, "width", G_TYPE_INT, fix_int(to, "width", w0), "height", G_TYPE_INT,
                          fix_int(to, "height", h0), nullptr);
}

// The resize does not convert colours. Caps without colorimetry or chroma
// siting mean a default that depends on the frame size (BT.601 for standard
// definition, BT.709 above it): where the output's default would differ from
// the input's, the input's is written into the output caps.
void keep_colours(GstCaps* in_caps, GstCaps* out_caps) {
    GstVideoInfo in, out;
    if (!gst_video_info_from_caps(&in, in_caps) || !gst_video_info_from_caps(&out, out_caps))
        return;
    GstStructure* s = gst_caps_get_structure(out_caps, 0);
    if (!gst_structure_has_field(s, "colorimetry") &&
        !gst_video_colorimetry_is_equal(&in.colorimetry, &out.colorimetry)) {
        gchar* c = gst_video_colorimetry_to_string(&in.colorimetry);
        if (c) gst_structure_set(s, "colorimetry", G_TYPE_STRING, c, nullptr);
        g_free(c);
    }
    if (!gst_structure_has_field(s, "chroma-site") && in.chroma_site != out.chroma_site) {
        gchar* c = gst_video_chroma_site_to_string(in.chroma_site);
        if (c) gst_structure_set(s, "chroma-site", G_TYPE_STRING, c, nullptr);
        g_free(c);
    }
}

GstCaps* scale_fixate_caps(GstBaseTransform* trans, GstPadDirection direction, GstCaps* caps,
                           GstCaps* othercaps) {
    othercaps = gst_caps_truncate(othercaps);
    othercaps = gst_caps_make_writable(othercaps);
    GST_DEBUG_OBJECT(trans, "fixating %" GST_PTR_FORMAT " from %" GST_PTR_FORMAT, othercaps, caps);
    // Sizes are fixated from the sink side; the source side is fixated by
    // the usual rule when asked (upstream negotiation from downstream).
    if (direction == GST_PAD_SINK && !gst_caps_is_empty(othercaps)) {
        GstStructure* to = gst_caps_get_structure(othercaps, 0);
        // No ratio on the other side is one that may be chosen; it is left
        // out again where it comes to 1/1.
        const bool had_par = gst_structure_has_field(to, "pixel-aspect-ratio");
        if (!had_par)
            gst_structure_set(to, "pixel-aspect-ratio", GST_TYPE_FRACTION_RANGE, 1, G_MAXINT,
                              G_MAXINT, 1, nullptr);
        fixate_size(gst_caps_get_structure(caps, 0), to);
        int n = 0, d = 0;
        if (!had_par && gst_structure_get_fraction(to, "pixel-aspect-ratio", &n, &d) && n == d)
            gst_structure_remove_field(to, "pixel-aspect-ratio");
        othercaps = gst_caps_fixate(othercaps);
        keep_colours(caps, othercaps);
    }
    othercaps = gst_caps_fixate(othercaps);
    GST_DEBUG_OBJECT(trans, "fixated to %" GST_PTR_FORMAT, othercaps);
    return othercaps;
}

bool size_ok(const GstVideoInfo* info) {
    const int w = GST_VIDEO_INFO_WIDTH(info), h = GST_VIDEO_INFO_HEIGHT(info);
    return w >= kMinDimension && h >= kMinDimension && w <= kMaxDimension && h <= kMaxDimension;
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
    if (!size_ok(in) || !size_ok(out)) {
        GST_ELEMENT_ERROR(
            self, CORE, NEGOTIATION,
            ("vframescale cannot resize %dx%d to %dx%d: both sizes must be "
             "%dx%d to %dx%d",
             iw, ih, ow, oh, kMinDimension, kMinDimension, kMaxDimension, kMaxDimension),
            (nullptr));
        return FALSE;
    }

    State& st = *self->state;
    // The whole source frame onto the whole destination frame; the
    // descriptors carry geometry only, the planes and pitches are arguments.
    st.source = {nullptr, iw, ih, iw, 8, 0, 0, iw, ih};
    st.destination = {nullptr, ow, oh, ow, 8, 0, 0, ow, oh};
    GST_INFO_OBJECT(self, "%s %dx%d to %dx%d", GST_VIDEO_INFO_NAME(in), iw, ih, ow, oh);
    return TRUE;
}

// Frames ------------------------------------------------------------------

// A frame mapped at another size than the caps' is an error on the bus.
bool negotiated_size(GstVframeScale* self, const GstVideoFrame* frame, const GstVideoInfo* caps,
                     const char* side) {
    if (has_negotiated_size(frame, caps)) return true;
    GST_ELEMENT_ERROR(self, STREAM, FORMAT,
                      ("vframescale: a buffer whose video meta gives %dx%d on %dx%d caps",
                       GST_VIDEO_FRAME_WIDTH(frame), GST_VIDEO_FRAME_HEIGHT(frame),
                       GST_VIDEO_INFO_WIDTH(caps), GST_VIDEO_INFO_HEIGHT(caps)),
                      ("%s buffer", side));
    return false;
}

GstFlowReturn scale_transform_frame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out) {
    GstVframeScale* self = self_of(filter);
    if (!negotiated_size(self, in, &filter->in_info, "input") ||
        !negotiated_size(self, out, &filter->out_info, "output"))
        return GST_FLOW_ERROR;
    State& st = *self->state;
    GST_OBJECT_LOCK(self);
    const int method = self->method;
    const int threads = static_cast<int>(self->threads);
    GST_OBJECT_UNLOCK(self);
    const int interp = method != kMethodAuto ? method
                                             : vframe_host::auto_interpolation(
                                                   st.source.width, st.source.height,
                                                   st.destination.width, st.destination.height);
    // The pool is the process's: the count set last, by any element or host
    // code, is the one every parallel call runs with. Set only on a change,
    // since a new count restarts the pool's workers.
    if (threads > 1 && threads != st.thread_count_set) {
        SetThreadCount(threads);
        st.thread_count_set = threads;
    }
    const int flag = threads > 1 ? 1 : 0;
    try {
        const Planes src = source_planes(st.in_scratch, in, Layout::kPitched);
        const Planes dst = destination_planes(st.out_scratch, out, Layout::kPitched);
        GST_LOG_OBJECT(
            filter, "input %s, output %s",
            src.y == GST_VIDEO_FRAME_COMP_DATA(in, GST_VIDEO_COMP_Y) ? "direct" : "through scratch",
            dst.y == GST_VIDEO_FRAME_COMP_DATA(out, GST_VIDEO_COMP_Y) ? "direct"
                                                                      : "through scratch");
        Resize_dispatch(dst.y, dst.u, dst.v, src.y, src.u, src.v, dst.pitch, src.pitch, st.source,
                        st.destination, static_cast<IMAGE_INTERPOLATION>(interp), flag);
        vframe_host::complete_chroma_edges(dst.u, dst.v, dst.width, dst.height,
                                           (dst.pitch + 1) / 2);
        finish_output(dst, out);
    } catch (const std::bad_alloc&) {
        GST_ELEMENT_ERROR(filter, RESOURCE, NO_SPACE_LEFT,
                          ("vframescale: no memory for a scratch frame"), (nullptr));
        return GST_FLOW_ERROR;
    }
    return GST_FLOW_OK;
}

// GObject -----------------------------------------------------------------

void scale_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
    GstVframeScale* self = self_of(object);
    GST_OBJECT_LOCK(self);
    switch (id) {
        case PROP_METHOD: self->method = g_value_get_enum(value); break;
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

// The sink pad takes progressive video only. The output caps are the input's
// with another size, so progressive too; the source template leaves the field
// out so that they keep the input's fields as they are.
GstCaps* template_caps(GstPadDirection direction) {
    return gst_caps_from_string(direction == GST_PAD_SINK
                                    ? "video/x-raw, format = (string) { I420, YV12 }, "
                                      "width = (int) [ 1, max ], height = (int) [ 1, max ], "
                                      "framerate = (fraction) [ 0, max ], "
                                      "interlace-mode = (string) progressive"
                                    : "video/x-raw, format = (string) { I420, YV12 }, "
                                      "width = (int) [ 1, max ], height = (int) [ 1, max ], "
                                      "framerate = (fraction) [ 0, max ]");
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
        gobject, PROP_THREADS,
        g_param_spec_uint("threads", "Threads",
                          "Threads per frame: 1 resizes on the streaming thread; N cuts each "
                          "frame into bands run on the library's worker pool, which is shared "
                          "by the whole process (the count set last applies to every element)",
                          1, kMaxThreads, kDefaultThreads,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

    for (const GstPadDirection direction : {GST_PAD_SINK, GST_PAD_SRC}) {
        GstCaps* caps = template_caps(direction);
        gst_element_class_add_pad_template(
            element, gst_pad_template_new(direction == GST_PAD_SINK ? "sink" : "src", direction,
                                          GST_PAD_ALWAYS, caps));
        gst_caps_unref(caps);
    }

    gst_element_class_set_static_metadata(
        element, "vframe video scaler", "Filter/Converter/Video/Scaler",
        "Resizes progressive I420 and YV12 video to the size downstream asks for (equal caps "
        "pass through, whatever the size), keeping the display "
        "aspect where the size is left open, with the vframe library. Frames whose chroma "
        "stride is half the luma stride, rounded up, are read and written where they are; "
        "others are copied through a packed scratch frame.",
        "vframe");

    trans->transform_caps = scale_transform_caps;
    trans->fixate_caps = scale_fixate_caps;
    trans->passthrough_on_same_caps = TRUE;
    video->set_info = scale_set_info;
    video->transform_frame = scale_transform_frame;

    gst_type_mark_as_plugin_api(method_get_type(), static_cast<GstPluginAPIFlags>(0));
}

void gst_vframe_scale_init(GstVframeScale* self) {
    self->method = kDefaultMethod;
    self->threads = kDefaultThreads;
    self->state = new State();
}

}  // namespace

gboolean register_vframescale(GstPlugin* plugin) {
    return gst_element_register(plugin, "vframescale", GST_RANK_NONE, gst_vframe_scale_get_type());
}

}  // namespace vframe_gst
