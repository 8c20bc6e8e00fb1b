// Helpers the vframe tool and the GStreamer plugin share around the library's
// calls, so that both take the same frames and write the same bytes.
#ifndef VFRAME_HOST_H
#define VFRAME_HOST_H

#include "vframe_image.h"

namespace vframe_host {

// The largest width and height the tool and the plugin take.
constexpr int kMaxDimension = 16384;

// The interpolation choice "auto", settled by auto_interpolation once the
// source and destination sizes are known.
constexpr int kInterpolationAuto = -1;

// auto: VFRAME_FILTER_AREA where the destination is smaller than the source
// in both directions, else VFRAME_FILTER_BILINEAR (the library's own
// VFRAME_FILTER_AUTO rule, settled here so that the tool and the plugin can
// name the filter a run uses).
int auto_interpolation(int source_width, int source_height, int destination_width,
                       int destination_height);

}  // namespace vframe_host

#endif  // VFRAME_HOST_H
