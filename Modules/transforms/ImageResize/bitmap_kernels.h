// Row kernels of the 32-bit bitmap, alpha and mask resizes: a byte-at-a-time
// form (_c) and vector forms (_sse2, _avx2) of one signature each, and the
// kernel tables an entry point fills from the processor path. Declarations and
// plain records only: the AVX2 units include this header.
//
// Pixels are 4 bytes, bytes 0..2 colour and byte 3 alpha. Filtered rows hold
// one 16-bit lane per byte. A vector form handles whole vectors and finishes
// the row with its byte twin (row_any.h). The AVX2 forms with a fast case for
// some columns (column groups, gather blocks) leave the other columns to their
// plain vector form.
#ifndef VFRAME_IMAGERESIZE_BITMAP_KERNELS_H
#define VFRAME_IMAGERESIZE_BITMAP_KERNELS_H

#include <cstdint>

#include "../cpu_path.h"
#include "../vframe_common.h"

namespace vframe_internal {

// The sampled columns of a bilinear bitmap row. Column c blends the pixels at
// byte offsets off[c] and off1[c] of a row with w[4c + k] = 8f in the colour
// lanes and 0 in the alpha lane. The vector forms load both pixels at off[c]
// (off1[c] = off[c] + 4 there). The AVX2 forms take the first 4 * groups
// columns in groups of four (two pairs of columns whose 16 bytes from the
// pair's first left pixel lie in the row): group[g] packs the byte offsets of
// the two pairs (bits 0-23 and 32-63) and their shape 3 * delta0 + delta1
// (bits 24-31), the deltas being the pairs' left-pixel distances.
struct BitmapColumns {
    const std::int32_t* off;
    const std::int32_t* off1;
    const std::uint16_t* w;
    int n;
    const std::uint64_t* group;
    int groups;
};

// Columns from c on, without groups.
static inline BitmapColumns bitmap_columns_from(const BitmapColumns& k, int c) {
    return BitmapColumns{k.off + c, k.off1 + c, k.w + 4 * c, k.n - c, nullptr, 0};
}

// Nearest copy: pixel c of the row at byte offset off[c]. The AVX2 form takes
// the first 8 * blocks columns from two 32-byte loads per block: pixels 0-3 of
// block b from row + block_off[2b], 4-7 from row + block_off[2b + 1], pixel i
// being dword block_idx[8b + i] of its load.
struct BitmapGatherColumns {
    const std::int32_t* off;
    int n;
    const std::int32_t* block_off;
    const std::int32_t* block_idx;
    int blocks;
};

static inline BitmapGatherColumns bitmap_gather_from(const BitmapGatherColumns& k, int c) {
    return BitmapGatherColumns{k.off + c, k.n - c, nullptr, nullptr, 0};
}

// Horizontal pass of n columns: out[4c + k] = A[s].k + floor((A[s1].k - A[s].k)
// * f / 4096) for the colour bytes, out[4c + 3] = A[s].3. ahead is the row to be
// filtered next; the AVX2 form fetches its columns into the cache.
using BitmapHRowFn = void (*)(const unsigned char* row, const unsigned char* ahead,
                              const BitmapColumns& cols, std::uint16_t* out);
// Vertical pass of n pixels: top + floor((bottom - top) * fy / 4096) per colour
// byte, alpha from top.
using BitmapVRowFn = void (*)(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                              unsigned char* dst);
// The horizontal pass of a lower row into bottom, fused with the vertical pass
// that blends it with top at fy into dst.
using BitmapHVRowFn = void (*)(const unsigned char* row, const unsigned char* ahead,
                               const BitmapColumns& cols, const std::uint16_t* top, int fy,
                               std::uint16_t* bottom, unsigned char* dst);
using BitmapGatherFn = void (*)(const unsigned char* row, const BitmapGatherColumns& cols,
                                unsigned char* dst);

void bitmap_hrow_c(const unsigned char* row, const unsigned char* ahead, const BitmapColumns& cols,
                   std::uint16_t* out);
void bitmap_hrow_sse2(const unsigned char* row, const unsigned char* ahead,
                      const BitmapColumns& cols, std::uint16_t* out);
void bitmap_hrow_avx2(const unsigned char* row, const unsigned char* ahead,
                      const BitmapColumns& cols, std::uint16_t* out);
void bitmap_vrow_c(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                   unsigned char* dst);
void bitmap_vrow_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst);
void bitmap_vrow_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst);
void bitmap_hvrow_sse2(const unsigned char* row, const unsigned char* ahead,
                       const BitmapColumns& cols, const std::uint16_t* top, int fy,
                       std::uint16_t* bottom, unsigned char* dst);
