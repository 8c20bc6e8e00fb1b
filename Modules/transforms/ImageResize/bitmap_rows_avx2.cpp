// AVX2 forms of the bilinear and nearest 32-bit bitmap row kernels. Same bytes
// as the byte-at-a-time forms in bitmap_rows.cpp, which finish their rows.
#include <cstring>

#include "row_any.h"
#include "bitmap_kernels.h"
#include "simd256.h"

namespace vframe_internal {

namespace {

using namespace VFRAME_ISA;

// Byte shuffles for four columns, two pairs, applied to the 16 bytes at the
// left sample of each pair's first column (one pair per 128-bit lane). The
// left samples of a pair lie delta = 0, 1 or 2 pixels apart. left gathers the
// four left samples, right the four right ones, each byte widened to 16 bits
// (0x80 writes a zero byte).
struct QuadShuffle {
    alignas(32) unsigned char left[32];
    alignas(32) unsigned char right[32];
};

constexpr QuadShuffle make_quad_shuffle(int delta0, int delta1) {
    QuadShuffle s{};
    for (int lane = 0; lane < 2; ++lane) {
        const int delta = lane ? delta1 : delta0;
        for (int i = 0; i < 8; ++i) {
            const int px = i / 4, k = i % 4;  // column of the pair, byte of the pixel
            s.left[16 * lane + 2 * i] = static_cast<unsigned char>(4 * (px * delta) + k);
            s.right[16 * lane + 2 * i] = static_cast<unsigned char>(4 * (px * delta + 1) + k);
            s.left[16 * lane + 2 * i + 1] = 0x80;
            s.right[16 * lane + 2 * i + 1] = 0x80;
        }
    }
    return s;
}

constexpr QuadShuffle kQuadShuffle[9] = {
    make_quad_shuffle(0, 0), make_quad_shuffle(0, 1), make_quad_shuffle(0, 2),
    make_quad_shuffle(1, 0), make_quad_shuffle(1, 1), make_quad_shuffle(1, 2),
    make_quad_shuffle(2, 0), make_quad_shuffle(2, 1), make_quad_shuffle(2, 2)};

// One group of four columns from two 16-byte loads.
inline __m256i hrow_group_avx2(const unsigned char* row, std::uint64_t group,
                               const std::uint16_t* w) {
    const std::uint32_t first = static_cast<std::uint32_t>(group);
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (first & 0xFFFFFF)))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (group >> 32))), 1);
    const QuadShuffle& q = kQuadShuffle[first >> 24];
    const __m256i p0 =
        _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(q.left)));
    const __m256i p1 =
        _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(q.right)));
    return blend12_256(p0, p1, load256(w));
}

// Four columns from their offsets: one 8-byte load holds a column's two
// neighbours, widened to 16-bit lanes.
inline __m256i hrow_quad_avx2(const unsigned char* row, const std::int32_t* off,
                              const std::uint16_t* w) {
    auto widen = [row](std::int32_t o) {
        return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + o)));
    };
    // Offsets two at a time: one load for a pair of columns.
    std::uint64_t o01, o23;
    std::memcpy(&o01, off, 8);
    std::memcpy(&o23, off + 2, 8);
    const __m256i x02 =
        _mm256_inserti128_si256(_mm256_castsi128_si256(widen(static_cast<std::int32_t>(o01))),
                                widen(static_cast<std::int32_t>(o23)), 1);
    const __m256i x13 =
        _mm256_inserti128_si256(_mm256_castsi128_si256(widen(static_cast<std::int32_t>(o01 >> 32))),
                                widen(static_cast<std::int32_t>(o23 >> 32)), 1);
    // left of c, c+1 | c+2, c+3 and the right neighbours
    return blend12_256(_mm256_unpacklo_epi64(x02, x13), _mm256_unpackhi_epi64(x02, x13),
                       load256(w));
}

// 8 * fy in the colour lanes of four pixels, 0 in the alpha lanes.
inline __m256i vertical_weights_avx2(int fy) {
    const short wy = static_cast<short>(8 * fy);
    return _mm256_set_epi16(0, wy, wy, wy, 0, wy, wy, wy, 0, wy, wy, wy, 0, wy, wy, wy);
}

// The groups of a row; two groups span at most 48 bytes of source, one line
// of the row ahead.
void hrow_groups_avx2(const unsigned char* row, const unsigned char* ahead,
                      const std::uint64_t* group, const std::uint16_t* w, int groups,
                      std::uint16_t* out) {
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead + (group[g] & 0xFFFFFF)), _MM_HINT_T0);
        store256(out + 16 * g, hrow_group_avx2(row, group[g], w + 16 * g));
        store256(out + 16 * g + 16, hrow_group_avx2(row, group[g + 1], w + 16 * g + 16));
    }
    if (g < groups) store256(out + 16 * g, hrow_group_avx2(row, group[g], w + 16 * g));
}

