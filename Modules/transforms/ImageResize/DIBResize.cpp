// Resize of 32-bit bottom-up bitmaps: the own nearest and bilinear kernels on
// the 12-bit fixed-point grid, and a cubic resize of whole pixels through the
// imaging library, one byte channel at a time.
//
// Bottom-up rows: region pixel (x, y) lies at
// (height - 1 - roi_y - y) * pitch + 4 * (roi_x + x) from data. Bytes 0..2 are
// colour, byte 3 alpha. Only the destination region is written.
#include <emmintrin.h>

#include <cstring>
#include <vector>

#include "../instrset_detect.h"
#include "../instrset_internal.h"
#include "DIBResize_internal.h"
#include "ImageResize.h"
#include "bitmap_rows.h"
#include "fixed_grid.h"

namespace vframe_internal {

namespace {

inline void copy_pixel(unsigned char* dst, const unsigned char* src) { std::memcpy(dst, src, 4); }

// Scalar forms of the row passes, also the tails of the vector forms.
void hrow_scalar(const unsigned char* row, const std::int32_t* off, const std::int32_t* off1,
                 const std::uint16_t* w, int n, std::uint16_t* out) {
    for (int c = 0; c < n; ++c) {
        const unsigned char* p0 = row + off[c];
        const unsigned char* p1 = row + off1[c];
        const int f = w[4 * c] >> 3;
        for (int k = 0; k < 3; ++k)
            out[4 * c + k] = static_cast<std::uint16_t>(grid_blend(p0[k], p1[k], f));
        out[4 * c + 3] = p0[3];
    }
}

void vrow_scalar(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                 unsigned char* dst) {
    for (int i = 0; i < 4 * n; i += 4) {
        for (int k = 0; k < 3; ++k)
            dst[i + k] = static_cast<unsigned char>(grid_blend(top[i + k], bottom[i + k], fy));
        dst[i + 3] = static_cast<unsigned char>(top[i + 3]);
    }
}

void gather_scalar(const unsigned char* row, const std::int32_t* off, int n, unsigned char* dst) {
    for (int c = 0; c < n; ++c) copy_pixel(dst + 4 * c, row + off[c]);
}

// Cubic resize of whole pixels: each byte of the source region goes to its own
// top-down 8-bit plane, the imaging library resizes the four planes, and the
// result is interleaved into the destination region. The destination is only
// written once all four planes succeeded.
int bitmap_resize_cubic(const IMG_PARAM& src, IMG_PARAM& dst) {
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
        const int status = zt_ippiResize_8u_C1R(in.data() + k * sn, IppiSize{ws, hs}, ws,
                                                IppiRect{0, 0, ws, hs}, out.data() + k * dn, wd,
                                                IppiSize{wd, hd}, fx, fy, ZT_INTER_CUBIC);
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

}  // namespace

int bitmap_path_for_cpu() {
    if (instrset_detect() < 2) return kBitmapPathScalar;
    return cpu_has_avx2() ? kBitmapPathAvx2 : kBitmapPathSse2;
}

bool bitmap_arguments_ok(const IMG_PARAM& src, const IMG_PARAM& dst) {
    if (!grid_source_ok(src, true) || !grid_region_ok(dst, true)) return false;
    return dst.roi_width != 1 && dst.roi_height != 1;
}

// ---------------------------------------------------------------- references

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

void bitmap_bilinear_walk(const IMG_PARAM& src, IMG_PARAM& dst, BitmapPut put) {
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

int dib_resize_bilinear_reference(const IMG_PARAM& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    bitmap_bilinear_walk(src, dst, copy_pixel);
    return 1;
}

// ------------------------------------------------------------------- sampler

BitmapBilinearSampler::BitmapBilinearSampler(const IMG_PARAM& src, int wdst, int hdst, int path)
    : src_(src),
      wsrc_(src.roi_width),
      hsrc_(src.roi_height),
      wdst_(wdst),
      hdst_(hdst),
      stepy_(grid_step(src.roi_height, hdst)),
      path_(path),
      // The vector passes load both neighbours at once, which needs two columns.
      simd_columns_(path != kBitmapPathScalar && src.roi_width >= 2),
      cols_(wdst - 1),
      row_of_{-1, -1} {
    const int padded = (cols_ + 7) & ~7;
    off_.resize(padded);
    off1_.resize(padded);
    w_.assign(4 * static_cast<std::size_t>(padded), 0);
    const std::vector<GridTap> taps = grid_taps(wsrc_, wdst_);
    for (int c = 0; c < padded; ++c) {
        const GridTap& t = taps[c < cols_ ? c : cols_ - 1];
        off_[c] = 4 * t.s;
        off1_[c] = 4 * t.s1;
        if (c < cols_)
            for (int k = 0; k < 3; ++k) w_[4 * c + k] = static_cast<std::uint16_t>(8 * t.f);
    }
    for (auto& r : rows_) r.resize(4 * static_cast<std::size_t>(padded));
    if (simd_columns_ && path_ == kBitmapPathAvx2) {
        // Leading groups of four columns the pair kernel can take (the left
        // samples move right with c, so the groups that fit form a prefix).
        auto delta_ok = [&](int c, int& delta) {
            delta = (off_[c + 1] - off_[c]) / 4;
            return delta <= 2 && off_[c] / 4 + 3 <= wsrc_ - 1;
        };
        for (int c = 0; c < cols_; c += 4) {
            int d0, d1;
            if (!delta_ok(c, d0) || !delta_ok(c + 2, d1)) break;
            // Offsets stay below 4 * 2^19, so they fit 24 bits.
            group_.push_back(static_cast<std::uint64_t>(off_[c + 2]) << 32 |
                             static_cast<std::uint64_t>(3 * d0 + d1) << 24 |
                             static_cast<std::uint64_t>(off_[c]));
            pair_cols_ = c + 4;
        }
    }
}

const unsigned char* BitmapBilinearSampler::source_row(int sy) const {
    return bitmap_row(src_, sy);
}

int BitmapBilinearSampler::cached_slot(int sy) const {
    for (int i = 0; i < 2; ++i)
        if (row_of_[i] == sy) return i;
    return -1;
}

std::uint16_t* BitmapBilinearSampler::claim(int sy) {
    const int slot = next_slot_;
    next_slot_ = 1 - slot;
    row_of_[slot] = sy;
    return rows_[slot].data();
}

const std::uint16_t* BitmapBilinearSampler::filtered(int sy) {
    const int hit = cached_slot(sy);
    if (hit >= 0) {
        next_slot_ = 1 - hit;
        return rows_[hit].data();
    }
    std::uint16_t* out = claim(sy);
    const unsigned char* row = source_row(sy);
    if (simd_columns_ && path_ == kBitmapPathAvx2) {
        const int p = pair_cols_ < cols_ ? pair_cols_ : cols_;
        if (p > 0)
            bitmap_hrow_pairs_avx2(row, source_row(sy + 1 < hsrc_ ? sy + 1 : sy),
                                   group_.data(), w_.data(), pair_cols_ / 4,
                                   out);
        if (p < cols_)
            bitmap_hrow_avx2(row, off_.data() + p, w_.data() + 4 * p, cols_ - p, out + 4 * p);
    } else if (simd_columns_) {
        bitmap_hrow_sse2(row, off_.data(), w_.data(), cols_, out);
    } else {
        hrow_scalar(row, off_.data(), off1_.data(), w_.data(), cols_, out);
    }
    return out;
}

void BitmapBilinearSampler::row(int r, unsigned char* out) {
    if (r < hdst_ - 1) {
        const int pos = static_cast<int>(static_cast<long long>(r) * stepy_);
        const int sy = grid_int(pos), fy = grid_frac(pos);
        const std::uint16_t* top = filtered(sy);
        // fy is 0 whenever sy is the last source row.
        const int fused_cols = pair_cols_ < cols_ ? pair_cols_ : cols_ & ~3;
        const bool fuse = fy && simd_columns_ && cached_slot(sy + 1) < 0 &&
                          (path_ == kBitmapPathSse2 || fused_cols > 0);
        if (fuse) {
            // Filter the lower row and blend it with the upper one in one pass.
            next_slot_ = row_of_[0] == sy ? 1 : 0;
            std::uint16_t* bottom = claim(sy + 1);
            const unsigned char* row = source_row(sy + 1);
            if (path_ == kBitmapPathSse2) {
                bitmap_hrow_blend_sse2(row, off_.data(), w_.data(), cols_, top, fy, bottom, out);
            } else {
                bitmap_hrow_blend_pairs_avx2(row, source_row(sy + 2 < hsrc_ ? sy + 2 : sy + 1),
                                             group_.data(), w_.data(),
                                             fused_cols / 4, top, fy, bottom, out);
                if (fused_cols < cols_) {
                    bitmap_hrow_avx2(row, off_.data() + fused_cols, w_.data() + 4 * fused_cols,
                                     cols_ - fused_cols, bottom + 4 * fused_cols);
                    bitmap_vrow_avx2(top + 4 * fused_cols, bottom + 4 * fused_cols, fy,
                                     cols_ - fused_cols, out + 4 * fused_cols);
                }
            }
        } else {
            const std::uint16_t* bottom = fy ? filtered(sy + 1) : top;
            if (path_ == kBitmapPathAvx2)
                bitmap_vrow_avx2(top, bottom, fy, cols_, out);
            else if (path_ == kBitmapPathSse2)
                bitmap_vrow_sse2(top, bottom, fy, cols_, out);
            else
                vrow_scalar(top, bottom, fy, cols_, out);
        }
        copy_pixel(out + 4 * cols_, source_row(sy) + 4 * (wsrc_ - 1));
    } else {
        const unsigned char* l = source_row(hsrc_ - 1);
        if (path_ != kBitmapPathScalar)
            bitmap_gather_sse2(l, off_.data(), cols_, out);
        else
            gather_scalar(l, off_.data(), cols_, out);
        copy_pixel(out + 4 * cols_, l + 4 * (wsrc_ - 1));
    }
}

// ------------------------------------------------------------- SSE2 passes

void bitmap_hrow_sse2(const unsigned char* row, const std::int32_t* off, const std::uint16_t* w,
                      int n, std::uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    for (int c = 0; c < n; c += 2) {
        const __m128i l0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + off[c]));
        const __m128i l1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + off[c + 1]));
        const __m128i x = _mm_unpacklo_epi32(l0, l1);  // left c, left c+1, right c, right c+1
        const __m128i p0 = _mm_unpacklo_epi8(x, zero);
        const __m128i p1 = _mm_unpackhi_epi8(x, zero);
        __m128i d = _mm_sub_epi16(p1, p0);
        d = _mm_add_epi16(d, d);  // 2d * 8f = d * f * 16: the high half is floor(d * f / 4096)
        const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 4 * c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c),
                         _mm_add_epi16(p0, _mm_mulhi_epi16(d, wv)));
    }
}

