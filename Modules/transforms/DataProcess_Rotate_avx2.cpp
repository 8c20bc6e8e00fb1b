// AVX2 forms of the rotation kernels, chosen at run time by cpu_has_avx2().
// They write the same bytes as the SSE2 forms in DataProcess_Rotate.cpp.
#include <immintrin.h>

#include <cstddef>

namespace vframe_internal {

void transpose_tiles_avx2(const unsigned char* src, std::ptrdiff_t src_step, unsigned char* dst,
                          std::ptrdiff_t dst_step, int rows, int cols);
void reverse_rows_avx2(const unsigned char* src, std::ptrdiff_t src_pitch, unsigned char* dst,
                       std::ptrdiff_t dst_pitch, int w, int h);

}  // namespace vframe_internal

namespace {

using std::ptrdiff_t;

// One round of the in-lane 16x16 byte transpose (register i with i + 8); four
// rounds move byte (row r, column c) of each lane to register c, byte r.
template <class V, class Lo, class Hi>
inline void interleave_round(const V in[16], V out[16], Lo lo, Hi hi) {
    for (int i = 0; i < 8; ++i) {
        out[2 * i] = lo(in[i], in[i + 8]);
        out[2 * i + 1] = hi(in[i], in[i + 8]);
    }
}

// Two 16x16 tiles stacked on top of each other (input rows 0..31, 16 columns)
// in the two lanes: each output row receives 32 bytes.
inline void transpose_tile32x16(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                                ptrdiff_t dst_step) {
    __m256i a[16], b[16];
    for (int j = 0; j < 16; ++j) {
        const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j * src_step));
        const __m128i bottom =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + (j + 16) * src_step));
        a[j] = _mm256_inserti128_si256(_mm256_castsi128_si256(top), bottom, 1);
    }
    auto lo = [](__m256i x, __m256i y) { return _mm256_unpacklo_epi8(x, y); };
    auto hi = [](__m256i x, __m256i y) { return _mm256_unpackhi_epi8(x, y); };
    interleave_round(a, b, lo, hi);
    interleave_round(b, a, lo, hi);
    interleave_round(a, b, lo, hi);
    interleave_round(b, a, lo, hi);
    for (int k = 0; k < 16; ++k)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * dst_step), a[k]);
}

inline void transpose_tile16x16(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                                ptrdiff_t dst_step) {
    __m128i a[16], b[16];
    for (int j = 0; j < 16; ++j)
        a[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + j * src_step));
    auto lo = [](__m128i x, __m128i y) { return _mm_unpacklo_epi8(x, y); };
    auto hi = [](__m128i x, __m128i y) { return _mm_unpackhi_epi8(x, y); };
    interleave_round(a, b, lo, hi);
    interleave_round(b, a, lo, hi);
    interleave_round(a, b, lo, hi);
    interleave_round(b, a, lo, hi);
    for (int k = 0; k < 16; ++k)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k * dst_step), a[k]);
}

// Reverses the bytes of a 32-byte vector: within each lane, then the lanes.
inline __m256i reverse_bytes(__m256i v) {
    const __m256i order = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                           15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E);
}

}  // namespace

namespace vframe_internal {

// Same walk as the SSE2 form: bands of 64 input rows, 16 input columns a step.
void transpose_tiles_avx2(const unsigned char* src, ptrdiff_t src_step, unsigned char* dst,
                          ptrdiff_t dst_step, int rows, int cols) {
    for (int j0 = 0; j0 < rows; j0 += 64) {
        const int j1 = rows - j0 < 64 ? rows : j0 + 64;
        for (int k0 = 0; k0 < cols; k0 += 16) {
            int j = j0;
            for (; j + 32 <= j1; j += 32)
                transpose_tile32x16(src + j * src_step + k0, src_step, dst + k0 * dst_step + j,
                                    dst_step);
            if (j < j1)
                transpose_tile16x16(src + j * src_step + k0, src_step, dst + k0 * dst_step + j,
                                    dst_step);
        }
    }
}

// Source row r reversed into destination row h - 1 - r: 32-byte blocks from the
// right end of the source, then single bytes.
void reverse_rows_avx2(const unsigned char* src, ptrdiff_t src_pitch, unsigned char* dst,
                       ptrdiff_t dst_pitch, int w, int h) {
    const int blocks = w / 32;
    for (int r = 0; r < h; ++r) {
        const unsigned char* s = src + r * src_pitch;
        unsigned char* d = dst + (h - 1 - r) * dst_pitch;
        for (int i = 0; i < blocks; ++i) {
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + w - 32 - 32 * i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * i), reverse_bytes(v));
        }
        for (int k = 32 * blocks; k < w; ++k) d[k] = s[w - 1 - k];
    }
}

}  // namespace vframe_internal