// The groups of a lower row fused with the vertical pass.
void hvrow_groups_avx2(const unsigned char* row, const unsigned char* ahead,
                       const std::uint64_t* group, const std::uint16_t* w, int groups,
                       const std::uint16_t* top, int fy, std::uint16_t* bottom,
                       unsigned char* dst) {
    const __m256i wy = vertical_weights_avx2(fy);
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead + (group[g] & 0xFFFFFF)), _MM_HINT_T0);
        const __m256i b0 = hrow_group_avx2(row, group[g], w + 16 * g);
        const __m256i b1 = hrow_group_avx2(row, group[g + 1], w + 16 * g + 16);
        store256(bottom + 16 * g, b0);
        store256(bottom + 16 * g + 16, b1);
        const __m256i v0 = blend12_256(load256(top + 16 * g), b0, wy);
        const __m256i v1 = blend12_256(load256(top + 16 * g + 16), b1, wy);
        store256(dst + 16 * g, pack_bytes_256(v0, v1));
    }
    if (g < groups) {
        const __m256i b0 = hrow_group_avx2(row, group[g], w + 16 * g);
        store256(bottom + 16 * g, b0);
        const __m256i v0 = blend12_256(load256(top + 16 * g), b0, wy);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v0), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * g), _mm256_castsi256_si128(packed));
    }
}

}  // namespace

// The groups first, then four columns at a time.
void bitmap_hrow_avx2(const unsigned char* row, const unsigned char* ahead,
                      const BitmapColumns& cols, std::uint16_t* out) {
    hrow_groups_avx2(row, ahead, cols.group, cols.w, cols.groups, out);
    const int p = 4 * cols.groups;
    const BitmapColumns rest = bitmap_columns_from(cols, p);
    const std::int32_t* off = rest.off;
    const std::uint16_t* w = rest.w;
    std::uint16_t* o = out + 4 * p;
    any_row<4>(
        rest.n,
        [&](int whole) {
            for (int c = 0; c < whole; c += 4)
                store256(o + 4 * c, hrow_quad_avx2(row, off + c, w + 4 * c));
        },
        [&](int from, int) {
            bitmap_hrow_c(row, ahead, bitmap_columns_from(rest, from), o + 4 * from);
        });
}

void bitmap_vrow_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst) {
    const __m256i wv = vertical_weights_avx2(fy);
    // A vector holds 4 pixels; two are packed into one store where they can.
    any_row<4>(
        n,
        [&](int whole) {
            int c = 0;
            for (; c + 8 <= whole; c += 8) {
                const __m256i v0 = blend12_256(load256(top + 4 * c), load256(bottom + 4 * c), wv);
                const __m256i v1 =
                    blend12_256(load256(top + 4 * c + 16), load256(bottom + 4 * c + 16), wv);
                store256(dst + 4 * c, pack_bytes_256(v0, v1));
            }
            if (c < whole) {
                const __m256i v = blend12_256(load256(top + 4 * c), load256(bottom + 4 * c), wv);
                const __m256i p = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * c),
                                 _mm256_castsi256_si128(p));
            }
        },
        [&](int from, int to) {
            bitmap_vrow_c(top + 4 * from, bottom + 4 * from, fy, to - from, dst + 4 * from);
        });
}

// The groups fused; the other columns filtered, then blended.
void bitmap_hvrow_avx2(const unsigned char* row, const unsigned char* ahead,
                       const BitmapColumns& cols, const std::uint16_t* top, int fy,
                       std::uint16_t* bottom, unsigned char* dst) {
    hvrow_groups_avx2(row, ahead, cols.group, cols.w, cols.groups, top, fy, bottom, dst);
    const int p = 4 * cols.groups;
    if (p == cols.n) return;
    bitmap_hrow_avx2(row, ahead, bitmap_columns_from(cols, p), bottom + 4 * p);
    bitmap_vrow_avx2(top + 4 * p, bottom + 4 * p, fy, cols.n - p, dst + 4 * p);
}

// The blocks first; columns that no block takes go to the SSE2 form.
void bitmap_gather_avx2(const unsigned char* row, const BitmapGatherColumns& cols,
                        unsigned char* dst) {
    const std::int32_t* block_off = cols.block_off;
    const std::int32_t* block_idx = cols.block_idx;
    const int blocks = cols.blocks;
    for (int b = 0; b < blocks; ++b) {
        const __m256i x0 = load256(row + block_off[2 * b]);
        const __m256i x1 = load256(row + block_off[2 * b + 1]);
        const __m256i idx = load256(block_idx + 8 * b);
        store256(dst + 32 * b, _mm256_blend_epi32(_mm256_permutevar8x32_epi32(x0, idx),
                                                  _mm256_permutevar8x32_epi32(x1, idx), 0xF0));
    }
    const int done = 8 * blocks;
    if (done < cols.n) bitmap_gather_sse2(row, bitmap_gather_from(cols, done), dst + 4 * done);
}

}  // namespace vframe_internal
