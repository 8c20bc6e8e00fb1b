// Row kernels of the 8-bit plane and chroma-plane resizes: byte-at-a-time (_c),
// SSE2 and AVX2 forms of one signature each, and the kernel table an entry
// point fills from the processor path. Declarations and plain records only:
// the AVX2 unit includes this header. A vector form handles whole vectors and
// finishes the row with its byte twin (row_any.h); the AVX2 forms leave the
// columns that have no shuffle controls to the SSE2 form (blend) or the byte
// form (gather).
#ifndef VFRAME_IMAGERESIZE_PLANE8_KERNELS_H
#define VFRAME_IMAGERESIZE_PLANE8_KERNELS_H

#include <cstdint>

#include "../cpu_path.h"

namespace vframe_internal {

// Per-call column taps of a horizontal blend. For column c:
//   out[c] = row[x0[c]] + floor((row[x0[c] + 1] - row[x0[c]]) * f / 4096)
// with w8[c] = 8 * f (f in 0..4095), which equals
// (row[x0] * (4096 - f) + row[x0 + 1] * f) / 4096 truncated. x0 never
// decreases. Columns c < npair may read row[x0[c] + 1]; columns from npair on
// have w8[c] = 0 and read row[x0[c]] only.
struct BlendTaps {
    const std::int32_t* x0;
    const std::int16_t* w8;
    int npair;
    int n;
    // Optional byte-shuffle controls of the AVX2 row kernel for the first
    // nshuf columns (a multiple of 16), 32 bytes per 16 columns; see
    // build_pair_shuffles.
    const std::uint8_t* shuf;
    int nshuf;
};

// The taps from column c on, without shuffle controls.
static inline BlendTaps blend_taps_from(const BlendTaps& t, int c) {
    return BlendTaps{t.x0 + c, t.w8 + c, t.npair > c ? t.npair - c : 0, t.n - c, nullptr, 0};
}

// A column table of a gather, x never decreasing, with optional byte-shuffle
// controls of the AVX2 form for its first nshuf columns (a multiple of 16;
// 32 bytes per 16 columns).
struct GatherTaps {
    const std::int32_t* x;
    int n;
    const std::uint8_t* shuf;
    int nshuf;
};

static inline GatherTaps gather_taps_from(const GatherTaps& t, int c) {
    return GatherTaps{t.x + c, t.n - c, nullptr, 0};
}

// Horizontal blend of one source row into 16-bit values.
using BlendRowFn = void (*)(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
// Vertical blend of two blended rows, stored as bytes:
//   dst[c] = top[c] + floor((bot[c] - top[c]) * fy / 4096), fy8 = 8 * fy.
using BlendColsFn = void (*)(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                             std::uint8_t* dst);
// dst[c] = src[x[c]] for c < n.
using GatherRowFn = void (*)(const std::uint8_t* src, const GatherTaps& taps, std::uint8_t* dst);
// out[i] = (a[i] + b[i] + c[i] + d[i]) / 4, truncated.
using Mean4Fn = void (*)(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                         const std::uint8_t* d, int n, std::uint8_t* out);

void blend_row_c(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
void blend_row_sse2(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
void blend_row_avx2(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
void blend_cols_c(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                  std::uint8_t* dst);
void blend_cols_sse2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst);
void blend_cols_avx2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst);
void gather_row_c(const std::uint8_t* src, const GatherTaps& taps, std::uint8_t* dst);
void gather_row_avx2(const std::uint8_t* src, const GatherTaps& taps, std::uint8_t* dst);
void mean4_c(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
             const std::uint8_t* d, int n, std::uint8_t* out);
void mean4_sse2(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                const std::uint8_t* d, int n, std::uint8_t* out);

struct Plane8Kernels {
    BlendRowFn blend_row;
    BlendColsFn blend_cols;
    GatherRowFn gather_row;
    Mean4Fn mean4;
    bool shuffles;  // blend_row and gather_row take byte-shuffle controls
};

Plane8Kernels plane8_kernels(CpuPath path);

// Shuffle controls for blend_row_avx2: 16 columns at a time, each half of 8
// columns read from one 16-byte window starting at its first x0, which must
// hold all 8 pairs and end inside the readable bytes (row[x0[npair - 1] + 1]
// is the last one). Covers the longest such run of whole blocks from column 0;
// returns its column count. shuf holds 2 * npair bytes.
int build_pair_shuffles(const std::int32_t* x0, int npair, std::uint8_t* shuf);

// Shuffle controls for gather_row_avx2: each half of 16 columns reads the
// 16-byte window starting at its first x, which must hold all 8 samples and
// end at or before src[x[n - 1]]. Covers the longest run of whole blocks from
// column 0; returns its column count. shuf holds 2 * n bytes.
int build_gather_shuffles(const std::int32_t* x, int n, std::uint8_t* shuf);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_PLANE8_KERNELS_H
