// The row source of the bilinear bitmap and alpha plane loops. Internal;
// baseline units only.
#ifndef VFRAME_IMAGERESIZE_BITMAP_SAMPLER_H
#define VFRAME_IMAGERESIZE_BITMAP_SAMPLER_H

#include <cstdint>
#include <vector>

#include "../vframe_common.h"
#include "bitmap_kernels.h"
#include "two_row_cache.h"

namespace vframe_internal {

// Produces the rows of the bilinear resize of a source region (checked, 4
// bytes per pixel) into wdst x hdst pixels, row by row, through the kernels
// given. Horizontally filtered source rows are kept for the next destination
// row, so each source row is filtered once while the rows are asked for in
// order.
class BitmapBilinearSampler {
public:
    BitmapBilinearSampler(const IMG_PARAM& src, int wdst, int hdst, const BitmapKernels& kernels);
    // Writes the wdst pixels of destination row r to out.
    void row(int r, unsigned char* out);

private:
    const std::uint16_t* filtered(int sy);
    const unsigned char* source_row(int sy) const;
    // The row after sy, or sy itself at the region's end.
    const unsigned char* next_row(int sy) const;

    const IMG_PARAM& src_;
    BitmapKernels k_;
    int wsrc_, hsrc_, hdst_, stepy_;
    int cols_;                        // wdst - 1 sampled columns
    std::vector<std::int32_t> off_;   // 4 * s per column
    std::vector<std::int32_t> off1_;  // 4 * s1 per column
    std::vector<std::uint16_t> w_;    // per column: 8f, 8f, 8f, 0
    std::vector<std::uint64_t> group_;
    BitmapColumns columns_;
    std::vector<std::uint16_t> rows_;  // the cache's two filtered rows
    TwoRowCache<std::uint16_t> cache_;
};

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_BITMAP_SAMPLER_H