// Vertical blend of four pixels (16 samples) of two horizontally filtered
// rows: top + floor((bottom - top) * fy / 4096), with wv holding 8 * fy in the
// colour lanes. mulhi(2d, 8f) is exactly floor(d * f / 4096).
static inline void vblend4_sse2(const std::uint16_t* top, const std::uint16_t* bottom,
                                __m128i wv, unsigned char* dst) {
    const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
    const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 8));
    __m128i d0 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom)), t0);
    __m128i d1 = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 8)), t1);
    d0 = _mm_add_epi16(d0, d0);
    d1 = _mm_add_epi16(d1, d1);
    const __m128i v0 = _mm_add_epi16(t0, _mm_mulhi_epi16(d0, wv));
    const __m128i v1 = _mm_add_epi16(t1, _mm_mulhi_epi16(d1, wv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(v0, v1));
}

void bitmap_vrow_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst) {
    const short wy = static_cast<short>(8 * fy);
    const __m128i wv = _mm_set_epi16(0, wy, wy, wy, 0, wy, wy, wy);
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        vblend4_sse2(top + 4 * c, bottom + 4 * c, wv, dst + 4 * c);
    }
    vrow_scalar(top + 4 * c, bottom + 4 * c, fy, n - c, dst + 4 * c);
}

