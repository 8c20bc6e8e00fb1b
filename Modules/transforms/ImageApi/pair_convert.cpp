// The chroma of vframe_convert: copies, splits, merges and swaps of rows.
#include "pair_convert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pair_planes.h"

namespace vframe_internal {

using std::ptrdiff_t;
using std::uint8_t;

// Both pointers are row 0 of their planes and r0 is applied to each, so bands pass the same
// pointers. Only w bytes a row are written, leaving the stride padding alone.
void copy_plane_rows(const uint8_t* src, ptrdiff_t src_stride, uint8_t* dst, ptrdiff_t dst_stride,
                     int w, int r0, int r1) {
    for (int r = r0; r < r1; ++r)
        std::memcpy(dst + static_cast<ptrdiff_t>(r) * dst_stride,
                    src + static_cast<ptrdiff_t>(r) * src_stride, static_cast<std::size_t>(w));
}

void convert_chroma_rows(const PairRows& k, const ChromaPlanes& src, const ChromaPlanes& dst,
                         int cw, int r0, int r1) {
    const bool src_pairs = src.layout != ChromaLayout::kPlanar;
    const bool dst_pairs = dst.layout != ChromaLayout::kPlanar;
    if (!src_pairs && !dst_pairs) {
        copy_plane_rows(src.u, src.u_stride, dst.u, dst.u_stride, cw, r0, r1);
        copy_plane_rows(src.v, src.v_stride, dst.v, dst.v_stride, cw, r0, r1);
    } else if (src_pairs && dst_pairs) {
        // cw counts pairs, so a plain copy takes 2 * cw bytes: 6 for cw = 3. The swap takes cw
        // itself.
        if (src.layout == dst.layout)
            copy_plane_rows(src.u, src.u_stride, dst.u, dst.u_stride, 2 * cw, r0, r1);
        else
            swap_pair_rows(k, src.u, src.u_stride, dst.u, dst.u_stride, cw, r0, r1);
    } else if (src_pairs) {
        // U,V pairs split first bytes to U; V,U pairs first bytes to V.
        const bool uv = src.layout == ChromaLayout::kPairsUV;
        // Exchanging the two outputs lets one kernel serve both pair orders; each stride must move
        // with its pointer, since U and V may have different ones.
        split_pair_rows(k, src.u, src.u_stride, uv ? dst.u : dst.v,
                        uv ? dst.u_stride : dst.v_stride, uv ? dst.v : dst.u,
                        uv ? dst.v_stride : dst.u_stride, cw, r0, r1);
    } else {
        const bool uv = dst.layout == ChromaLayout::kPairsUV;
        // The first input supplies the first byte of each pair, so V leads for kPairsVU. The
        // result goes to dst.u, the interleaved plane; dst.v is not used.
        merge_pair_rows(k, uv ? src.u : src.v, uv ? src.u_stride : src.v_stride, uv ? src.v : src.u,
                        uv ? src.v_stride : src.u_stride, dst.u, dst.u_stride, cw, r0, r1);
    }
}

}  // namespace vframe_internal
