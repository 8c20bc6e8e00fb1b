// Left-right mirror and upside-down flip of packed YV12 frames: Y rows are
// width bytes apart, chroma planes are cw x ch with cw = (width + 1) / 2 and
// ch = (height + 1) / 2, rows cw bytes apart.
#include "DataProcess_Flip.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "instrset_detect.h"
#include "instrset_internal.h"

namespace {

// Rounded-up half of a luma extent, without overflow at INT_MAX.
int half_up(int n) { return static_cast<int>((static_cast<long long>(n) + 1) / 2); }

// Exchanges columns c and n - 1 - c of one row for c in [from, n / 2).
inline void swap_row_ends(unsigned char* row, std::size_t from, std::size_t n) {
    for (std::size_t c = from, end = n / 2; c < end; ++c) std::swap(row[c], row[n - 1 - c]);
}

// Mirrors rows of n bytes, rows n bytes apart.
void mirror_rows_bytes(unsigned char* plane, std::size_t n, std::size_t rows) {
    if (n < 2) return;
    for (std::size_t k = 0; k < rows; ++k) swap_row_ends(plane + k * n, 0, n);
}

// Brings a source plane into the destination unless they are the same plane;
// distinct planes must not overlap.
void copy_plane_if_distinct(unsigned char* dst, const unsigned char* src, std::size_t bytes) {
    if (dst != src && bytes) std::memcpy(dst, src, bytes);
}

typedef void* (*CopyFn)(void*, const void*, std::size_t);

// The copy taken at SSE2 level; the C library's copy already moves whole
// vectors, so it serves as the fast copy.
void* fast_copy(void* dst, const void* src, std::size_t n) { return std::memcpy(dst, src, n); }

// The standard copy, taken below SSE2 level.
void* plain_copy(void* dst, const void* src, std::size_t n) { return std::memcpy(dst, src, n); }

// Exchanges rows i and rows - 1 - i of a plane through the scratch row.
void exchange_rows(unsigned char* plane, std::size_t row_bytes, std::size_t rows,
                   unsigned char* scratch, CopyFn copy) {
    for (std::size_t i = 0, pairs = rows / 2; i < pairs; ++i) {
        unsigned char* top = plane + i * row_bytes;
        unsigned char* bottom = plane + (rows - 1 - i) * row_bytes;
        copy(scratch, top, row_bytes);
        copy(top, bottom, row_bytes);
        copy(bottom, scratch, row_bytes);
    }
}

// Reverses the 16 bytes of a vector with SSE2 shuffles.
inline __m128i reverse_bytes_sse2(__m128i v) {
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // bytes of each 16-bit lane
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));             // the two 64-bit halves
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));           // 16-bit lanes, low half
    return _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));        // 16-bit lanes, high half
}

}  // namespace

namespace vframe_internal {

// Row kernels shared with the AVX2 file.
void mirror_row_sse2(unsigned char* row, std::size_t n);
void mirror_row_avx2(unsigned char* row, std::size_t n);

// Mirrors a row of n bytes in place: 16-byte blocks from both ends while two
// whole blocks fit, the middle byte by byte.
void mirror_row_sse2(unsigned char* row, std::size_t n) {
    const std::size_t blocks = n / 32;
    for (std::size_t j = 0; j < blocks; ++j) {
        unsigned char* left = row + 16 * j;
        unsigned char* right = row + n - 16 - 16 * j;
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(left), reverse_bytes_sse2(r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(right), reverse_bytes_sse2(l));
    }
    swap_row_ends(row, 16 * blocks, n);
}

}  // namespace vframe_internal

void FlipImageHorz(unsigned char* Y, unsigned char* U, unsigned char* V, unsigned int /*pitch*/,
                   unsigned int width, unsigned int height) {
    if (height < 1) return;
    const std::size_t w = width;
    const std::size_t cw = (w + 1) / 2;
    const std::size_t ch = (static_cast<std::size_t>(height) + 1) / 2;
    mirror_rows_bytes(Y, w, height);
    mirror_rows_bytes(U, cw, ch);
    mirror_rows_bytes(V, cw, ch);
}

void FlipImageHorz_vector_sse2(unsigned char* Y, unsigned char* U, unsigned char* V,
                               unsigned int /*pitch*/, unsigned int width, unsigned int height) {
    if (height < 1) return;
    const std::size_t w = width;
    const std::size_t cw = (w + 1) / 2;
    const std::size_t ch = (static_cast<std::size_t>(height) + 1) / 2;
    // Where the processor has AVX2 its wider row form does the same exchange.
    void (*mirror_row)(unsigned char*, std::size_t) = vframe_internal::cpu_has_avx2()
                                                           ? vframe_internal::mirror_row_avx2
                                                           : vframe_internal::mirror_row_sse2;
    if (w >= 2)
        for (std::size_t k = 0; k < height; ++k) mirror_row(Y + k * w, w);
    if (cw >= 2)
        for (std::size_t k = 0; k < ch; ++k) {
            mirror_row(U + k * cw, cw);
            mirror_row(V + k * cw, cw);
        }
}

void memcpy_sse2(unsigned char* dst, unsigned char* src, int count) {
    if (count > 0) fast_copy(dst, src, static_cast<std::size_t>(count));
}

extern "C" void FlipImageHorz_dispatch(unsigned char* dstY, unsigned char* dstU,
                                       unsigned char* dstV, int pitch, int width, int height,
                                       unsigned char* srcY, unsigned char* srcU,
                                       unsigned char* srcV) {
    const int cw = half_up(width);
    const int ch = half_up(height);
    if (instrset_detect() >= 2) {
        // The imaging library mirrors in place when source and destination coincide.
        const IppiSize luma = {width, height};
        const IppiSize chroma = {cw, ch};
        zt_ippiMirror_8u_C1R(srcY, pitch, dstY, pitch, luma, ZT_AXS_VERTICAL);
        zt_ippiMirror_8u_C1R(srcU, cw, dstU, cw, chroma, ZT_AXS_VERTICAL);
        zt_ippiMirror_8u_C1R(srcV, cw, dstV, cw, chroma, ZT_AXS_VERTICAL);
        return;
    }
    if (width < 1 || height < 1) return;
    // The byte kernel works in place: bring a distinct source into the
    // destination first so that both paths give the mirrored source.
    copy_plane_if_distinct(dstY, srcY, static_cast<std::size_t>(width) * height);
    copy_plane_if_distinct(dstU, srcU, static_cast<std::size_t>(cw) * ch);
    copy_plane_if_distinct(dstV, srcV, static_cast<std::size_t>(cw) * ch);
    FlipImageHorz(dstY, dstU, dstV, static_cast<unsigned int>(pitch),
                  static_cast<unsigned int>(width), static_cast<unsigned int>(height));
}

extern "C" void FlipImageVert_dispatch(unsigned char* Y, unsigned char* U, unsigned char* V,
                                       int /*pitch*/, int width, int height) {
    const int level = instrset_detect();
    if (width < 1 || height < 1) return;
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[width]);
    if (!scratch) return;  // nothing to report with; the frame stays as it was
    const CopyFn copy = level >= 2 ? fast_copy : plain_copy;
    const std::size_t cw = static_cast<std::size_t>(half_up(width));
    const std::size_t ch = static_cast<std::size_t>(half_up(height));
    exchange_rows(Y, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                  scratch.get(), copy);
    exchange_rows(V, cw, ch, scratch.get(), copy);
    exchange_rows(U, cw, ch, scratch.get(), copy);
}
