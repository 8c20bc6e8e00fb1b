// AVX2 forms of the bilinear and gather row kernels of the 8-bit plane and
// chroma-plane resizes. Same bytes as the forms in plane8_rows.cpp.
#include "row_any.h"
#include "plane8_kernels.h"
#include "simd256.h"

namespace vframe_internal {

// Sixteen columns per step over the columns with shuffle controls. Each
// 128-bit half loads the 16-byte window of its 8 columns and a byte shuffle
// picks every column's sample and right neighbour. Columns without controls
// go to the SSE2 form.
void blend_row_avx2(const std::uint8_t* row, const BlendTaps& t, std::int16_t* out) {
    using namespace VFRAME_ISA;
    const __m256i lo8 = _mm256_set1_epi16(0xff);
    const std::int32_t* x0 = t.x0;
    const std::int16_t* w8 = t.w8;
    const std::uint8_t* shuf = t.shuf;
    const int nshuf = t.nshuf;
    int c = 0;
    for (; c < nshuf; c += 16) {
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0[c]));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x0[c + 8]));
        const __m256i win = _mm256_inserti128_si256(_mm256_castsi128_si256(w0), w1, 1);
        const __m256i p = _mm256_shuffle_epi8(win, load256(shuf + 2 * c));
        store256(out + c,
                 blend12_256(_mm256_and_si256(p, lo8), _mm256_srli_epi16(p, 8), load256(w8 + c)));
    }
    blend_row_sse2(row, blend_taps_from(t, c), out + c);
}

void blend_cols_avx2(const std::int16_t* top, const std::int16_t* bot, int fy8, int n,
                     std::uint8_t* dst) {
    using namespace VFRAME_ISA;
    const __m256i w = _mm256_set1_epi16(static_cast<short>(fy8));
    // A vector holds 16 columns; two are packed into one store where they can.
    any_row<16>(
        n,
        [&](int whole) {
            int c = 0;
            for (; c + 32 <= whole; c += 32) {
                const __m256i v0 = blend12_256(load256(top + c), load256(bot + c), w);
                const __m256i v1 = blend12_256(load256(top + c + 16), load256(bot + c + 16), w);
                store256(dst + c, pack_bytes_256(v0, v1));
            }
            if (c < whole) {
                const __m256i v = blend12_256(load256(top + c), load256(bot + c), w);
                const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm256_castsi256_si128(p));
            }
        },
        [&](int from, int to) {
            blend_cols_c(top + from, bot + from, fy8, to - from, dst + from);
        });
}

// Sixteen columns per step over the columns with shuffle controls: each
// 128-bit half picks its 8 samples out of one 16-byte window, and the two
// halves' low 8 bytes are stored together. The byte form takes the rest.
void gather_row_avx2(const std::uint8_t* src, const GatherTaps& t, std::uint8_t* dst) {
    using namespace VFRAME_ISA;
    const std::int32_t* x = t.x;
    const std::uint8_t* shuf = t.shuf;
    const int nshuf = t.nshuf;
    int c = 0;
    for (; c < nshuf; c += 16) {
        const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x[c]));
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x[c + 8]));
        const __m256i win = _mm256_inserti128_si256(_mm256_castsi128_si256(w0), w1, 1);
        const __m256i p =
            _mm256_permute4x64_epi64(_mm256_shuffle_epi8(win, load256(shuf + 2 * c)), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm256_castsi256_si128(p));
    }
    gather_row_c(src, gather_taps_from(t, c), dst + c);
}

}  // namespace vframe_internal
