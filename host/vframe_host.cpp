#include "vframe_host.h"

#include <cstring>
#include <initializer_list>

namespace vframe_host {

int auto_interpolation(int source_width, int source_height, int destination_width,
                       int destination_height) {
    return destination_width < source_width && destination_height < source_height
               ? VFRAME_FILTER_AREA
               : VFRAME_FILTER_BILINEAR;
}

void complete_chroma_edges(std::uint8_t* u, std::uint8_t* v, int width, int height,
                           std::ptrdiff_t chroma_pitch) {
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const bool odd_w = width % 2 != 0 && cw >= 2;
    const bool odd_h = height % 2 != 0 && ch >= 2;
    for (std::uint8_t* plane : {u, v}) {
        if (odd_w)
            for (int y = 0; y < ch; ++y) {
                std::uint8_t* row = plane + y * chroma_pitch;
                row[cw - 1] = row[cw - 2];
            }
        if (odd_h)
            std::memcpy(plane + (ch - 1) * chroma_pitch, plane + (ch - 2) * chroma_pitch,
                        static_cast<std::size_t>(cw));
    }
}

}  // namespace vframe_host
