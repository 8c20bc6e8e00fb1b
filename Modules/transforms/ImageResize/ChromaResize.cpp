// Resize of one chroma plane of a 4:2:0 frame with regions given in luma units.
// The 12-bit fixed-point grid is laid over luma coordinates and visited at
// every second luma column and row; luma position (X, Y) belongs to chroma
// sample (X / 2, Y / 2). Rows run top-down.
#include <cstdint>
#include <memory>

#include "ImageResize.h"
#include "fixed_grid.h"
#include "plane8_kernels.h"

namespace vframe_internal {

namespace {

bool chroma_args_ok(const IMG_PARAM& s, const IMG_PARAM& d) {
    return d.roi_width != 1 && d.roi_height != 1 && grid_source_ok(s, false) &&
           grid_region_ok(d, false);
}

inline int pos_int(std::int64_t p) { return static_cast<int>(p >> kGridBits); }
inline int pos_frac(std::int64_t p) { return static_cast<int>(p & (kGridOne - 1)); }

inline std::uint8_t* chroma_row(const IMG_PARAM& p, int row) {
    return p.data + static_cast<std::ptrdiff_t>(row) * p.pitch;
}

// Geometry shared by both kernels, all in chroma samples unless named luma.
struct ChromaGrid {
    int stepx, stepy;
    int ncols;         // visited columns per row, (Wdst + 1) / 2
    int nmain;         // main rows, before the last row
    int dst_col0;      // first destination chroma column
    int last_row;      // destination chroma row of the last row
    int src_last_row;  // chroma row of the source region's last luma row
    int src_last_col;  // chroma column of the source region's last luma column
    explicit ChromaGrid(const IMG_PARAM& s, const IMG_PARAM& d)
        : stepx(grid_step(s.roi_width, d.roi_width)),
          stepy(grid_step(s.roi_height, d.roi_height)),
          ncols((d.roi_width - 1) / 2 + 1),
          nmain((d.roi_height - 1) / 2),
          dst_col0(d.roi_x / 2),
          last_row((d.roi_y + 2 * nmain) / 2),
          src_last_row((s.roi_y + s.roi_height - 1) / 2),
          src_last_col((s.roi_x + s.roi_width - 1) / 2) {}
};

// The last row: nearest samples of the source region's last chroma row, and
// its last sample from the source region's last chroma sample.
void chroma_last_row(const IMG_PARAM& s, IMG_PARAM& d, const ChromaGrid& g,
                     const std::int32_t* cols) {
    const std::uint8_t* in = chroma_row(s, g.src_last_row);
    std::uint8_t* out = chroma_row(d, g.last_row) + g.dst_col0;
    gather_row(in, cols, g.ncols - 1, out);
    out[g.ncols - 1] = in[g.src_last_col];
}

// Chroma column of each visited column (C0 = sx / 2).
std::unique_ptr<std::int32_t[]> chroma_columns(const IMG_PARAM& s, const ChromaGrid& g) {
    auto cols = try_alloc<std::int32_t>(g.ncols);
    if (cols) {
        std::int64_t px = 0;
        for (int k = 0; k < g.ncols; ++k, px += 2 * static_cast<std::int64_t>(g.stepx))
            cols[k] = (s.roi_x + pos_int(px)) / 2;
    }
    return cols;
}

bool bilinear_uv_fast(const IMG_PARAM& s, IMG_PARAM& d) {
    const ChromaGrid g(s, d);
    auto x0 = chroma_columns(s, g);
    auto w8 = try_alloc<std::int16_t>(g.ncols);
    if (!x0 || !w8) return false;
    int npair = 0;
    std::int64_t px = 0;
    for (int k = 0; k < g.ncols; ++k, px += 2 * static_cast<std::int64_t>(g.stepx)) {
        const int sx = s.roi_x + pos_int(px);
        // C1 = (sx + 1) / 2 differs from C0 only for an odd sx.
        w8[k] = static_cast<std::int16_t>((sx & 1) ? 8 * pos_frac(px) : 0);
        if (x0[k] + 1 <= g.src_last_col) npair = k + 1;
    }
    BlendTaps taps{x0.get(), w8.get(), npair, g.ncols, nullptr, 0};
    const BlendOps ops = select_blend_ops();
    std::unique_ptr<std::uint8_t[]> shuf;
    if (!prepare_shuffles(ops, taps, shuf)) return false;
    BlendedRowCache cache(ops.row, taps);
    if (!cache.ok()) return false;

    std::int64_t py = 0;
    for (int k = 0; k < g.nmain; ++k, py += 2 * static_cast<std::int64_t>(g.stepy)) {
        const int sy = s.roi_y + pos_int(py), fy = pos_frac(py);
        const int ra = sy / 2, rb = (sy + 1) / 2;
        std::uint8_t* out = chroma_row(d, (d.roi_y + 2 * k) / 2) + g.dst_col0;
        const std::int16_t* top = cache.first(ra, chroma_row(s, ra));
        // Row B matters only when it is another row with a weight.
        if (rb != ra && fy != 0) {
            const std::int16_t* bot = cache.second(rb, chroma_row(s, rb));
            ops.cols(top, bot, 8 * fy, g.ncols, out);
        } else {
            ops.cols(top, top, 0, g.ncols, out);
        }
    }
    chroma_last_row(s, d, g, x0.get());
    return true;
}

bool near_uv_fast(const IMG_PARAM& s, IMG_PARAM& d) {
    const ChromaGrid g(s, d);
    auto cols = chroma_columns(s, g);
    if (!cols) return false;
    std::unique_ptr<std::uint8_t[]> shuf;
    const GatherTaps taps = prepare_gather(cols.get(), g.ncols, shuf);
    std::int64_t py = 0;
    for (int k = 0; k < g.nmain; ++k, py += 2 * static_cast<std::int64_t>(g.stepy)) {
        const int sy = s.roi_y + pos_int(py);
        run_gather(chroma_row(s, sy / 2), taps, chroma_row(d, (d.roi_y + 2 * k) / 2) + g.dst_col0);
    }
    chroma_last_row(s, d, g, cols.get());
    return true;
}

// Both straightforward kernels: the frame is shared, the sample rule differs.
template <class SampleRule>
int ref_chroma(IMG_PARAM const& s, IMG_PARAM& d, SampleRule rule) {
    if (!chroma_args_ok(s, d)) return 0;
    const int wd = d.roi_width, hd = d.roi_height;
    const ChromaGrid g(s, d);
    auto src_at = [&](int col, int row) -> int { return chroma_row(s, row)[col]; };
    auto dst_at = [&](long long u, long long v) -> std::uint8_t& {
        return chroma_row(d, static_cast<int>((d.roi_y + v) / 2))[(d.roi_x + u) / 2];
    };
    // Offsets in 64 bits: a step of 2 past an extent near INT_MAX must not wrap.
    long long v = 0;
    for (; v < hd - 2; v += 2) {
        const std::int64_t py = static_cast<std::int64_t>(v) * g.stepy;
        const int sy = s.roi_y + pos_int(py), fy = pos_frac(py);
        for (long long u = 0; u < wd; u += 2) {
            const std::int64_t px = static_cast<std::int64_t>(u) * g.stepx;
            const int sx = s.roi_x + pos_int(px), fx = pos_frac(px);
            dst_at(u, v) = static_cast<std::uint8_t>(rule(src_at, sx, fx, sy, fy));
        }
    }
    const int last = (s.roi_y + s.roi_height - 1) / 2;
    long long u = 0;
    for (; u < wd - 2; u += 2) {
        const int sx = s.roi_x + pos_int(static_cast<std::int64_t>(u) * g.stepx);
        dst_at(u, v) = static_cast<std::uint8_t>(src_at(sx / 2, last));
    }
    dst_at(u, v) = static_cast<std::uint8_t>(src_at((s.roi_x + s.roi_width - 1) / 2, last));
    return 1;
}

}  // namespace

int ref_ResizeBiLinerUV(IMG_PARAM const& s, IMG_PARAM& d) {
    return ref_chroma(s, d, [](auto& at, int sx, int fx, int sy, int fy) {
        const int c0 = sx / 2, c1 = (sx + 1) / 2, ra = sy / 2, rb = (sy + 1) / 2;
        // Samples of weight 0 are not read: they may lie past the region.
        auto blend_h = [&](int row) {
            if (fx == 0) return at(c0, row);
            return (at(c0, row) * (kGridOne - fx) + at(c1, row) * fx) / kGridOne;
        };
        const int top = blend_h(ra);
        if (fy == 0) return top;
        return (top * (kGridOne - fy) + blend_h(rb) * fy) / kGridOne;
    });
}

int ref_ResizeNearUV(IMG_PARAM const& s, IMG_PARAM& d) {
    return ref_chroma(s, d, [](auto& at, int sx, int, int sy, int) { return at(sx / 2, sy / 2); });
}

}  // namespace vframe_internal

using namespace vframe_internal;

int ImageResizeUV(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp) {
    switch (static_cast<int>(interp)) {
    case INTERPOLATION_DEFAULT:
    case INTERPOLATION_BILINEAR:
        return DIB_ResizeBiLinerUV(src, dst);
    case INTERPOLATION_NEAREST:
        return DIB_ResizeNearUV(src, dst);
    default:
        return 0;
    }
}

// Both kernels write (Wdst + 1) / 2 x (Hdst + 1) / 2 chroma samples from
// (D.roi_x / 2, D.roi_y / 2); the last row takes nearest samples of the
// source region's last chroma row and ends with its last chroma sample.
// Without scratch memory for the tables, the straightforward kernels write the
// same samples.
int DIB_ResizeNearUV(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!chroma_args_ok(src, dst)) return 0;
    if (!near_uv_fast(src, dst)) return ref_ResizeNearUV(src, dst);
    return 1;
}

int DIB_ResizeBiLinerUV(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!chroma_args_ok(src, dst)) return 0;
    if (!bilinear_uv_fast(src, dst)) return ref_ResizeBiLinerUV(src, dst);
    return 1;
}
