// AVX2 forms of the pair kernels: 32 pairs a step for the split and the merge,
// 16 for the swap and the reversals, two 8 x 8 tiles of pairs at once (one per
// lane) for the transpose. Same bytes as the byte twins in pair_rows.cpp.
#include <cstddef>
#include <cstdint>

#include "DataProcess_Rotate_rows.h"
#include "pair_rows.h"
#include "pair_simd128.h"
#include "simd_bytes256.h"

namespace vframe_internal {

using std::ptrdiff_t;
using std::uint8_t;
using namespace VFRAME_ISA;

namespace {

// The 16 pairs of v in reverse order: reversed within each lane, then the
// lanes exchanged.
inline __m256i reverse_pairs256(__m256i v) {
    const __m256i order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14,
                                           15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E);
}

// Two 8 x 8 tiles of pairs stacked (input rows 0..15, 8 pairs), one per lane:
// each output row receives 16 pairs.
inline void transpose_pair_tile16(const uint8_t* src, ptrdiff_t src_step, uint8_t* dst,
                                  ptrdiff_t dst_step) {
    __m256i a[8], b[8];
    for (int j = 0; j < 8; ++j) a[j] = load_lanes256(src + j * src_step, src + (j + 8) * src_step);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            b[2 * i] = _mm256_unpacklo_epi16(a[i], a[i + 4]);
            b[2 * i + 1] = _mm256_unpackhi_epi16(a[i], a[i + 4]);
        }
        for (int i = 0; i < 8; ++i) a[i] = b[i];
    }
    for (int k = 0; k < 8; ++k) store256(dst + k * dst_step, a[k]);
}

}  // namespace

// The packs work within lanes, so the 64-bit quarters come out as 0, 2, 1, 3
// of the row's order and one permutation puts them back.
void split_pairs_avx2(const uint8_t* pairs, uint8_t* a, uint8_t* b, int n) {
    const __m256i low_bytes = _mm256_set1_epi16(0x00ff);
    for (int x = 0; x < n; x += 32) {
        const __m256i lo = load256(pairs + 2 * x);
        const __m256i hi = load256(pairs + 2 * x + 32);
        const __m256i first =
            _mm256_packus_epi16(_mm256_and_si256(lo, low_bytes), _mm256_and_si256(hi, low_bytes));
        const __m256i second =
            _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
        store256(a + x, _mm256_permute4x64_epi64(first, 0xD8));
        store256(b + x, _mm256_permute4x64_epi64(second, 0xD8));
    }
}

// The unpacks work within lanes: lane halves are recombined into pairs 0..15
// and 16..31.
void merge_pairs_avx2(const uint8_t* a, const uint8_t* b, uint8_t* pairs, int n) {
    for (int x = 0; x < n; x += 32) {
        const __m256i va = load256(a + x);
        const __m256i vb = load256(b + x);
        const __m256i lo = _mm256_unpacklo_epi8(va, vb);
        const __m256i hi = _mm256_unpackhi_epi8(va, vb);
        store256(pairs + 2 * x, _mm256_permute2x128_si256(lo, hi, 0x20));
        store256(pairs + 2 * x + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
}

void swap_pairs_avx2(const uint8_t* src, uint8_t* dst, int n) {
    for (int x = 0; x < 2 * n; x += 32) {
        const __m256i v = load256(src + x);
        store256(dst + x, _mm256_or_si256(_mm256_slli_epi16(v, 8), _mm256_srli_epi16(v, 8)));
    }
}

void reverse_pairs_avx2(const uint8_t* src, uint8_t* dst, int n) {
    const ptrdiff_t bytes = 2 * static_cast<ptrdiff_t>(n);
    for (ptrdiff_t i = 0; i < bytes; i += 32)
        store256(dst + i, reverse_pairs256(load256(src + bytes - 32 - i)));
}

// 16-pair blocks from both ends, and one 8-pair block where outer is not a
// multiple of 16.
void mirror_pairs_avx2(uint8_t* row, int n, int outer) {
    const int wide = outer & ~15;
    for (int c = 0; c < wide; c += 16) {
        uint8_t* left = row + 2 * static_cast<ptrdiff_t>(c);
        uint8_t* right = row + 2 * static_cast<ptrdiff_t>(n - 16 - c);
        const __m256i l = load256(left);
        const __m256i r = load256(right);
        store256(left, reverse_pairs256(r));
        store256(right, reverse_pairs256(l));
    }
    mirror_pair_blocks128(row, n, wide, outer);
}

// The walk of transpose_pairs_sse2 (bands of 32 input rows, 8 input pairs a
// step), two tiles at a time where 16 rows of the band remain.
void transpose_pairs_avx2(const uint8_t* src, ptrdiff_t src_step, uint8_t* dst, ptrdiff_t dst_step,
                          int rows, int cols) {
    for (int j0 = 0; j0 < rows; j0 += 32) {
        const int j1 = rows - j0 < 32 ? rows : j0 + 32;
        walk_band_columns(src, src_step, dst_step, j0, j1, 2 * cols, [&](int byte0) {
            const int k0 = byte0 / 2;
            int j = j0;
            for (; j + 16 <= j1; j += 16)
                transpose_pair_tile16(src + j * src_step + byte0, src_step,
                                      dst + k0 * dst_step + 2 * j, dst_step);
            if (j < j1)
                transpose_pair_tile8x8_128(src + j * src_step + byte0, src_step,
                                           dst + k0 * dst_step + 2 * j, dst_step);
        });
    }
}

}  // namespace vframe_internal
