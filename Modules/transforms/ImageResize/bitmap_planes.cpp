// Plane loops of the 32-bit bitmap, alpha and mask resizes. Bottom-up rows:
// region pixel (x, y) lies at (height - 1 - roi_y - y) * pitch + 4 * (roi_x + x)
// from data. Only the destination region is written.
#include "bitmap_planes.h"

#include <cstring>
#include <vector>

#include "bitmap_sampler.h"
#include "fixed_grid.h"
#include "two_row_cache.h"

namespace vframe_internal {

namespace {

inline void copy_pixel(unsigned char* dst, const unsigned char* src) { std::memcpy(dst, src, 4); }

// The mask value m applied by the bilinear rule: 0 clears the pixel, otherwise
// alpha becomes alpha * m / 255.
inline void apply_scaled(unsigned char* d, int m) {
    if (m == 0)
        std::memset(d, 0, 4);
    else
        d[3] = static_cast<unsigned char>((d[3] * m) / 255);
}

}  // namespace

void dib_resize_bilinear_plane(const IMG_PARAM& src, IMG_PARAM& dst, const BitmapKernels& k) {
    BitmapBilinearSampler sampler(src, dst.roi_width, dst.roi_height, k);
    for (int r = 0; r < dst.roi_height; ++r) sampler.row(r, bitmap_row(dst, r));
}

void dib_resize_near_plane(const IMG_PARAM& src, IMG_PARAM& dst, const BitmapKernels& k) {
    const int ws = src.roi_width, hs = src.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int cols = wd - 1;
    std::vector<std::int32_t> off(cols);
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    int px = 0;
    for (int c = 0; c < cols; ++c, px += stepx) off[c] = 4 * grid_int(px);
    // Leading blocks of eight columns whose two groups of four each lie within
    // one 32-byte load inside the row.
    std::vector<std::int32_t> block_off, block_idx;
    int blocks = 0;
    if (k.gather_blocks) {
        auto group_ok = [&](int c) {
            return off[c] / 4 + 7 <= ws - 1 && (off[c + 3] - off[c]) / 4 <= 7;
        };
        for (int c = 0; c + 8 <= cols && group_ok(c) && group_ok(c + 4); c += 8, ++blocks) {
            block_off.push_back(off[c]);
            block_off.push_back(off[c + 4]);
            for (int i = 0; i < 8; ++i) block_idx.push_back((off[c + i] - off[c + (i & 4)]) / 4);
        }
    }
    const BitmapGatherColumns gcols{off.data(), cols, block_off.data(), block_idx.data(), blocks};
    auto gather = [&](const unsigned char* row, unsigned char* d) {
        k.gather(row, gcols, d);
        copy_pixel(d + 4 * cols, row + 4 * (ws - 1));
    };
    const std::size_t row_bytes = 4 * static_cast<std::size_t>(wd);
    int py = 0, prev_sy = -1;
    const unsigned char* prev = nullptr;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = grid_int(py);
        unsigned char* d = bitmap_row(dst, r);
        // Rows that sample the same source row are equal: copy the previous one.
        if (sy == prev_sy)
            std::memcpy(d, prev, row_bytes);
        else
            gather(bitmap_row(src, sy), d);
        prev_sy = sy;
        prev = d;
    }
    gather(bitmap_row(src, hs - 1), bitmap_row(dst, hd - 1));
}

// Each row sampled into a scratch row, then composited over the destination.
void dib_alpha_resize_plane(const IMG_PARAM& src, IMG_PARAM& dst, const AlphaKernels& k) {
    const int wd = dst.roi_width;
    BitmapBilinearSampler sampler(src, wd, dst.roi_height, k.sample);
    std::vector<unsigned char> sample(4 * static_cast<std::size_t>(wd));
    for (int r = 0; r < dst.roi_height; ++r) {
        sampler.row(r, sample.data());
        k.composite(bitmap_row(dst, r), sample.data(), wd);
    }
}