void bitmap_hrow_blend_sse2(const unsigned char* row, const std::int32_t* off,
                            const std::uint16_t* w, int n, const std::uint16_t* top, int fy,
                            std::uint16_t* bottom, unsigned char* dst) {
    const short wy = static_cast<short>(8 * fy);
    const __m128i wv = _mm_set_epi16(0, wy, wy, wy, 0, wy, wy, wy);
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        bitmap_hrow_sse2(row, off + c, w + 4 * c, 4, bottom + 4 * c);
        vblend4_sse2(top + 4 * c, bottom + 4 * c, wv, dst + 4 * c);
    }
    if (c < n) {
        bitmap_hrow_sse2(row, off + c, w + 4 * c, n - c, bottom + 4 * c);
        vrow_scalar(top + 4 * c, bottom + 4 * c, fy, n - c, dst + 4 * c);
    }
}

void bitmap_gather_sse2(const unsigned char* row, const std::int32_t* off, int n,
                        unsigned char* dst) {
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        int p[4];
        for (int i = 0; i < 4; ++i) std::memcpy(&p[i], row + off[c + i], 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * c),
                         _mm_setr_epi32(p[0], p[1], p[2], p[3]));
    }
    gather_scalar(row, off + c, n - c, dst + 4 * c);
}

// ------------------------------------------------------------ kernels by path

