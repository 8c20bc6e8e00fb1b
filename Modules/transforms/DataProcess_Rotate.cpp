// Right-angle rotation of YV12 frames on the calling thread: the byte-at-a-time
// kernels, the SSE2 kernels and the plane loops that run them over Y, U and V.
//
// Both quarter turns are transposes with the rows of one side walked backwards:
//   90:  D[y][x] = S[x][Ps-1-y]   source column Ps-1-y, source rows 0..w-1
//   270: D[y][x] = S[w-1-x][y]    source column y, source rows w-1..0
// The SSE2 forms move 16x16 tiles through registers (the AVX2 forms two tiles
// at once) and leave the ragged edges to the byte loop. The half turn reverses
// 16-byte vectors; with SSSE3 or AVX2 one byte shuffle does it. Every load
// stays inside the source rectangle the byte kernels read and every store
// inside the w x h destination rectangle.
#include "DataProcess_Rotate.h"

#include <emmintrin.h>

#include <cstddef>

#include "instrset_detect.h"
#include "instrset_internal.h"

namespace vframe_internal {
// DataProcess_Rotate_avx2.cpp; the caller checks cpu_has_avx2() first.
void transpose_tiles_avx2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                          std::ptrdiff_t dst_step, int rows, int cols);
void reverse_rows_avx2(const unsigned char* src, std::ptrdiff_t src_pitch, unsigned char* dst,
                       std::ptrdiff_t dst_pitch, int w, int h);
// DataProcess_Rotate_ssse3.cpp; the caller checks for level 4 (SSSE3) first.
void reverse_rows_ssse3(const unsigned char* src, std::ptrdiff_t src_pitch, unsigned char* dst,
                        std::ptrdiff_t dst_pitch, int w, int h);
}  // namespace vframe_internal

namespace {

using std::ptrdiff_t;
typedef void (*PlaneKernel)(unsigned char*, unsigned char*, int, int, int, int);

// The plane loop shared by rotate and rotate_vector_sse2.
void rotate_planes(PlaneKernel k90, PlaneKernel k180, PlaneKernel k270, unsigned char* dstY,
                   unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
                   unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, int w, int h,
                   int angle) {
    PlaneKernel kernel;
    if (angle == 270)
        kernel = k270;
    else if (angle == 180)
        kernel = k180;
    else if (angle == 90)
        kernel = k90;
    else
        return;
    kernel(dstY, srcY, Pd, Ps, w, h);
    const int cPd = (Pd + 1) / 2, cPs = (Ps + 1) / 2, cw = (w + 1) / 2, ch = (h + 1) / 2;
    kernel(dstU, srcU, cPd, cPs, cw, ch);
    kernel(dstV, srcV, cPd, cPs, cw, ch);
}

// Byte transpose of a rectangle: output row k, column j takes input row j,
// column k, for j in [j0, j1) and k in [k0, k1). Input row j starts at
// src + j * src_step, output row k at dst + k * dst_step (steps may be negative).
void transpose_bytes(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                     ptrdiff_t dst_step, int j0, int j1, int k0, int k1) {
    for (int k = k0; k < k1; ++k) {
        unsigned char* out = dst + k * dst_step;
        for (int j = j0; j < j1; ++j) out[j] = src[j * src_step + k];
    }
}

// One round of the 16x16 byte transpose: interleaving register i with i + 8.
// Four rounds move byte (row r, column c) to register c, byte r.
inline void interleave_round(const __m128i in[16], __m128i out[16]) {
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = _mm_unpacklo_epi8(in[i], in[i + 8]);
        out[2 * i + 1] = _mm_unpackhi_epi8(in[i], in[i + 8]);
    }
}

// Transposes the 16x16 tile whose input rows start at src + j * src_step
// (j = 0..15) into output rows dst + k * dst_step (k = 0..15), 16 bytes each.
inline void transpose_tile_sse2(const unsigned char* src, ptrdiff_t src_step,
                                unsigned char* dst, ptrdiff_t dst_step) {
    __m128i a[16], b[16];
    for (int j = 0; j < 16; ++j)
        a[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j * src_step));
    interleave_round(a, b);
    interleave_round(b, a);
    interleave_round(a, b);
    interleave_round(b, a);
    for (int k = 0; k < 16; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k * dst_step), a[k]);
}

// Transposes 8 input rows of 16 bytes into 16 output rows of 8 bytes. Three
// rounds of interleaving register i with i + 4 leave columns 2m and 2m + 1 in
// the low and high halves of register m.
inline void transpose_tile8x16_sse2(const unsigned char* src, ptrdiff_t src_step,
                                    unsigned char* dst, ptrdiff_t dst_step) {
    __m128i a[8], b[8];
    for (int j = 0; j < 8; ++j)
        a[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j * src_step));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            b[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 4]);
            b[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 4]);
        }
        for (int i = 0; i < 8; ++i) a[i] = b[i];
    }
    for (int m = 0; m < 8; ++m) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * m) * dst_step), a[m]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + (2 * m + 1) * dst_step),
                         _mm_unpackhi_epi64(a[m], a[m]));
    }
}

