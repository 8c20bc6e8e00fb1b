// Helpers the vframe tool and the GStreamer plugin share around the library's
// calls, so that both take the same frames and write the same bytes.
#ifndef VFRAME_HOST_H
#define VFRAME_HOST_H

#include <cstddef>
#include <cstdint>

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

// For an odd width or height of a 4:2:0 frame, copies the chroma column or row
// before the last into the last one, in both chroma planes (chroma_pitch bytes
// apart). The library's resize halves chroma geometry with truncation and
// leaves that column and row of the rounded-up planes alone.
void complete_chroma_edges(std::uint8_t* u, std::uint8_t* v, int width, int height,
                           std::ptrdiff_t chroma_pitch);

}  // namespace vframe_host

#endif  // VFRAME_HOST_H