void dib_resize_bilinear_path(const IMG_PARAM& src, IMG_PARAM& dst, int path) {
    BitmapBilinearSampler sampler(src, dst.roi_width, dst.roi_height, path);
    for (int r = 0; r < dst.roi_height; ++r) sampler.row(r, bitmap_row(dst, r));
}

void dib_resize_near_path(const IMG_PARAM& src, IMG_PARAM& dst, int path) {
    const int ws = src.roi_width, hs = src.roi_height;
    const int wd = dst.roi_width, hd = dst.roi_height;
    const int cols = wd - 1;
    std::vector<std::int32_t> off(cols);
    const int stepx = grid_step(ws, wd), stepy = grid_step(hs, hd);
    int px = 0;
    for (int c = 0; c < cols; ++c, px += stepx) off[c] = 4 * grid_int(px);
    // AVX2: leading blocks of eight columns whose two groups of four each lie
    // within one 32-byte load inside the row.
    std::vector<std::int32_t> block_off, block_idx;
    int blocks = 0;
    if (path == kBitmapPathAvx2) {
        auto group_ok = [&](int c) {
            return off[c] / 4 + 7 <= ws - 1 && (off[c + 3] - off[c]) / 4 <= 7;
        };
        for (int c = 0; c + 8 <= cols && group_ok(c) && group_ok(c + 4); c += 8, ++blocks) {
            block_off.push_back(off[c]);
            block_off.push_back(off[c + 4]);
            for (int i = 0; i < 8; ++i) block_idx.push_back((off[c + i] - off[c + (i & 4)]) / 4);
        }
    }
    auto gather = [&](const unsigned char* row, unsigned char* d) {
        if (blocks > 0)
            bitmap_gather_blocks_avx2(row, block_off.data(), block_idx.data(), blocks, d);
        const int done = 8 * blocks;
        if (path != kBitmapPathScalar)
            bitmap_gather_sse2(row, off.data() + done, cols - done, d + 4 * done);
        else
            gather_scalar(row, off.data(), cols, d);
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

}  // namespace vframe_internal

using namespace vframe_internal;

int DIB_ResizeNear(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    dib_resize_near_path(src, dst, bitmap_path_for_cpu());
    return 1;
}

int DIB_ResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    dib_resize_bilinear_path(src, dst, bitmap_path_for_cpu());
    return 1;
}

int ImageResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION interp) {
    switch (static_cast<int>(interp)) {
        case INTERPOLATION_DEFAULT:
        case INTERPOLATION_BILINEAR:
            return DIB_ResizeBiLiner(src, dst);
        case INTERPOLATION_NEAREST:
            return DIB_ResizeNear(src, dst);
        case INTERPOLATION_CONVOLVE:
            return bitmap_resize_cubic(src, dst);
        default:
            return 0;
    }
}
