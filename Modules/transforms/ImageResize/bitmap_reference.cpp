// Straightforward forms of the 32-bit bitmap, alpha and mask kernels: every
// destination pixel worked out on its own from the fixed-point grid.
#include "bitmap_reference.h"

#include <cstring>

#include "fixed_grid.h"

namespace vframe_internal {

namespace {

inline void copy_pixel(unsigned char* dst, const unsigned char* src) { std::memcpy(dst, src, 4); }

// The bilinear walk over the destination region that the bitmap and alpha
// references share: put(d, s) for each region pixel d with the 4 bytes s the
// bilinear kernel gives it (colour blended, alpha of the upper-left sample;
// the last column the row's last source pixel, the last row nearest samples of
// the last source row).
template <class Put>
void bitmap_bilinear_walk(const IMG_PARAM& src, IMG_PARAM& dst, Put put) {
    const int ws = src.roi_width, hs = src.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = grid_int(py), fy = grid_frac(py);
        const unsigned char* a = bitmap_row(src, sy);
        // With one source row fy is 0 and the lower row carries no weight.
        const unsigned char* b = bitmap_row(src, sy + 1 < hs ? sy + 1 : sy);
        unsigned char* d = bitmap_row(dst, r);
        int px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) {
            const int sx = grid_int(px), fx = grid_frac(px);
            const int sx1 = sx + 1 < ws ? sx + 1 : sx;
            unsigned char s[4];
            for (int k = 0; k < 3; ++k) {
                const int top = grid_blend(a[4 * sx + k], a[4 * sx1 + k], fx);
                const int bottom = grid_blend(b[4 * sx + k], b[4 * sx1 + k], fx);
                s[k] = static_cast<unsigned char>(grid_blend(top, bottom, fy));
            }
            s[3] = a[4 * sx + 3];
            put(d + 4 * c, s);
        }
        put(d + 4 * (wd - 1), a + 4 * (ws - 1));
    }
    const unsigned char* l = bitmap_row(src, hs - 1);
    unsigned char* d = bitmap_row(dst, hd - 1);
    int px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx) put(d + 4 * c, l + 4 * grid_int(px));
    put(d + 4 * (wd - 1), l + 4 * (ws - 1));
}

inline void composite_pixel(unsigned char* d, const unsigned char* colour, int a) {
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<unsigned char>((d[k] * (255 - a) + colour[k] * a) / 255);
    d[3] = static_cast<unsigned char>(a + (d[3] * (255 - a)) / 255);
}

inline void apply_scaled(unsigned char* d, int m) {
    if (m == 0)
        std::memset(d, 0, 4);
    else
        d[3] = static_cast<unsigned char>((d[3] * m) / 255);
}

inline void apply_replaced(unsigned char* d, int m) {
    if (m == 0)
        std::memset(d, 0, 4);
    else
        d[3] = static_cast<unsigned char>(m);
}

// The frame both mask kernels share: interior values from value(a, b, o0, o1,
// fx, fy) with a and b the mask rows sy and sy + 1 and o0, o1 the byte offsets
// of samples sx and sx + 1, the last column and last row from the region's
// samples, each applied by apply(pixel, m).
template <class Value, class Apply>
void stretch_mask_frame(const IMG_PARAM& mask, IMG_PARAM& dst, int bytes, Value value,
                        Apply apply) {
    const int ws = mask.roi_width, hs = mask.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const int sy = grid_int(py), fy = grid_frac(py);
        const unsigned char* a = mask_row(mask, sy, bytes);
        const unsigned char* b = mask_row(mask, sy + 1 < hs ? sy + 1 : sy, bytes);
        unsigned char* d = bitmap_row(dst, r);
        int px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) {
            const int sx = grid_int(px), fx = grid_frac(px);
            const int sx1 = sx + 1 < ws ? sx + 1 : sx;
            apply(d + 4 * c, value(a, b, bytes * sx, bytes * sx1, fx, fy));
        }
        apply(d + 4 * (wd - 1), a[bytes * (ws - 1)]);
    }
    const unsigned char* l = mask_row(mask, hs - 1, bytes);
    unsigned char* d = bitmap_row(dst, hd - 1);
    int px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx) apply(d + 4 * c, l[bytes * grid_int(px)]);
    apply(d + 4 * (wd - 1), l[bytes * (ws - 1)]);
}

}  // namespace

int dib_resize_near_reference(const IMG_PARAM& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    const int ws = src.roi_width, hs = src.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    int py = 0;
    for (int r = 0; r < hd - 1; ++r, py += stepy) {
        const unsigned char* a = bitmap_row(src, grid_int(py));
        unsigned char* d = bitmap_row(dst, r);
        int px = 0;
        for (int c = 0; c < wd - 1; ++c, px += stepx) copy_pixel(d + 4 * c, a + 4 * grid_int(px));
        copy_pixel(d + 4 * (wd - 1), a + 4 * (ws - 1));
    }
    const unsigned char* l = bitmap_row(src, hs - 1);
    unsigned char* d = bitmap_row(dst, hd - 1);
    int px = 0;
    for (int c = 0; c < wd - 1; ++c, px += stepx) copy_pixel(d + 4 * c, l + 4 * grid_int(px));
    copy_pixel(d + 4 * (wd - 1), l + 4 * (ws - 1));
    return 1;
}

int dib_resize_bilinear_reference(const IMG_PARAM& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    bitmap_bilinear_walk(src, dst, copy_pixel);
    return 1;
}

int dib_alpha_resize_reference(const IMG_PARAM& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    bitmap_bilinear_walk(
        src, dst, [](unsigned char* d, const unsigned char* s) { composite_pixel(d, s, s[3]); });
    return 1;
}

int stretch_mask_bilinear_reference(const IMG_PARAM& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_frame(
        mask, dst, mask_sample_bytes(mask),
        [](const unsigned char* a, const unsigned char* b, int o0, int o1, int fx, int fy) {
            const int top = grid_blend(a[o0], a[o1], fx);
            const int bottom = grid_blend(b[o0], b[o1], fx);
            return grid_blend(top, bottom, fy);
        },
        apply_scaled);
    return 1;
}

int stretch_mask_near_reference(const IMG_PARAM& mask, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(mask, dst)) return 0;
    stretch_mask_frame(
        mask, dst, 1,
        [](const unsigned char* a, const unsigned char*, int o0, int, int, int) {
            return int(a[o0]);
        },
        apply_replaced);
    return 1;
}

}  // namespace vframe_internal
