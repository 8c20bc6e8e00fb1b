// Internal pieces of the 32-bit bitmap, alpha and mask kernels: the
// straightforward reference kernels, the row sampler behind the fast paths and
// the per-instruction-set row kernels. Not exported; tests reach them through
// the static build of the library.
#ifndef VFRAME_IMAGERESIZE_DIBRESIZE_INTERNAL_H
#define VFRAME_IMAGERESIZE_DIBRESIZE_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../vframe_common.h"

namespace vframe_internal {

// Row paths, slowest first.
enum BitmapPath { kBitmapPathScalar = 0, kBitmapPathSse2 = 1, kBitmapPathAvx2 = 2 };
// The path the processor allows: scalar below SSE2, AVX2 where present.
int bitmap_path_for_cpu();

// The checks every bottom-up bitmap kernel makes before touching a pixel.
bool bitmap_arguments_ok(const IMG_PARAM& src, const IMG_PARAM& dst);

// Straightforward kernels, one pixel at a time: the reference for every fast
// path. Same refusals and results as the exported kernels.
int dib_resize_near_reference(const IMG_PARAM& src, IMG_PARAM& dst);
int dib_resize_bilinear_reference(const IMG_PARAM& src, IMG_PARAM& dst);
int dib_alpha_resize_reference(const IMG_PARAM& src, IMG_PARAM& dst);
int stretch_mask_bilinear_reference(const IMG_PARAM& mask, IMG_PARAM& dst);
int stretch_mask_near_reference(const IMG_PARAM& mask, IMG_PARAM& dst);

// The straightforward bilinear walk over the destination region that the
// reference kernels share: put(d, s) for each region pixel d with the 4 bytes
// s the bilinear kernel gives it (colour blended, alpha of the upper-left
// sample; the last column the row's last source pixel, the last row nearest
// samples of the last source row).
using BitmapPut = void (*)(unsigned char* d, const unsigned char* s);
void bitmap_bilinear_walk(const IMG_PARAM& src, IMG_PARAM& dst, BitmapPut put);

// The kernels on a chosen path (arguments already checked by the caller).
void dib_resize_near_path(const IMG_PARAM& src, IMG_PARAM& dst, int path);
void dib_resize_bilinear_path(const IMG_PARAM& src, IMG_PARAM& dst, int path);
void dib_alpha_resize_path(const IMG_PARAM& src, IMG_PARAM& dst, int path);
void stretch_mask_bilinear_path(const IMG_PARAM& mask, IMG_PARAM& dst, int path);

// Produces the rows of the bilinear resize of a source region (checked, 4
// bytes per pixel) into wdst x hdst pixels, row by row. Horizontally filtered
// source rows are kept for the next destination row, so each source row is
// filtered once while the rows are asked for in order.
class BitmapBilinearSampler {
public:
    BitmapBilinearSampler(const IMG_PARAM& src, int wdst, int hdst, int path);
    // Writes the wdst pixels of destination row r to out.
    void row(int r, unsigned char* out);

private:
    const std::uint16_t* filtered(int sy);
    int cached_slot(int sy) const;
    std::uint16_t* claim(int sy);
    const unsigned char* source_row(int sy) const;

