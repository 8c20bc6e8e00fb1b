// Row kernels of the bilinear and nearest 32-bit bitmap resizes: the
// byte-at-a-time forms, their SSE2 forms and the kernel table. The AVX2 forms
// are in bitmap_rows_avx2.cpp.
#include <cstring>

#include "row_any.h"
#include "bitmap_kernels.h"
#include "fixed_grid.h"
#include "simd128.h"

namespace vframe_internal {

// Resamples rows of 4-byte pixels in two passes. The horizontal pass blends neighbouring source
// pixels into a row of 16-bit lanes, four per column, and the vertical pass blends two such rows
// into destination bytes. The fourth byte of a pixel is not blended but taken from the left and
// upper sample. The SSE2 forms work on whole vectors of columns and leave the remainder to the
// byte-at-a-time forms, so both must agree to the byte. bitmap_kernels picks the set for a CPU
// path, and the bilinear sampler calls through that table.
void bitmap_hrow_c(const unsigned char* row, const unsigned char*, const BitmapColumns& cols,
                   std::uint16_t* out) {
    const std::int32_t* off = cols.off;
    const std::int32_t* off1 = cols.off1;
    const std::uint16_t* w = cols.w;
    for (int c = 0, n = cols.n; c < n; ++c) {
        const unsigned char* p0 = row + off[c];
        const unsigned char* p1 = row + off1[c];
        // Weights are stored as 8 * f, the scale the vector blend takes; the shift recovers f for
        // grid_blend. A fraction of 1024 is stored as 8192.
        const int f = w[4 * c] >> 3;
        for (int k = 0; k < 3; ++k)
            out[4 * c + k] = static_cast<std::uint16_t>(grid_blend(p0[k], p1[k], f));
        out[4 * c + 3] = p0[3];
    }
}

// Blends lane by lane and truncates: top 100, bottom 200 and fy 1024 give (100 * 3072 + 200 *
// 1024) >> 12 = 125. With fy 0 the result is top alone, which is why the sampler may then pass top
// for both rows.
void bitmap_vrow_c(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                   unsigned char* dst) {
    for (int i = 0; i < 4 * n; i += 4) {
        for (int k = 0; k < 3; ++k)
            dst[i + k] = static_cast<unsigned char>(grid_blend(top[i + k], bottom[i + k], fy));
        dst[i + 3] = static_cast<unsigned char>(top[i + 3]);
    }
}

// Copies whole pixels without blending; offsets are in bytes and may repeat when the row is
// enlarged.
void bitmap_gather_c(const unsigned char* row, const BitmapGatherColumns& cols,
                     unsigned char* dst) {
    const std::int32_t* off = cols.off;
    for (int c = 0, n = cols.n; c < n; ++c) std::memcpy(dst + 4 * c, row + off[c], 4);
}

namespace {

using namespace VFRAME_ISA;

// Columns c and c + 1: one 8-byte load holds each column's two neighbours.
inline void hrow_pair_sse2(const unsigned char* row, const std::int32_t* off,
                           const std::uint16_t* w, std::uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    // Each load reads the left pixel and the 4 bytes after it, so the right neighbour must lie
    // directly behind the left one. off1 is not consulted, which rules out one-column sources.
    const __m128i x = _mm_unpacklo_epi32(load64(row + off[0]), load64(row + off[1]));
    // x: left c, left c+1, right c, right c+1
    store128(out, blend12_128(_mm_unpacklo_epi8(x, zero), _mm_unpackhi_epi8(x, zero), load128(w)));
}

// 8 * fy in the colour lanes of two pixels, 0 in the alpha lanes.
inline __m128i vertical_weights_sse2(int fy) {
    // fy is at most 4095, so the weight is at most 32760 and still fits a signed 16-bit lane.
    const short wy = static_cast<short>(8 * fy);
    // The arguments run from the highest lane down, so the zeros land in lanes 7 and 3, the alpha
    // lanes, and the blend keeps the top row's alpha.
    return _mm_set_epi16(0, wy, wy, wy, 0, wy, wy, wy);
}

// Vertical blend of four pixels (16 lanes) of two filtered rows.
inline void vblend4_sse2(const std::uint16_t* top, const std::uint16_t* bottom, __m128i wv,
                         unsigned char* dst) {
    const __m128i v0 = blend12_128(load128(top), load128(bottom), wv);
    const __m128i v1 = blend12_128(load128(top + 8), load128(bottom + 8), wv);
    store128(dst, _mm_packus_epi16(v0, v1));
}

}  // namespace

void bitmap_hrow_sse2(const unsigned char* row, const unsigned char* ahead,
                      const BitmapColumns& cols, std::uint16_t* out) {
    const std::int32_t* off = cols.off;
    const std::uint16_t* w = cols.w;
    any_row<2>(
        cols.n,
        [&](int whole) {
            // Offsets advance by one per column, weights and output by four.
            for (int c = 0; c < whole; c += 2) hrow_pair_sse2(row, off + c, w + 4 * c, out + 4 * c);
        },
        [&](int from, int) {
            bitmap_hrow_c(row, ahead, bitmap_columns_from(cols, from), out + 4 * from);
        });
}

void bitmap_vrow_sse2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst) {
    const __m128i wv = vertical_weights_sse2(fy);
    any_row<4>(
        n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 4)
                vblend4_sse2(top + 4 * c, bottom + 4 * c, wv, dst + 4 * c);
        },
        [&](int from, int to) {
            bitmap_vrow_c(top + 4 * from, bottom + 4 * from, fy, to - from, dst + 4 * from);
        });
}

