// The bilinear row source of the bitmap and alpha plane loops: column tables
// once per call, filtered rows kept in a two-row cache, each destination row
// from the kernel table's horizontal and vertical passes.
#include "bitmap_sampler.h"

#include <cstring>

#include "fixed_grid.h"

namespace vframe_internal {

BitmapBilinearSampler::BitmapBilinearSampler(const IMG_PARAM& src, int wdst, int hdst,
                                             const BitmapKernels& kernels)
    : src_(src),
      k_(kernels),
      wsrc_(src.roi_width),
      hsrc_(src.roi_height),
      hdst_(hdst),
      stepy_(grid_step(src.roi_height, hdst)),
      cols_(wdst - 1),
      off_(cols_),
      off1_(cols_),
      w_(4 * static_cast<std::size_t>(cols_), 0),
      rows_(8 * static_cast<std::size_t>(cols_)),
      cache_(rows_.data(), rows_.data() + 4 * static_cast<std::size_t>(cols_)) {
    const std::vector<GridTap> taps = grid_taps(wsrc_, wdst);
    for (int c = 0; c < cols_; ++c) {
        const GridTap& t = taps[c];
        off_[c] = 4 * t.s;
        off1_[c] = 4 * t.s1;
        for (int k = 0; k < 3; ++k) w_[4 * c + k] = static_cast<std::uint16_t>(8 * t.f);
    }
    int groups = 0;
    if (k_.pair_groups) {
        // Leading groups of four columns the group form can take (the left
        // samples move right with c, so the groups that fit form a prefix).
        auto delta_ok = [&](int c, int& delta) {
            delta = (off_[c + 1] - off_[c]) / 4;
            return delta <= 2 && off_[c] / 4 + 3 <= wsrc_ - 1;
        };
        for (int c = 0; c + 4 <= cols_; c += 4) {
            int d0, d1;
            if (!delta_ok(c, d0) || !delta_ok(c + 2, d1)) break;
            // Offsets stay below 4 * 2^19, so they fit 24 bits.
            group_.push_back(static_cast<std::uint64_t>(off_[c + 2]) << 32 |
                             static_cast<std::uint64_t>(3 * d0 + d1) << 24 |
                             static_cast<std::uint64_t>(off_[c]));
            ++groups;
        }
    }
    columns_ = BitmapColumns{off_.data(), off1_.data(), w_.data(), cols_, group_.data(), groups};
}

const unsigned char* BitmapBilinearSampler::source_row(int sy) const {
    return bitmap_row(src_, sy);
}

const unsigned char* BitmapBilinearSampler::next_row(int sy) const {
    return source_row(sy + 1 < hsrc_ ? sy + 1 : sy);
}

const std::uint16_t* BitmapBilinearSampler::filtered(int sy) {
    return cache_.get(
        sy, [&](std::uint16_t* out) { k_.hrow(source_row(sy), next_row(sy), columns_, out); });
}

void BitmapBilinearSampler::row(int r, unsigned char* out) {
    if (r < hdst_ - 1) {
        const int pos = static_cast<int>(static_cast<long long>(r) * stepy_);
        const int sy = grid_int(pos), fy = grid_frac(pos);
        const std::uint16_t* top = filtered(sy);
        // fy is 0 whenever sy is the last source row.
        if (fy && k_.hvrow && !cache_.holds(sy + 1)) {
            // Filter the lower row and blend it with the upper one in one pass.
            k_.hvrow(source_row(sy + 1), next_row(sy + 1), columns_, top, fy, cache_.claim(sy + 1),
                     out);
        } else {
            k_.vrow(top, fy ? filtered(sy + 1) : top, fy, cols_, out);
        }
        std::memcpy(out + 4 * cols_, source_row(sy) + 4 * (wsrc_ - 1), 4);
    } else {
        const unsigned char* l = source_row(hsrc_ - 1);
        k_.gather(l, BitmapGatherColumns{off_.data(), cols_, nullptr, nullptr, 0}, out);
        std::memcpy(out + 4 * cols_, l + 4 * (wsrc_ - 1), 4);
    }
}

}  // namespace vframe_internal