    const IMG_PARAM& src_;
    int wsrc_, hsrc_, wdst_, hdst_, stepy_, path_;
    bool simd_columns_;
    int cols_;                       // wdst - 1 sampled columns
    std::vector<std::int32_t> off_;  // 4 * s per column (padded to whole vectors)
    std::vector<std::int32_t> off1_; // 4 * s1 per column
    std::vector<std::uint16_t> w_;   // per column: 8f, 8f, 8f, 0
    std::vector<std::uint64_t> group_;    // per four columns, bitmap_hrow_pairs_avx2
    int pair_cols_ = 0;                   // leading columns that kernel takes
    std::vector<std::uint16_t> rows_[2];
    int row_of_[2];
    int next_slot_ = 0;
};

// Horizontal pass: out[4c + k] = A[s].k + floor((A[s + 1].k - A[s].k) * f / 4096)
// for the colour bytes, out[4c + 3] = A[s].3; w holds 8f per lane (0 for
// alpha). Reads 8 bytes at row + off[c]. n columns, rounded up to the vector.
void bitmap_hrow_sse2(const unsigned char* row, const std::int32_t* off, const std::uint16_t* w,
                      int n, std::uint16_t* out);
void bitmap_hrow_avx2(const unsigned char* row, const std::int32_t* off, const std::uint16_t* w,
                      int n, std::uint16_t* out);
// The same for groups of four columns in two pairs (c, c + 1), c even, whose
// left samples lie at most 2 pixels apart and whose 16 bytes from the pair's
// first left sample lie in the row: one load per pair. group[g] packs the byte
// offsets of the two pairs of group g (bits 0-23 and 32-63) and their shape
// 3 * delta0 + delta1 (bits 24-31), the deltas in pixels; w holds 8f per lane.
// The same columns of ahead, the row to be filtered next, are fetched into the
// cache on the way.
void bitmap_hrow_pairs_avx2(const unsigned char* row, const unsigned char* ahead,
                            const std::uint64_t* group, const std::uint16_t* w, int groups,
                            std::uint16_t* out);
// bitmap_hrow_sse2 over a lower row fused with the vertical pass: writes the
// filtered row to bottom and blends it with top at fy into n pixels of dst.
void bitmap_hrow_blend_sse2(const unsigned char* row, const std::int32_t* off,
                            const std::uint16_t* w, int n, const std::uint16_t* top, int fy,
                            std::uint16_t* bottom, unsigned char* dst);
// The pair pass over a lower row, fused with the vertical pass: writes the
// filtered row to bottom and blends it with top at fy into 4 * groups pixels
// of dst.
void bitmap_hrow_blend_pairs_avx2(const unsigned char* row, const unsigned char* ahead,
                                  const std::uint64_t* group, const std::uint16_t* w, int groups,
                                  const std::uint16_t* top, int fy, std::uint16_t* bottom,
                                  unsigned char* dst);
// Vertical pass of n pixels: top + floor((bottom - top) * fy / 4096) per colour
// byte, alpha from top. Writes exactly n pixels to dst.
void bitmap_vrow_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst);
void bitmap_vrow_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst);
// Nearest copy of n pixels: dst pixel c = row pixel at byte offset off[c].
// (Also the AVX2 path's: a vector gather is slower than four loads here.)
void bitmap_gather_sse2(const unsigned char* row, const std::int32_t* off, int n,
                        unsigned char* dst);
// Nearest copy of 8 pixels per block from two 32-byte loads: block b takes
// its pixels 0-3 from row + block_off[2b] and 4-7 from row + block_off[2b + 1],
// pixel i being the dword block_idx[8b + i] of its load.
void bitmap_gather_blocks_avx2(const unsigned char* row, const std::int32_t* block_off,
                               const std::int32_t* block_idx, int blocks, unsigned char* dst);
// Mask rows: m = top + floor((bottom - top) * fy / 4096) for whole groups of
// eight of the n pixels; m = 0 clears dst pixel c, otherwise its alpha becomes
// alpha * m / 255. Returns the pixels done.
int mask_vrow_apply_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                         unsigned char* dst);
// Alpha composite of n sample pixels s over dst pixels d, with a = s.3:
// d.k = (d.k * (255 - a) + s.k * a) / 255, d.3 = a + (d.3 * (255 - a)) / 255.
void alpha_composite_scalar(unsigned char* dst, const unsigned char* sample, int n);
void alpha_composite_sse2(unsigned char* dst, const unsigned char* sample, int n);
void alpha_composite_avx2(unsigned char* dst, const unsigned char* sample, int n);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_DIBRESIZE_INTERNAL_H
