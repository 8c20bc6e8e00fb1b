/*
 * Derives the caps of one pad from the other's by working on copies, so the caller's caps stay as
 * they were. turned_caps runs exchange_axes over the copied structures for a quarter turn, then
 * applies the filter. Values move between structures and temporaries by ownership transfer, which
 * is why the temporaries are not unset.
 */
#include "flip_caps.h"

namespace vframe_gst {

namespace {

// 1 / v for a pixel aspect ratio: fractions, fraction ranges and lists of them.
void invert_aspect(const GValue* v, GValue* out) {
    // The output must arrive zeroed (G_VALUE_INIT); it takes the input's type, so a list stays a
    // list.
    g_value_init(out, G_VALUE_TYPE(v));
    if (GST_VALUE_HOLDS_FRACTION(v)) {
        const int n = gst_value_get_fraction_numerator(v);
        const int d = gst_value_get_fraction_denominator(v);
        // 4/3 becomes 3/4. A numerator of 0 would become an invalid denominator, so such a value
        // is copied unchanged.
        if (n > 0)
            gst_value_set_fraction(out, d, n);
        else
            g_value_copy(v, out);
    } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
        const GValue* lo = gst_value_get_fraction_range_min(v);
        const GValue* hi = gst_value_get_fraction_range_max(v);
        auto inverse = [](const GValue* f, int& n, int& d) {
            n = gst_value_get_fraction_denominator(f);
            d = gst_value_get_fraction_numerator(f);
            if (d == 0) n = G_MAXINT, d = 1;  // 1 / 0 is open-ended
        };
        // Inverting reverses the order, so the old maximum supplies the new minimum: [1/2, 4/3]
        // becomes [3/4, 2/1]. A lower bound of 0/1 turns into an upper bound of G_MAXINT/1.
        int hn, hd, ln, ld;
        inverse(hi, hn, hd);
        inverse(lo, ln, ld);
        gst_value_set_fraction_range_full(out, hn, hd, ln, ld);
    } else if (GST_VALUE_HOLDS_LIST(v)) {
        for (guint i = 0, n = gst_value_list_get_size(v); i < n; ++i) {
            GValue item = G_VALUE_INIT;
            invert_aspect(gst_value_list_get_value(v, i), &item);
            gst_value_list_append_and_take_value(out, &item);
        }
    } else {
        g_value_copy(v, out);
    }
}

void copy_value(const GValue* from, GValue* to) {
    g_value_init(to, G_VALUE_TYPE(from));
    g_value_copy(from, to);
}

}  // namespace

void exchange_axes(GstStructure* s) {
    const GValue* w = gst_structure_get_value(s, "width");
    const GValue* h = gst_structure_get_value(s, "height");
    // Both values are copied before either field is written, because replacing a field invalidates
    // the pointer into the structure. Afterwards w serves just as a flag for whether width was
    // present.
    GValue width = G_VALUE_INIT, height = G_VALUE_INIT;
    if (w) copy_value(w, &width);
    if (h) copy_value(h, &height);
    if (h)
        gst_structure_take_value(s, "width", &height);
    else
        gst_structure_remove_field(s, "width");
    if (w)
        gst_structure_take_value(s, "height", &width);
    else
        gst_structure_remove_field(s, "height");
    if (const GValue* par = gst_structure_get_value(s, "pixel-aspect-ratio")) {
        GValue inverted = G_VALUE_INIT;
        invert_aspect(par, &inverted);
        gst_structure_take_value(s, "pixel-aspect-ratio", &inverted);
    }
}

GstCaps* turned_caps(bool exchange, GstCaps* caps, GstCaps* filter) {
    GstCaps* out = gst_caps_copy(caps);
    if (exchange)
        for (guint i = 0, n = gst_caps_get_size(out); i < n; ++i)
            exchange_axes(gst_caps_get_structure(out, i));
    if (filter) {
        // Intersecting takes no ownership, so the unfiltered copy is released here; the caller
        // owns whichever caps are returned.
        GstCaps* both = gst_caps_intersect_full(filter, out, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(out);
        out = both;
    }
    return out;
}

}  // namespace vframe_gst
