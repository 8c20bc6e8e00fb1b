// SSSE3 form of the half turn for processors without AVX2: one byte shuffle
// reverses a 16-byte vector. Same bytes as the SSE2 form.
#include <tmmintrin.h>

#include <cstddef>

namespace vframe_internal {

void reverse_rows_ssse3(const unsigned char* src, std::ptrdiff_t src_pitch, unsigned char* dst,
                        std::ptrdiff_t dst_pitch, int w, int h);

// Source row r reversed into destination row h - 1 - r: 32-byte blocks from the
// right end of the source, then single bytes.
void reverse_rows_ssse3(const unsigned char* src, std::ptrdiff_t src_pitch, unsigned char* dst,
                        std::ptrdiff_t dst_pitch, int w, int h) {
    const __m128i order = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const int blocks = w / 32;
    for (int r = 0; r < h; ++r) {
        const unsigned char* s = src + r * src_pitch;
        unsigned char* d = dst + (h - 1 - r) * dst_pitch;
        for (int i = 0; i < blocks; ++i) {
            const unsigned char* block = s + w - 32 - 32 * i;
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32 * i), _mm_shuffle_epi8(hi, order));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32 * i + 16),
                             _mm_shuffle_epi8(lo, order));
        }
        for (int k = 32 * blocks; k < w; ++k) d[k] = s[w - 1 - k];
    }
}

}  // namespace vframe_internal
