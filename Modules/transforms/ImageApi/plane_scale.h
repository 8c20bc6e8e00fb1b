// One plane of vframe_scale: the rows of a destination band resized from a
// whole source plane (a crop's rectangle), in the centre or the corner grid,
// through the imaging library's resize about a centre. Any cut of the
// destination into bands gives the bytes of the whole plane: every
// destination row depends on its index alone.
#ifndef VFRAME_IMAGEAPI_PLANE_SCALE_H
#define VFRAME_IMAGEAPI_PLANE_SCALE_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vframe_internal {

// A plane's rows: row r starts at data + r * stride and holds width bytes.
struct ConstPlane {
    const std::uint8_t* data;
    std::ptrdiff_t stride;
    int width, height;
};
struct MutPlane {
    std::uint8_t* data;
    std::ptrdiff_t stride;
    int width, height;
};

enum class ScaleFilter { kNearest, kBilinear, kCubic, kArea };  // AUTO already settled
enum class ScaleGrid { kCentre, kCorner };

// Scratch memory a band needs beyond the planes (the edge strips of a growing
// axis, whose positions fall before the first sample). Made before any plane
// is written, so that a call that cannot have it writes nothing.
struct ScaleScratch {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};
// Bytes of scratch that scale_plane_rows needs for this geometry (0: none),
// the same for every band of the plane.
std::size_t scale_scratch_bytes(const ConstPlane& src, const MutPlane& dst, ScaleFilter filter,
                                ScaleGrid grid);

// Writes destination rows row0 .. row1 - 1 (0 <= row0 < row1 <= dst.height),
// every column, reading only src's rows and columns. scratch holds at least
// scale_scratch_bytes(...) bytes (nullptr when that is 0); bands that run at
// the same time need their own. Strides up to INT_MAX (the imaging library's
// steps are int): a larger one gives ztStsStepErr before anything is
// written. Returns 0, or the imaging library's negative status (nothing more
// is then written).
int scale_plane_rows(const ConstPlane& src, const MutPlane& dst, ScaleFilter filter, ScaleGrid grid,
                     int row0, int row1, std::uint8_t* scratch);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_PLANE_SCALE_H