// Transposes the rows x cols tile area (both multiples of 16). Bands of 64
// input rows are walked 16 input columns at a time, so each step writes whole
// 64-byte output rows and reads on along the same 64 input lines.
void transpose_tiles_sse2(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                          ptrdiff_t dst_step, int rows, int cols) {
    for (int j0 = 0; j0 < rows; j0 += 64) {
        const int j1 = rows - j0 < 64 ? rows : j0 + 64;
        for (int k0 = 0; k0 < cols; k0 += 16)
            for (int j = j0; j < j1; j += 16)
                transpose_tile_sse2(src + j * src_step + k0, src_step, dst + k0 * dst_step + j,
                                    dst_step);
    }
}

// Vector transpose of the rows x cols input into cols x rows output: 16x16
// tiles for the multiple-of-16 part, one band of 8-row tiles when 8 or more
// input rows remain, the byte loop for the rest of the right and bottom edges.
void transpose_plane(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                     ptrdiff_t dst_step, int rows, int cols) {
    const int rows16 = rows & ~15, cols16 = cols & ~15;
    const int rows8 = cols16 > 0 ? rows & ~7 : 0;  // rows the vector tiles cover
    if (cols16 > 0) {
        if (rows16 > 0) {
            if (vframe_internal::cpu_has_avx2())
                vframe_internal::transpose_tiles_avx2(src, src_step, dst, dst_step, rows16,
                                                      cols16);
            else
                transpose_tiles_sse2(src, src_step, dst, dst_step, rows16, cols16);
        }
        if (rows8 > rows16)
            for (int k0 = 0; k0 < cols16; k0 += 16)
                transpose_tile8x16_sse2(src + rows16 * src_step + k0, src_step,
                                        dst + k0 * dst_step + rows16, dst_step);
    }
    transpose_bytes(src, src_step, dst, dst_step, rows8, rows, 0, cols);
    transpose_bytes(src, src_step, dst, dst_step, 0, rows8, cols16, cols);
}

// Reverses the 16 bytes of a vector: swap the bytes of each 16-bit lane, swap
// the 64-bit halves, reverse the four lanes of each half.
inline __m128i reverse_bytes_sse2(__m128i v) {
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
}

// Writes source row src reversed to dst, w bytes: 32-byte blocks from the right
// end of the source, then the remaining bytes one at a time.
void reverse_row_sse2(const unsigned char* src, unsigned char* dst, int w) {
    const int blocks = w / 32;
    for (int i = 0; i < blocks; ++i) {
        const unsigned char* s = src + w - 32 - 32 * i;
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32 * i), reverse_bytes_sse2(hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32 * i + 16), reverse_bytes_sse2(lo));
    }
    for (int k = 32 * blocks; k < w; ++k) dst[k] = src[w - 1 - k];
}

}  // namespace

void rotate_90(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int y = 0; y < h; ++y) {
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * Pd;
        const unsigned char* s = src + (Ps - 1 - y);
        for (int x = 0; x < w; ++x) d[x] = s[static_cast<ptrdiff_t>(x) * Ps];
    }
}

void rotate_270(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int y = 0; y < h; ++y) {
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * Pd;
        const unsigned char* s = src + y;
        for (int x = 0; x < w; ++x) d[x] = s[static_cast<ptrdiff_t>(w - 1 - x) * Ps];
    }
}

void rotate_180(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int r = 0; r < h; ++r) {
        unsigned char* d = dst + static_cast<ptrdiff_t>(h - 1 - r) * Pd;
        const unsigned char* s = src + static_cast<ptrdiff_t>(r) * Ps;
        for (int x = 0; x < w; ++x) d[x] = s[w - 1 - x];
    }
}

// Input row j is source row j from source column Ps - h on; output row k is
// destination row h - 1 - k.
void rotate_90_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    transpose_plane(src + (Ps - h), Ps, dst + static_cast<ptrdiff_t>(h - 1) * Pd, -Pd, w, h);
}

// Input row j is source row w - 1 - j; output row k is destination row k.
void rotate_270_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w,
                            int h) {
    if (w < 1 || h < 1) return;
    transpose_plane(src + static_cast<ptrdiff_t>(w - 1) * Ps, -static_cast<ptrdiff_t>(Ps), dst,
                    Pd, w, h);
}

void rotate_180_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w,
                            int h) {
    if (w < 1 || h < 1) return;
    if (vframe_internal::cpu_has_avx2()) {
        vframe_internal::reverse_rows_avx2(src, Ps, dst, Pd, w, h);
        return;
    }
    if (instrset_detect() >= 4) {
        vframe_internal::reverse_rows_ssse3(src, Ps, dst, Pd, w, h);
        return;
    }
    for (int r = 0; r < h; ++r)
        reverse_row_sse2(src + static_cast<ptrdiff_t>(r) * Ps,
                         dst + static_cast<ptrdiff_t>(h - 1 - r) * Pd, w);
}

void rotate(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
            unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, int w, int h, int angle) {
    rotate_planes(rotate_90, rotate_180, rotate_270, dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps,
                  w, h, angle);
}

void rotate_vector_sse2(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                        unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                        int Ps, int w, int h, int angle) {
    rotate_planes(rotate_90_vector_sse2, rotate_180_vector_sse2, rotate_270_vector_sse2, dstY,
                  dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
}

void Rotate_dispatch_SThread(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                             unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                             int Ps, int w, int h, int angle) {
    if (instrset_detect() < 2)
        rotate(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
    else
        rotate_vector_sse2(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
}
