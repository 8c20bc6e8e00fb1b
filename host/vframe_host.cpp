/*
 * Chooses the area filter only when both sides strictly shrink: 640x480 to 320x480 stays bilinear,
 * its height being unchanged.
 */
#include "vframe_host.h"

namespace vframe_host {

int auto_interpolation(int source_width, int source_height, int destination_width,
                       int destination_height) {
    return destination_width < source_width && destination_height < source_height
               ? VFRAME_FILTER_AREA
               : VFRAME_FILTER_BILINEAR;
}

}  // namespace vframe_host