void bitmap_hvrow_avx2(const unsigned char* row, const unsigned char* ahead,
                       const BitmapColumns& cols, const std::uint16_t* top, int fy,
                       std::uint16_t* bottom, unsigned char* dst);
void bitmap_gather_c(const unsigned char* row, const BitmapGatherColumns& cols, unsigned char* dst);
void bitmap_gather_sse2(const unsigned char* row, const BitmapGatherColumns& cols,
                        unsigned char* dst);
void bitmap_gather_avx2(const unsigned char* row, const BitmapGatherColumns& cols,
                        unsigned char* dst);

struct BitmapKernels {
    BitmapHRowFn hrow;
    BitmapVRowFn vrow;
    BitmapHVRowFn hvrow;  // none on the byte path: hrow, then vrow
    BitmapGatherFn gather;
    bool pair_groups;    // hrow and hvrow take column groups
    bool gather_blocks;  // gather takes blocks
};

// The kernels of path for source bitmap src. The vector horizontal passes load
// both neighbours at once, so a source region one pixel wide keeps the byte
// form of them.
BitmapKernels bitmap_kernels(CpuPath path, const IMG_PARAM& src);

// Alpha composite of n sample pixels s over dst pixels d, with a = s.3:
// d.k = (d.k * (255 - a) + s.k * a) / 255, d.3 = a + (d.3 * (255 - a)) / 255.
using AlphaCompositeFn = void (*)(unsigned char* dst, const unsigned char* sample, int n);

void alpha_composite_c(unsigned char* dst, const unsigned char* sample, int n);
void alpha_composite_sse2(unsigned char* dst, const unsigned char* sample, int n);
void alpha_composite_avx2(unsigned char* dst, const unsigned char* sample, int n);

struct AlphaKernels {
    BitmapKernels sample;  // the bilinear rows composited
    AlphaCompositeFn composite;
};

AlphaKernels alpha_kernels(CpuPath path, const IMG_PARAM& src);

// Sampled columns of a mask row: column c blends the samples at byte offsets
// off[c] and off1[c] with w[c] = 8f. The vector form loads both samples at
// off[c] (8-bit samples, off1[c] = off[c] + 1).
struct MaskColumns {
    const std::int32_t* off;
    const std::int32_t* off1;
    const std::uint16_t* w;
    int n;
};

// Horizontal pass of a mask row: out[c] = (A[s] * (4096 - f) + A[s1] * f) / 4096.
using MaskHRowFn = void (*)(const unsigned char* row, const MaskColumns& cols, std::uint16_t* out);
// Vertical pass and application of n mask values: m = top + floor((bottom - top)
// * fy / 4096); m = 0 clears dst pixel c, otherwise its alpha becomes
// alpha * m / 255.
using MaskVRowApplyFn = void (*)(const std::uint16_t* top, const std::uint16_t* bottom, int fy,
                                 int n, unsigned char* dst);

void mask_hrow_c(const unsigned char* row, const MaskColumns& cols, std::uint16_t* out);
void mask_hrow_sse2(const unsigned char* row, const MaskColumns& cols, std::uint16_t* out);
void mask_vrow_apply_c(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                       unsigned char* dst);
void mask_vrow_apply_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                          unsigned char* dst);
void mask_vrow_apply_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                          unsigned char* dst);

struct MaskKernels {
    MaskHRowFn hrow;
    MaskVRowApplyFn vrow_apply;
};

// The kernels of path for mask: the vector horizontal pass needs 8-bit samples
// and a region at least two samples wide.
MaskKernels mask_kernels(CpuPath path, const IMG_PARAM& mask);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_BITMAP_KERNELS_H