// Column tables once per call, each mask row filtered horizontally once and
// kept while the destination rows still need it.
void stretch_mask_bilinear_plane(const IMG_PARAM& mask, IMG_PARAM& dst, const MaskKernels& k) {
    const int bytes = mask_sample_bytes(mask);
    const int ws = mask.roi_width, hs = mask.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int cols = wd - 1;
    const std::vector<GridTap> taps = grid_taps(ws, wd);
    std::vector<std::int32_t> off0(cols), off1(cols);
    std::vector<std::uint16_t> w(cols);
    for (int c = 0; c < cols; ++c) {
        off0[c] = bytes * taps[c].s;
        off1[c] = bytes * taps[c].s1;
        w[c] = static_cast<std::uint16_t>(8 * taps[c].f);
    }
    const MaskColumns columns{off0.data(), off1.data(), w.data(), cols};
    std::vector<std::uint16_t> rows(2 * static_cast<std::size_t>(cols));
    TwoRowCache<std::uint16_t> cache(rows.data(), rows.data() + cols);
    auto filtered = [&](int sy) {
        return cache.get(
            sy, [&](std::uint16_t* out) { k.hrow(mask_row(mask, sy, bytes), columns, out); });
    };
    const int stepy = grid_step(hs, hd);
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = grid_int(py), fy = grid_frac(py);
        const std::uint16_t* top = filtered(sy);
        const std::uint16_t* bottom = fy ? filtered(sy + 1) : top;
        unsigned char* d = bitmap_row(dst, r);
        k.vrow_apply(top, bottom, fy, cols, d);
        apply_scaled(d + 4 * cols, mask_row(mask, sy, bytes)[bytes * (ws - 1)]);
    }
    const unsigned char* l = mask_row(mask, hs - 1, bytes);
    unsigned char* d = bitmap_row(dst, hd - 1);
    for (int c = 0; c < cols; ++c) apply_scaled(d + 4 * c, l[off0[c]]);
    apply_scaled(d + 4 * cols, l[bytes * (ws - 1)]);
}

void stretch_mask_near_plane(const IMG_PARAM& mask, IMG_PARAM& dst) {
    const int ws = mask.roi_width, hs = mask.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    // m = 0 clears the pixel, otherwise alpha becomes m.
    auto apply = [](unsigned char* d, int m) {
        if (m == 0)
            std::memset(d, 0, 4);
        else
            d[3] = static_cast<unsigned char>(m);
    };
    auto sampled_row = [&](const unsigned char* a, unsigned char* d) {
        int px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) apply(d + 4 * c, a[grid_int(px)]);
        apply(d + 4 * (wd - 1), a[ws - 1]);
    };
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy)
        sampled_row(mask_row(mask, grid_int(py), 1), bitmap_row(dst, r));
    sampled_row(mask_row(mask, hs - 1, 1), bitmap_row(dst, hd - 1));
}

// Each byte of the source region goes to its own top-down 8-bit plane, the
// imaging library resizes the four planes, and the result is interleaved into
// the destination region. The destination is only written once all four
// planes succeeded.
int dib_resize_cubic_plane(const IMG_PARAM& src, IMG_PARAM& dst) {
    if (!grid_source_ok(src, true) || !grid_region_ok(dst, true)) return 0;
    const int ws = src.roi_width, hs = src.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    if (ws == wd && hs == hd) {
        for (int y = 0; y < hs; ++y)
            std::memcpy(bitmap_row(dst, y), bitmap_row(src, y), 4 * static_cast<std::size_t>(ws));
        return 1;
    }
    const std::size_t sn = static_cast<std::size_t>(ws) * hs;
    const std::size_t dn = static_cast<std::size_t>(wd) * hd;
    std::vector<unsigned char> in(4 * sn), out(4 * dn);
    for (int y = 0; y < hs; ++y) {
        const unsigned char* s = bitmap_row(src, y);
        const std::size_t base = static_cast<std::size_t>(y) * ws;
        for (int x = 0; x < ws; ++x)
            for (int k = 0; k < 4; ++k) in[k * sn + base + x] = s[4 * x + k];
    }
    const double fx = static_cast<double>(wd) / static_cast<double>(ws);
    const double fy = static_cast<double>(hd) / static_cast<double>(hs);
    for (int k = 0; k < 4; ++k) {
        const int status =
            zt_ippiResize_8u_C1R(in.data() + k * sn, IppiSize{ws, hs}, ws, IppiRect{0, 0, ws, hs},
                                 out.data() + k * dn, wd, IppiSize{wd, hd}, fx, fy, ZT_INTER_CUBIC);
        if (status != ztStsNoErr) return 0;
    }
    for (int y = 0; y < hd; ++y) {
        unsigned char* d = bitmap_row(dst, y);
        const std::size_t base = static_cast<std::size_t>(y) * wd;
        for (int x = 0; x < wd; ++x)
            for (int k = 0; k < 4; ++k) d[4 * x + k] = out[k * dn + base + x];
    }
    return 1;
}

}  // namespace vframe_internal
