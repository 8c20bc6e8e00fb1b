// The interleaved chroma plane of vframe_scale: the two channels of the pairs
// are scaled as two chroma planes of their own. The source's channels come
// split into planes a and b (split_pair_rows); each destination band is
// scaled a few rows at a time into scratch rows, one channel after the other
// (scale_plane_rows), and merged into the destination's pairs. The bytes are
// those of scaling each channel as an I420 chroma plane and interleaving,
// whatever the cut into bands. Not installed, not exported.
#ifndef VFRAME_IMAGEAPI_PAIR_SCALE_H
#define VFRAME_IMAGEAPI_PAIR_SCALE_H

#include <cstddef>
#include <cstdint>

#include "pair_rows.h"
#include "plane_scale.h"

namespace vframe_internal {

// Bytes of scratch one running band of scale_pair_rows needs for a channel
// plane a scaled into dst (dst.width in pairs): the channels' scratch rows and
// scale_scratch_bytes of one channel.
std::size_t pair_scale_scratch_bytes(const ConstPlane& a, const MutPlane& dst, ScaleFilter filter,
                                     ScaleGrid grid);

// Writes destination rows row0 .. row1 - 1 of dst (0 <= row0 < row1 <=
// dst.height), every pair: first bytes from a, second bytes from b (planes
// of the same size). scratch holds pair_scale_scratch_bytes(...) bytes.
// Returns 0, or scale_plane_rows's negative status (the rows of the scratch
// band that failed are not written, earlier ones are).
int scale_pair_rows(const PairRows& k, const ConstPlane& a, const ConstPlane& b,
                    const MutPlane& dst, ScaleFilter filter, ScaleGrid grid, int row0, int row1,
                    std::uint8_t* scratch);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_PAIR_SCALE_H
