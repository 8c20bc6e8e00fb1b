// Internal pieces of the 8-bit plane and chroma-plane resizes: the row kernels
// shared by the fast bilinear paths (byte-at-a-time, SSE2, AVX2), the
// straightforward reference kernels the tests hold the fast paths to, and a
// test hook. Not installed, not exported.
#ifndef VFRAME_IMAGERESIZE_PLANE8_KERNELS_H
#define VFRAME_IMAGERESIZE_PLANE8_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "../vframe_common.h"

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

// Horizontal blend of one source row into 16-bit values.
using BlendRowFn = void (*)(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
// Vertical blend of two blended rows, stored as bytes:
//   dst[c] = top[c] + floor((bot[c] - top[c]) * fy / 4096), fy8 = 8 * fy.
using BlendColsFn = void (*)(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                             std::uint8_t* dst);

struct BlendOps {
    BlendRowFn row;
    BlendColsFn cols;
    bool shuffles;  // the row kernel takes byte-shuffle controls
};

void blend_row_c(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
void blend_cols_c(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                  std::uint8_t* dst);
void blend_row_sse2(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
void blend_cols_sse2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst);
void blend_row_avx2(const std::uint8_t* row, const BlendTaps& taps, std::int16_t* out);
void blend_cols_avx2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst);

// The row kernels for this processor: AVX2 when cpu_has_avx2(), SSE2 at
// instruction-set level 2 or above, byte-at-a-time otherwise.
BlendOps select_blend_ops();

// Shuffle controls for the AVX2 row kernel: 16 columns at a time, each half of
// 8 columns read from one 16-byte window starting at its first x0, which must
// hold all 8 pairs and end inside the readable bytes (row[x0[npair - 1] + 1]
// is the last one). Covers the longest such run of whole blocks from column 0;
// returns its column count. shuf holds 2 * npair bytes.
int build_pair_shuffles(const std::int32_t* x0, int npair, std::uint8_t* shuf);

template <class T>
std::unique_ptr<T[]> try_alloc(std::size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// Builds the shuffle controls into `shuf` when the row kernel takes them;
// false when their memory cannot be had.
inline bool prepare_shuffles(const BlendOps& ops, BlendTaps& taps,
                             std::unique_ptr<std::uint8_t[]>& shuf) {
    if (!ops.shuffles || taps.npair < 16) return true;
    shuf = try_alloc<std::uint8_t>(2 * static_cast<std::size_t>(taps.npair));
    if (!shuf) return false;
    taps.shuf = shuf.get();
    taps.nshuf = build_pair_shuffles(taps.x0, taps.npair, shuf.get());
    return true;
}

// Horizontally blended source rows, two at a time, so that destination rows
// sharing a source row blend it once.
class BlendedRowCache {
public:
    BlendedRowCache(BlendRowFn fn, const BlendTaps& taps)
        : buf_(try_alloc<std::int16_t>(2 * static_cast<std::size_t>(taps.n))), fn_(fn),
          taps_(taps) {
        rows_[0] = buf_.get();
        rows_[1] = buf_ ? buf_.get() + taps.n : nullptr;
    }
    bool ok() const { return buf_ != nullptr; }

    // Blended row of source row `key` (at `row`) in the first slot.
    const std::int16_t* first(long long key, const std::uint8_t* row) {
        if (keys_[0] != key) {
            if (keys_[1] == key) {
                std::swap(rows_[0], rows_[1]);
                std::swap(keys_[0], keys_[1]);
            } else {
                fn_(row, taps_, rows_[0]);
                keys_[0] = key;
            }
        }
        return rows_[0];
    }
    // Blended row of another source row in the second slot.
    const std::int16_t* second(long long key, const std::uint8_t* row) {
        if (keys_[1] != key) {
            fn_(row, taps_, rows_[1]);
            keys_[1] = key;
        }
        return rows_[1];
    }

private:
    std::unique_ptr<std::int16_t[]> buf_;
    BlendRowFn fn_;
    BlendTaps taps_;
    std::int16_t* rows_[2];
    long long keys_[2] = {-1, -1};
};

// dst[c] = src[x[c]] for c < n.
void gather_row(const std::uint8_t* src, const std::int32_t* x, int n, std::uint8_t* dst);

// A column table for gather_row, x never decreasing, with optional byte-shuffle
// controls of the AVX2 form for its first nshuf columns (a multiple of 16;
// 32 bytes per 16 columns).
struct GatherTaps {
    const std::int32_t* x;
    int n;
    const std::uint8_t* shuf;
    int nshuf;
};

void gather_row_avx2(const std::uint8_t* src, const GatherTaps& taps, std::uint8_t* dst);

// Shuffle controls for gather_row_avx2: each half of 16 columns reads the
// 16-byte window starting at its first x, which must hold all 8 samples and
// end at or before src[x[n - 1]]. Covers the longest run of whole blocks from
// column 0; returns its column count. shuf holds 2 * n bytes.
int build_gather_shuffles(const std::int32_t* x, int n, std::uint8_t* shuf);

// Sets up the AVX2 gather when this processor runs it and its controls can
// be had; otherwise the taps stay plain.
GatherTaps prepare_gather(const std::int32_t* x, int n, std::unique_ptr<std::uint8_t[]>& shuf);

inline void run_gather(const std::uint8_t* src, const GatherTaps& taps, std::uint8_t* dst) {
    if (taps.nshuf > 0) {
        gather_row_avx2(src, taps, dst);
    } else {
        gather_row(src, taps.x, taps.n, dst);
    }
}

// Straightforward forms of the exported kernels, pixel by pixel, with the same
// refusals and results.
int ref_ResizeBiLiner8(IMG_PARAM const& src, IMG_PARAM& dst);
int ref_ResizeNear8(IMG_PARAM const& src, IMG_PARAM& dst);
int ref_ResizeBiLinerY_Simulate(IMG_PARAM const& src, IMG_PARAM& dst);
int ref_ResizeBiLinerUV(IMG_PARAM const& src, IMG_PARAM& dst);
int ref_ResizeNearUV(IMG_PARAM const& src, IMG_PARAM& dst);

// Makes the next index-table allocation of DIB_ResizeNear8 fail (true), so
// tests can see how the failure is reported.
void fail_near8_tables_for_testing(bool fail);

}  // namespace vframe_internal

#endif  // VFRAME_IMAGERESIZE_PLANE8_KERNELS_H
