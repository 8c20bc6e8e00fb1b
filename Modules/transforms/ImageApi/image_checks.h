// What the plane calls check before they write: each image's planes, the
// flags, and that no destination plane shares bytes with a source plane or
// with another destination plane. Not installed, not exported.
#ifndef VFRAME_IMAGEAPI_IMAGE_CHECKS_H
#define VFRAME_IMAGEAPI_IMAGE_CHECKS_H

#include <cstddef>
#include <cstdint>

#include "../vframe_image.h"

namespace vframe_internal {

constexpr int kMaxImageSide = 16384;
constexpr int kMaxImageThreads = 64;

// One plane as the calls walk it: row r at data + r * stride, width bytes.
struct ImagePlane {
    std::uint8_t* data;
    std::ptrdiff_t stride;
    int width, height;
};

// A frame's planes: Y, U and V (count 3), or Y and the plane of chroma pairs
// (count 2, NV12 and NV21), whose width is in bytes: twice its pairs.
struct ImagePlanes {
    ImagePlane plane[3];
    int count;
};

// True for the formats whose chroma is one plane of pairs.
inline bool interleaved_format(int format) {
    return format == VFRAME_NV12 || format == VFRAME_NV21;
}

// VFRAME_OK with *out filled, or the code of the first fault: a null image or
// plane, an unknown format, a stride below its plane's row (VFRAME_EINVAL); a
// size outside 1..16384, a plane whose span does not fit in the address space
// (VFRAME_ERANGE). plane[2] of NV12 and NV21 is not looked at.
int check_image(const vframe_image* image, ImagePlanes* out);

// The threads a flags value asks for: 1 without VFRAME_PARALLEL,
// GetThreadCount() for VFRAME_PARALLEL alone, n for VFRAME_THREADS(n); 0 for
// flags that are not accepted (a bit other than VFRAME_GRID_CORNER,
// VFRAME_PARALLEL and the count, a count above 64, a count without
// VFRAME_PARALLEL).
int threads_of_flags(unsigned flags);

// True when the two images hold the same planes with the same strides.
bool same_planes(const ImagePlanes& a, const ImagePlanes& b);

// VFRAME_EOVERLAP when a destination plane's bytes meet a source plane's (not
// checked when in_place: the destination is the source) or another
// destination plane's; else VFRAME_OK. A plane's bytes are taken as its span,
// from its first byte to the last byte of its last row.
int check_overlap(const ImagePlanes& src, const ImagePlanes& dst, bool in_place);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_IMAGE_CHECKS_H
