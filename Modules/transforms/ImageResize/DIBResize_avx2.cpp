// AVX2 row passes of the 32-bit bitmap kernels. Same bytes as the SSE2 and
// scalar forms; tails go to those.
#include <immintrin.h>

#include <cstring>

#include "DIBResize_internal.h"

namespace vframe_internal {

// Filters four columns per turn and always writes whole groups of four, so off, w and out must be
// padded to a multiple of four columns; n = 5 reads and writes eight. The results stay as 16-bit
// lanes for the vertical pass to blend.
void bitmap_hrow_avx2(const unsigned char* row, const std::int32_t* off, const std::uint16_t* w,
                      int n, std::uint16_t* out) {
    auto widen = [row](std::int32_t o) {  // left and right neighbour, 16-bit lanes
        return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + o)));
    };
    for (int c = 0; c < n; c += 4) {
        // Offsets two at a time: one load for a pair of columns.
        std::uint64_t o01, o23;
        std::memcpy(&o01, off + c, 8);
        std::memcpy(&o23, off + c + 2, 8);
        // Columns c and c + 2 share one vector, c + 1 and c + 3 the other, because the unpacks
        // below work within each 128-bit lane. This pairing brings out the columns in order
        // without a cross-lane permute.
        const __m256i x02 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(widen(static_cast<std::int32_t>(o01))),
            widen(static_cast<std::int32_t>(o23)), 1);
        const __m256i x13 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(widen(static_cast<std::int32_t>(o01 >> 32))),
            widen(static_cast<std::int32_t>(o23 >> 32)), 1);
        const __m256i p0 = _mm256_unpacklo_epi64(x02, x13);  // left of c, c+1 | c+2, c+3
        const __m256i p1 = _mm256_unpackhi_epi64(x02, x13);
        __m256i d = _mm256_sub_epi16(p1, p0);
        // The high half of 2d * 8f is floor(d * f / 4096). The factor 16 is split because 16f
        // would overflow a signed lane, while 8f stays at or below 32760 for f < 4096. With left
        // 20, right 10 and f = 1024, -20 * 8192 / 65536 = -2.5 rounds down to -3, giving 17.
        d = _mm256_add_epi16(d, d);
        const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 4 * c));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * c),
                            _mm256_add_epi16(p0, _mm256_mulhi_epi16(d, wv)));
    }
}

namespace {

// Byte shuffles for four columns, two pairs, applied to the 16 bytes at the
// left sample of each pair's first column (one pair per 128-bit lane). The
// left samples of a pair lie delta = 0, 1 or 2 pixels apart. left gathers the
// four left samples, right the four right ones, each byte widened to 16 bits
// (0x80 writes a zero byte).
struct QuadShuffle {
    alignas(32) unsigned char left[32];
    alignas(32) unsigned char right[32];
};

// Builds one table entry at compile time. Byte indices restart at 0 in each lane because the AVX2
// byte shuffle cannot cross lanes. With delta = 2 the second column's right sample takes bytes 12
// to 15, the last of the 16 loaded, so a larger delta cannot be served.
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

// The order of the entries is the lookup rule: shape (delta0, delta1) must stand at index 3 *
// delta0 + delta1, so (1, 2) is entry 5.
constexpr QuadShuffle kQuadShuffle[9] = {
    make_quad_shuffle(0, 0), make_quad_shuffle(0, 1), make_quad_shuffle(0, 2),
    make_quad_shuffle(1, 0), make_quad_shuffle(1, 1), make_quad_shuffle(1, 2),
    make_quad_shuffle(2, 0), make_quad_shuffle(2, 1), make_quad_shuffle(2, 2)};

}  // namespace

namespace {

// Filters one packed group: the low word gives the first pair's offset and the shape, the high
// word the second pair's offset. Reads 16 bytes at each offset and 16 weights at w, and returns
// four pixels in column order.
inline __m256i hrow_group_avx2(const unsigned char* row, std::uint64_t group,
                               const std::uint16_t* w) {
    const std::uint32_t first = static_cast<std::uint32_t>(group);
    // The first offset has only 24 bits, since the shape sits above it; without the mask the shape
    // would be added to the address.
    const __m256i x = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (first & 0xFFFFFF)))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (group >> 32))), 1);
    const QuadShuffle& q = kQuadShuffle[first >> 24];
    // The aligned loads depend on the alignas(32) of the QuadShuffle members and would fault
    // without it.
    const __m256i p0 = _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(q.left)));
    const __m256i p1 = _mm256_shuffle_epi8(x, _mm256_load_si256(reinterpret_cast<const __m256i*>(q.right)));
    __m256i d = _mm256_sub_epi16(p1, p0);
    d = _mm256_add_epi16(d, d);
    return _mm256_add_epi16(
        p0, _mm256_mulhi_epi16(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w))));
}

