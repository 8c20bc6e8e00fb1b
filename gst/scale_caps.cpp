#include "scale_caps.h"

#include <gst/video/video.h>

namespace vframe_gst {

namespace {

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

}  // namespace

GstCaps* scaled_transform_caps(GstCaps* caps, GstCaps* filter) {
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

void fixate_scaled_size(const GstStructure* from, GstStructure* to) {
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

GstCaps* fixate_scaled_caps(GstPadDirection direction, GstCaps* caps, GstCaps* othercaps) {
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
        fixate_scaled_size(gst_caps_get_structure(caps, 0), to);
        int n = 0, d = 0;
        if (!had_par && gst_structure_get_fraction(to, "pixel-aspect-ratio", &n, &d) && n == d)
            gst_structure_remove_field(to, "pixel-aspect-ratio");
        othercaps = gst_caps_fixate(othercaps);
        keep_colours(caps, othercaps);
    }
    return gst_caps_fixate(othercaps);
}

bool scalable_size(int width, int height) {
    return width >= kMinDimension && height >= kMinDimension && width <= kMaxDimension &&
           height <= kMaxDimension;
}

}  // namespace vframe_gst
