// Straightforward forms of the 8-bit plane and chroma-plane kernels: every
// destination sample worked out on its own.
#include "plane8_reference.h"

#include <cstdint>

#include "plane8_planes.h"

namespace vframe_internal {

namespace {

// Both chroma references: the frame is shared, the sample rule differs.
template <class SampleRule>
int chroma_reference(IMG_PARAM const& s, IMG_PARAM& d, SampleRule rule) {
    if (!chroma_args_ok(s, d)) return 0;
    const int wd = d.roi_width, hd = d.roi_height;
    const ChromaGrid g(s, d);
    // Takes absolute chroma coordinates: the region origin is already inside sx and sy, so nothing
    // is added here.
    auto src_at = [&](int col, int row) -> int { return chroma_row(s, row)[col]; };
    auto dst_at = [&](long long u, long long v) -> std::uint8_t& {
        // The luma origin is added before halving, so an odd origin still gives consecutive
        // samples: with roi_x = 1, u = 0, 2, 4 lands on columns 0, 1, 2.
        return chroma_row(d, static_cast<int>((d.roi_y + v) / 2))[(d.roi_x + u) / 2];
    };
    // Offsets in 64 bits: a step of 2 past an extent near INT_MAX must not wrap.
    long long v = 0;
    // Leaves v at the last even luma row offset, 4 for a height of 5 or 6 and 0 for a height of 2;
    // the code after the loop writes that row.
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
    // The last row ignores the sample rule and both fractions: it takes nearest samples, and u
    // stops at the final visited column, which is written separately.
    for (; u < wd - 2; u += 2) {
        const int sx = s.roi_x + pos_int(static_cast<std::int64_t>(u) * g.stepx);
        dst_at(u, v) = static_cast<std::uint8_t>(src_at(sx / 2, last));
    }
    dst_at(u, v) = static_cast<std::uint8_t>(src_at((s.roi_x + s.roi_width - 1) / 2, last));
    return 1;
}

}  // namespace

// Returns 0 with d untouched when the arguments are refused. The position grid covers all but the
// last column and last row, which are copied from the source region's edges.
int dib_resize_bilinear8_reference(IMG_PARAM const& s, IMG_PARAM& d) {
    if (!grid_kernel_args_ok(s, d, true)) return 0;
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    auto src_px = [&](int x, int y) -> int {
        return s.data[bottom_up_row_offset(s, y) + s.roi_x + x];
    };
    auto dst_px = [&](int x, int y) -> std::uint8_t& {
        return d.data[bottom_up_row_offset(d, y) + d.roi_x + x];
    };
    // A neighbour of weight 0 is not read: it may lie outside the region.
    auto blend_h = [&](int x, int fx, int y) {
        if (fx == 0) return src_px(x, y);
        // Truncates here and again in the vertical blend, and the order shows in the bytes. With
        // both weights at one half, rows 0, 1 and 1, 2 give 0 and 1, then 0, while a single
        // division of all four samples would give 1.
        return (src_px(x, y) * (kGridOne - fx) + src_px(x + 1, y) * fx) / kGridOne;
    };
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = pos_int(py), fy = pos_frac(py);
        std::int64_t px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) {
            const int sx = pos_int(px), fx = pos_frac(px);
            const int top = blend_h(sx, fx, sy);
            int value = top;
            if (fy != 0) {
                const int bottom = blend_h(sx, fx, sy + 1);
                value = (top * (kGridOne - fy) + bottom * fy) / kGridOne;
            }
            dst_px(c, r) = static_cast<std::uint8_t>(value);
        }
        // The edge column takes row sy as it is, with no vertical blend even when fy is not 0.
        dst_px(wd - 1, r) = static_cast<std::uint8_t>(src_px(ws - 1, sy));
    }
    std::int64_t px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx)
        dst_px(c, hd - 1) = static_cast<std::uint8_t>(src_px(pos_int(px), hs - 1));
    dst_px(wd - 1, hd - 1) = static_cast<std::uint8_t>(src_px(ws - 1, hs - 1));
    return 1;
}

int dib_resize_near8_reference(IMG_PARAM const& s, IMG_PARAM& d) {
    if (!near8_args_ok(s, d)) return 0;
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    auto pick = [](int origin, int src, int dst, int i) {
        if (i == dst - 1) return origin + src - 1;
        // The product is widened to 64 bits before it can overflow. For src = 2 and dst = 8, i = 2
        // gives 8 / 8 = 1, and i = 6 gives 16 / 8 = 2, which near8_index holds to 1.
        return origin + near8_index(dst / 2 + static_cast<std::int64_t>(i) * src, src, dst);
    };
    for (int r = 0; r < hd; ++r) {
        const int sy = pick(s.roi_y, hs, hd, r);
        for (int c = 0; c < wd; ++c) {
            // sx and sy already include the source origin, so the read below adds only the pitch,
            // while the destination index still adds its own origin.
            const int sx = pick(s.roi_x, ws, wd, c);
            d.data[top_down_row_offset(d, r) + d.roi_x + c] =
                s.data[static_cast<std::ptrdiff_t>(sy) * s.pitch + sx];
        }
    }
    return 1;
}

int dib_resize_simulate_reference(IMG_PARAM const& s, IMG_PARAM& d) {
    if (!grid_kernel_args_ok(s, d, false)) return 0;
    const int ws = s.roi_width, hs = s.roi_height, wd = d.roi_width, hd = d.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    auto src_px = [&](int x, int y) -> int {
        return s.data[top_down_row_offset(s, y) + s.roi_x + x];
    };
    auto dst_px = [&](int x, int y) -> std::uint8_t& {
        return d.data[top_down_row_offset(d, y) + d.roi_x + x];
    };
    std::int64_t py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int ya = pos_int(py), yb = pos_int(py + stepy);
        std::int64_t px = 0;
        for (int c = 0; c < wd; ++c, px += stepx) {
            // Columns run through wd - 1, so the next position can be as far as wd * stepx and
            // needs the clamp. Rows stop one earlier, and yb looks no further than (hd - 1) *
            // stepy.
            const int x0 = pos_int(px), x1 = next_column(px, stepx, ws);
            // The samples are one grid step apart, not necessarily adjacent. In an upscale x0 and
            // x1 can coincide, and that sample then counts twice.
            const int sum = src_px(x0, ya) + src_px(x1, ya) + src_px(x0, yb) + src_px(x1, yb);
            dst_px(c, r) = static_cast<std::uint8_t>(sum / 4);
        }
    }
    std::int64_t px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx)
        dst_px(c, hd - 1) = static_cast<std::uint8_t>(src_px(pos_int(px), hs - 1));
    dst_px(wd - 1, hd - 1) = static_cast<std::uint8_t>(src_px(ws - 1, hs - 1));
    return 1;
}

int dib_resize_bilinear_uv_reference(IMG_PARAM const& s, IMG_PARAM& d) {
    return chroma_reference(s, d, [](auto& at, int sx, int fx, int sy, int fy) {
        // An even sx makes c0 and c1 equal, so the blend returns the sample unchanged; only an odd
        // one mixes two columns: 6 gives 3 and 3, 7 gives 3 and 4. Rows behave the same way with
        // sy.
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

int dib_resize_near_uv_reference(IMG_PARAM const& s, IMG_PARAM& d) {
    // Both fractions are ignored, so each position takes the chroma sample that covers its
    // truncated luma position.
    return chroma_reference(s, d,
                            [](auto& at, int sx, int, int sy, int) { return at(sx / 2, sy / 2); });
}

}  // namespace vframe_internal