inline void store16(std::uint16_t* out, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// Same doubled-difference arithmetic as the horizontal pass, here between two filtered rows. A
// zero weight leaves the top row's value, which is how alpha passes through.
inline __m256i vblend_avx2(const std::uint16_t* top, __m256i bottom, __m256i wy) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
    __m256i d = _mm256_sub_epi16(bottom, t);
    d = _mm256_add_epi16(d, d);
    return _mm256_add_epi16(t, _mm256_mulhi_epi16(d, wy));
}

// The arguments run from the highest lane down, so each 0 lands on lane 3 of a pixel, its alpha.
// fy must stay below 4096: 8 * 4096 = 32768 would turn negative as a short.
inline __m256i vertical_weights(int fy) {
    const short wy = static_cast<short>(8 * fy);
    return _mm256_set_epi16(0, wy, wy, wy, 0, wy, wy, wy, 0, wy, wy, wy, 0, wy, wy, wy);
}

}  // namespace

// Each filtered group is blended while still in a register, so the lower row need not be loaded
// again, and it is also kept in bottom.
void bitmap_hrow_blend_pairs_avx2(const unsigned char* row, const unsigned char* ahead,
                                  const std::uint64_t* group, const std::uint16_t* w, int groups,
                                  const std::uint16_t* top, int fy, std::uint16_t* bottom,
                                  unsigned char* dst) {
    const __m256i wy = vertical_weights(fy);
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        _mm_prefetch(reinterpret_cast<const char*>(ahead + (group[g] & 0xFFFFFF)), _MM_HINT_T0);
        const __m256i b0 = hrow_group_avx2(row, group[g], w + 16 * g);
        const __m256i b1 = hrow_group_avx2(row, group[g + 1], w + 16 * g + 16);
        // The stores to bottom come before the loads from top, so the two must be different
        // buffers; otherwise the row would be blended with itself.
        store16(bottom + 16 * g, b0);
        store16(bottom + 16 * g + 16, b1);
        const __m256i v0 = vblend_avx2(top + 16 * g, b0, wy);
        const __m256i v1 = vblend_avx2(top + 16 * g + 16, b1, wy);
        // Packing leaves the quarters in the order v0 low, v1 low, v0 high, v1 high; 0xD8 selects
        // quarters 0, 2, 1, 3 and restores the column order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 16 * g),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8));
    }
    // An odd last group is packed with itself, and 0x08 brings quarters 0 and 2 together in the
    // low half. Only 16 bytes are stored, so nothing is written past 4 * groups pixels.
    if (g < groups) {
        const __m256i b0 = hrow_group_avx2(row, group[g], w + 16 * g);
        store16(bottom + 16 * g, b0);
        const __m256i v0 = vblend_avx2(top + 16 * g, b0, wy);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v0), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * g), _mm256_castsi256_si128(packed));
    }
}

void bitmap_hrow_pairs_avx2(const unsigned char* row, const unsigned char* ahead,
                            const std::uint64_t* group, const std::uint16_t* w, int groups,
                            std::uint16_t* out) {
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        // Two groups span at most 48 bytes of source: one line of the next row.
        _mm_prefetch(reinterpret_cast<const char*>(ahead + (group[g] & 0xFFFFFF)), _MM_HINT_T0);
        store16(out + 16 * g, hrow_group_avx2(row, group[g], w + 16 * g));
        store16(out + 16 * g + 16,
                hrow_group_avx2(row, group[g + 1], w + 16 * g + 16));
    }
    // The odd last group is filtered without a prefetch of its own.
    if (g < groups) store16(out + 16 * g, hrow_group_avx2(row, group[g], w + 16 * g));
}

// Blends eight pixels per turn. With top 100, bottom 50 and fy = 2048, the doubled difference -100
// times 16384 has the high half -25, giving 75.
void bitmap_vrow_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                      unsigned char* dst) {
    const __m256i wv = vertical_weights(fy);
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * c));
        const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * c + 16));
        __m256i d0 = _mm256_sub_epi16(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * c)), t0);
        __m256i d1 = _mm256_sub_epi16(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * c + 16)), t1);
        d0 = _mm256_add_epi16(d0, d0);
        d1 = _mm256_add_epi16(d1, d1);
        const __m256i v0 = _mm256_add_epi16(t0, _mm256_mulhi_epi16(d0, wv));
        const __m256i v1 = _mm256_add_epi16(t1, _mm256_mulhi_epi16(d1, wv));
        // packus interleaves the 128-bit lanes; put the pixels back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v0, v1), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * c), packed);
    }
    // Takes the last 0 to 7 pixels, which keeps the writes to exactly n; the count is 0 when n is
    // a multiple of eight.
    bitmap_vrow_sse2(top + 4 * c, bottom + 4 * c, fy, n - c, dst + 4 * c);
}

