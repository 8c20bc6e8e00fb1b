// The interleaved chroma of vframe_scale: channel planes scaled into scratch
// rows a band at a time and merged into pairs.
#include "pair_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pair_planes.h"

namespace vframe_internal {

using std::ptrdiff_t;
using std::size_t;
using std::uint8_t;

namespace {

// Rows of each scratch band: about 256 KiB of each channel, at least 16 rows.
// Every band is one resize call per channel, whose set-up and edge strips are
// paid again for each: against the I420 resize on one thread, bands of 16 KiB
// took NV12's 1080p to 720p area resize to 1.45 times its time, bands of 256
// KiB to 1.17 (720p to 1080p bilinear: 1.05), as much as the whole plane at
// once.
int band_rows(int width) { return std::max(262144 / std::max(width, 1), 16); }

// The channels' rows start at a 64-byte boundary after the resize's scratch.
size_t rows_offset(size_t scale_bytes) { return (scale_bytes + 63) & ~static_cast<size_t>(63); }

}  // namespace

size_t pair_scale_scratch_bytes(const ConstPlane& a, const MutPlane& dst, ScaleFilter filter,
                                ScaleGrid grid) {
    const MutPlane channel{nullptr, dst.width, dst.width, dst.height};
    const size_t rows = static_cast<size_t>(std::min(band_rows(dst.width), dst.height));
    return rows_offset(scale_scratch_bytes(a, channel, filter, grid)) +
           2 * rows * static_cast<size_t>(dst.width);
}

int scale_pair_rows(const PairRows& k, const ConstPlane& a, const ConstPlane& b,
                    const MutPlane& dst, ScaleFilter filter, ScaleGrid grid, int row0, int row1,
                    uint8_t* scratch) {
    const int w = dst.width;
    const int rows = std::min(band_rows(w), dst.height);
    const MutPlane channel{nullptr, w, w, dst.height};
    const size_t scale_bytes = scale_scratch_bytes(a, channel, filter, grid);
    uint8_t* scale_scratch = scale_bytes != 0 ? scratch : nullptr;
    uint8_t* rows_a = scratch + rows_offset(scale_bytes);
    uint8_t* rows_b = rows_a + static_cast<size_t>(rows) * static_cast<size_t>(w);
    for (int r0 = row0; r0 < row1; r0 += rows) {
        const int r1 = std::min(r0 + rows, row1);
        // Each channel seen as a whole destination plane whose rows r0 .. r1 - 1
        // are the scratch rows (its other rows are never touched).
        const ptrdiff_t back = static_cast<ptrdiff_t>(r0) * w;
        const MutPlane out_a{rows_a - back, w, w, dst.height};
        const MutPlane out_b{rows_b - back, w, w, dst.height};
        int status = scale_plane_rows(a, out_a, filter, grid, r0, r1, scale_scratch);
        if (status == 0) status = scale_plane_rows(b, out_b, filter, grid, r0, r1, scale_scratch);
        if (status != 0) return status;
        merge_pair_rows(k, out_a.data, w, out_b.data, w, dst.data, dst.stride, w, r0, r1);
    }
    return 0;
}

}  // namespace vframe_internal
