// The chroma of vframe_convert between the 4:2:0 layouts: two planes (I420
// and YV12 alike: plane[1] is U, plane[2] V), or one plane of U,V pairs
// (NV12) or V,U pairs (NV21). Rows are copied where the layouts agree, split,
// merged or byte-swapped where they differ. Not installed, not exported.
#ifndef VFRAME_IMAGEAPI_PAIR_CONVERT_H
#define VFRAME_IMAGEAPI_PAIR_CONVERT_H

#include <cstddef>
#include <cstdint>

#include "pair_rows.h"

namespace vframe_internal {

enum class ChromaLayout { kPlanar, kPairsUV, kPairsVU };

// A frame's chroma: for kPlanar, u and v are the two planes; for pairs, u is
// the interleaved plane (u_stride its stride) and v is not read.
struct ChromaPlanes {
    ChromaLayout layout;
    std::uint8_t* u;
    std::ptrdiff_t u_stride;
    std::uint8_t* v;
    std::ptrdiff_t v_stride;
};

// Rows r0 .. r1 - 1 of chroma cw samples (pairs) wide converted from src's
// layout into dst's. No overlap.
void convert_chroma_rows(const PairRows& k, const ChromaPlanes& src, const ChromaPlanes& dst,
                         int cw, int r0, int r1);

// Rows r0 .. r1 - 1 of w bytes copied (the luma of every conversion).
void copy_plane_rows(const std::uint8_t* src, std::ptrdiff_t src_stride, std::uint8_t* dst,
                     std::ptrdiff_t dst_stride, int w, int r0, int r1);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_PAIR_CONVERT_H