// Filters the lower source row and blends it with top in one pass. bottom is an output as well:
// the sampler passes a claimed cache row here and can use it as the top row of a later destination
// row, so it must be filled completely.
void bitmap_hvrow_sse2(const unsigned char* row, const unsigned char* ahead,
                       const BitmapColumns& cols, const std::uint16_t* top, int fy,
                       std::uint16_t* bottom, unsigned char* dst) {
    const __m128i wv = vertical_weights_sse2(fy);
    const std::int32_t* off = cols.off;
    const std::uint16_t* w = cols.w;
    any_row<4>(
        cols.n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 4) {
                hrow_pair_sse2(row, off + c, w + 4 * c, bottom + 4 * c);
                hrow_pair_sse2(row, off + c + 2, w + 4 * c + 8, bottom + 4 * c + 8);
                vblend4_sse2(top + 4 * c, bottom + 4 * c, wv, dst + 4 * c);
            }
        },
        [&](int from, int to) {
            // The horizontal pass has to come first, since the vertical one reads the lanes it has
            // just written to bottom.
            bitmap_hrow_c(row, ahead, bitmap_columns_from(cols, from), bottom + 4 * from);
            bitmap_vrow_c(top + 4 * from, bottom + 4 * from, fy, to - from, dst + 4 * from);
        });
}

void bitmap_gather_sse2(const unsigned char* row, const BitmapGatherColumns& cols,
                        unsigned char* dst) {
    const std::int32_t* off = cols.off;
    any_row<4>(
        cols.n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 4) {
                int p[4];
                // memcpy reads the pixel at any byte address without an alignment requirement.
                for (int i = 0; i < 4; ++i) std::memcpy(&p[i], row + off[c + i], 4);
                store128(dst + 4 * c, _mm_setr_epi32(p[0], p[1], p[2], p[3]));
            }
        },
        [&](int from, int) {
            bitmap_gather_c(row, bitmap_gather_from(cols, from), dst + 4 * from);
        });
}

// Starts from the byte-at-a-time set and replaces it by path. The comparisons rely on CpuPath
// values growing with the instruction set.
BitmapKernels bitmap_kernels(CpuPath path, const IMG_PARAM& src) {
    BitmapKernels k{bitmap_hrow_c, bitmap_vrow_c, nullptr, bitmap_gather_c, false, false};
    const bool two_columns = src.roi_width >= 2;
    if (path >= CpuPath::kAvx2) {
        k = {bitmap_hrow_avx2, bitmap_vrow_avx2, bitmap_hvrow_avx2, bitmap_gather_avx2, true, true};
    } else if (path >= CpuPath::kSse2) {
        k = {bitmap_hrow_sse2,
             bitmap_vrow_sse2,
             bitmap_hvrow_sse2,
             bitmap_gather_sse2,
             false,
             false};
    }
    // A one-pixel row has no right neighbour, and the 8-byte loads would run past it. hvrow loads
    // the same way, so it is dropped and the sampler falls back to separate passes; without
    // pair_groups it builds no column groups either. vrow reads filtered lanes only and stays.
    if (!two_columns) {
        k.hrow = bitmap_hrow_c;
        k.hvrow = nullptr;
        k.pair_groups = false;
    }
    return k;
}

}  // namespace vframe_internal
