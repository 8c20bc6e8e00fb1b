// AVX2 row mirror for the in-place left-right flip; writes the same bytes as
// the SSE2 and byte-at-a-time forms. Compiled with -mavx2, called only when
// the processor and the operating system support it.
#include <immintrin.h>

#include <cstddef>

namespace vframe_internal {

void mirror_row_sse2(unsigned char* row, std::size_t n);

// Mirrors a row of n bytes in place: 32-byte blocks from both ends while two
// whole blocks fit, the middle by the SSE2 form (which ends in the byte loop).
void mirror_row_avx2(unsigned char* row, std::size_t n) {
    const __m256i reverse_lane = _mm256_setr_epi8(
        15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  //
        15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const std::size_t blocks = n / 64;
    for (std::size_t j = 0; j < blocks; ++j) {
        unsigned char* left = row + 32 * j;
        unsigned char* right = row + n - 32 - 32 * j;
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right));
        // Reverse within each 128-bit lane, then exchange the lanes.
        const __m256i rl = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(l, reverse_lane), 0x4E);
        const __m256i rr = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(r, reverse_lane), 0x4E);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left), rr);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(right), rl);
    }
    const std::size_t done = 32 * blocks;
    mirror_row_sse2(row + done, n - 2 * done);
}

}  // namespace vframe_internal
