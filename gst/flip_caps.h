// vframeflip's caps arithmetic, pure functions over caps: the caps of the
// frames a turn makes, width and height exchanged and the pixel aspect ratio
// inverted for a quarter turn.
#ifndef VFRAME_GST_FLIP_CAPS_H
#define VFRAME_GST_FLIP_CAPS_H

#include <gst/gst.h>

namespace vframe_gst {

// Exchanges width and height, each kept in its place in the structure (a
// missing one is missing on the other side), and inverts the pixel aspect
// ratio: fractions, fraction ranges and lists of them.
void exchange_axes(GstStructure* s);

// The caps on the other pad: a copy of caps, with exchange_axes applied to
// every structure where `exchange` (a quarter turn); intersected with filter,
// when given, filter first.
GstCaps* turned_caps(bool exchange, GstCaps* caps, GstCaps* filter);

}  // namespace vframe_gst

#endif  // VFRAME_GST_FLIP_CAPS_H