// Composites in place, eight pixels per turn. The colour and alpha rules share one multiply-add,
// differing only in the multiplier of the sample.
void alpha_composite_avx2(unsigned char* dst, const unsigned char* sample, int n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi16(255);
    const __m256i colour_lanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFLL);
    const __m256i alpha_255 = _mm256_set1_epi64x(0x00FF000000000000LL);
    // For any unsigned 16-bit x, the high half of x * 0x8081 shifted right by 7 is floor(x / 255).
    // For d = 100, s = 200, a = 128 the sum is 38300, the high half 19225, and the result 150.
    const __m256i recip = _mm256_set1_epi16(static_cast<short>(0x8081));
    auto blend = [&](__m256i d16, __m256i s16) {
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
        // The alpha lane multiplies the sample by 255 instead of a, so the division gives back a
        // itself plus the scaled destination alpha. Either way the sum is at most 255 * 255 =
        // 65025 and fits an unsigned lane.
        const __m256i mult = _mm256_or_si256(_mm256_and_si256(a, colour_lanes), alpha_255);
        const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(c255, a)),
                                             _mm256_mullo_epi16(s16, mult));
        return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, recip), 7);
    };
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * c));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sample + 4 * c));
        // unpack and pack both work per 128-bit lane, so the pixel order survives.
        const __m256i lo = blend(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero));
        const __m256i hi = blend(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * c), _mm256_packus_epi16(lo, hi));
    }
    alpha_composite_sse2(dst + 4 * c, sample + 4 * c, n - c);
}

// Both loads are permuted with the same eight indices, and the blend keeps pixels 0 to 3 of the
// first and 4 to 7 of the second. Each load reads a full 32 bytes whichever pixels are picked, so
// all of them must be readable.
void bitmap_gather_blocks_avx2(const unsigned char* row, const std::int32_t* block_off,
                               const std::int32_t* block_idx, int blocks, unsigned char* dst) {
    for (int b = 0; b < blocks; ++b) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + block_off[2 * b]));
        const __m256i x1 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + block_off[2 * b + 1]));
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block_idx + 8 * b));
        const __m256i v = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(x0, idx),
                                             _mm256_permutevar8x32_epi32(x1, idx), 0xF0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * b), v);
    }
}

// The mask rows hold one value per pixel, not four. Only whole groups of eight are done, so the
// caller has to finish the pixels from the returned count up to n.
int mask_vrow_apply_avx2(const std::uint16_t* top, const std::uint16_t* bottom, int fy, int n,
                         unsigned char* dst) {
    const __m128i wv = _mm_set1_epi16(static_cast<short>(8 * fy));
    const __m256i recip = _mm256_set1_epi16(static_cast<short>(0x8081));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i zero = _mm256_setzero_si256();
    int c = 0;
    for (; c + 8 <= n; c += 8) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c));
        __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c)), t);
        d = _mm_add_epi16(d, d);
        // Widening to 32 bits puts each mask value in the low half of its pixel's lane, in line
        // with the alpha shifted down below. Alpha 200 with m = 128 gives 25600 / 255, stored as
        // 100.
        const __m256i m = _mm256_cvtepu16_epi32(_mm_add_epi16(t, _mm_mulhi_epi16(d, wv)));
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 4 * c));
        // alpha * m fits 16 bits; the upper 16-bit lane of each pixel stays 0.
        const __m256i prod = _mm256_mullo_epi16(_mm256_srli_epi32(px, 24), m);
        const __m256i scaled = _mm256_srli_epi16(_mm256_mulhi_epu16(prod, recip), 7);
        __m256i out = _mm256_or_si256(_mm256_and_si256(px, colour), _mm256_slli_epi32(scaled, 24));
        // A zero m already makes alpha 0 above; this step is needed to clear the colour bytes too.
        out = _mm256_andnot_si256(_mm256_cmpeq_epi32(m, zero), out);  // m = 0 clears the pixel
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 4 * c), out);
    }
    return c;
}

}  // namespace vframe_internal
