#include "plane_scale.h"

namespace vframe_internal {

std::size_t scale_scratch_bytes(const ConstPlane&, const MutPlane&, ScaleFilter, ScaleGrid) { return 0; }

int scale_plane_rows(const ConstPlane&, const MutPlane&, ScaleFilter, ScaleGrid, int, int, std::uint8_t*) {
    return -1;
}

}  // namespace vframe_internal
