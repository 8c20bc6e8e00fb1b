// vframescale's caps arithmetic, pure functions over caps and sizes: what
// either pad may take given the other's caps, and the fixation of the output
// size and pixel aspect ratio from the input's display aspect.
#ifndef VFRAME_GST_SCALE_CAPS_H
#define VFRAME_GST_SCALE_CAPS_H

#include <gst/gst.h>

#include "vframe_host.h"

namespace vframe_gst {

// Frame sizes vframescale resizes on either side: those of the library's
// vframe_scale (the vframe tool's too), which are also the pad templates'.
constexpr int kMinDimension = 1;
constexpr int kMaxDimension = vframe_host::kMaxDimension;

// Whether both sides of a width x height frame are within those limits.
bool scalable_size(int width, int height);

// Either side: the other side's caps with the size and pixel aspect ratio
// left open (a ratio only where the caps have one); the format and every
// other field stay. Intersected with filter, when given, filter first.
GstCaps* scaled_transform_caps(GstCaps* caps, GstCaps* filter);

// Fixates width, height and pixel aspect ratio of `to` from the input `from`:
// - width and height fixed: the pixel aspect ratio that keeps the input's
//   display aspect (as near as the caps allow);
// - one of them fixed: the other kept from the input where the pixel aspect
//   ratio is open, else computed from the display aspect;
// - neither fixed: the input's sizes with the pixel aspect ratio adjusted
//   where that is open, else the input's height (or width) kept and the other
//   computed from the display aspect.
void fixate_scaled_size(const GstStructure* from, GstStructure* to);

// The resize does not convert colours. Caps without colorimetry or chroma
// siting mean a default that depends on the frame size (BT.601 for standard
// definition, BT.709 above it): where the output's default would differ from
// the input's, the input's is written into the output caps (fixed caps both).
void keep_colours(GstCaps* in_caps, GstCaps* out_caps);

// The element's fixate_caps: fixates othercaps (taken, writable, of one
// structure) for input caps `caps`. From the sink side the size and pixel
// aspect ratio by fixate_scaled_size, no ratio where the caps had none and it
// comes to 1/1, and the input's colours kept; from the source side by the
// usual rule.
GstCaps* fixate_scaled_caps(GstPadDirection direction, GstCaps* caps, GstCaps* othercaps);

}  // namespace vframe_gst

#endif  // VFRAME_GST_SCALE_CAPS_H
