// Alpha-compositing resize of 32-bit bottom-up bitmaps: every destination
// pixel of the region gets the pixel the bilinear kernel would write there
// (colour blended on the 12-bit grid, alpha and edge pixels copied from the
// source), composited over the destination by that pixel's source alpha a:
//   colour  d = (d * (255 - a) + s * a) / 255
//   alpha   d = a + (d * (255 - a)) / 255
// Edge pixels (last column, last row) follow the same rules.
#include <emmintrin.h>

#include <vector>

#include "DIBResize_internal.h"
#include "ImageResize.h"
#include "bitmap_rows.h"
#include "fixed_grid.h"

namespace vframe_internal {

namespace {

inline void composite_pixel(unsigned char* d, const unsigned char* colour, int a) {
    for (int k = 0; k < 3; ++k) d[k] = static_cast<unsigned char>((d[k] * (255 - a) + colour[k] * a) / 255);
    d[3] = static_cast<unsigned char>(a + (d[3] * (255 - a)) / 255);
}

}  // namespace

void alpha_composite_scalar(unsigned char* dst, const unsigned char* sample, int n) {
    for (int c = 0; c < n; ++c) composite_pixel(dst + 4 * c, sample + 4 * c, sample[4 * c + 3]);
}

void alpha_composite_sse2(unsigned char* dst, const unsigned char* sample, int n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255);
    // Multiplier lanes a, a, a, 255: the alpha lane adds 255 * a, so that one
    // division by 255 gives a + (d * (255 - a)) / 255 exactly.
    const __m128i colour_lanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alpha_255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i recip = _mm_set1_epi16(static_cast<short>(0x8081));
    auto blend2 = [&](__m128i d16, __m128i s16) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
        const __m128i mult = _mm_or_si128(_mm_and_si128(a, colour_lanes), alpha_255);
        // At most 255 * 255: exact in unsigned 16-bit lanes.
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(c255, a)),
                                          _mm_mullo_epi16(s16, mult));
        return _mm_srli_epi16(_mm_mulhi_epu16(sum, recip), 7);  // floor(sum / 255)
    };
    int c = 0;
    for (; c + 4 <= n; c += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * c));
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sample + 4 * c));
        const __m128i lo = blend2(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
        const __m128i hi = blend2(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * c), _mm_packus_epi16(lo, hi));
    }
    alpha_composite_scalar(dst + 4 * c, sample + 4 * c, n - c);
}

int dib_alpha_resize_reference(const IMG_PARAM& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    bitmap_bilinear_walk(src, dst, [](unsigned char* d, const unsigned char* s) {
        composite_pixel(d, s, s[3]);
    });
    return 1;
}

void dib_alpha_resize_path(const IMG_PARAM& src, IMG_PARAM& dst, int path) {
    const int wd = dst.roi_width;
    BitmapBilinearSampler sampler(src, wd, dst.roi_height, path);
    std::vector<unsigned char> sample(4 * static_cast<std::size_t>(wd));
    for (int r = 0; r < dst.roi_height; ++r) {
        sampler.row(r, sample.data());
        unsigned char* d = bitmap_row(dst, r);
        if (path == kBitmapPathAvx2)
            alpha_composite_avx2(d, sample.data(), wd);
        else if (path == kBitmapPathSse2)
            alpha_composite_sse2(d, sample.data(), wd);
        else
            alpha_composite_scalar(d, sample.data(), wd);
    }
}

}  // namespace vframe_internal

using namespace vframe_internal;

int DIB_AlphaResizeBiLiner(IMG_PARAM const& src, IMG_PARAM& dst) {
    if (!bitmap_arguments_ok(src, dst)) return 0;
    dib_alpha_resize_path(src, dst, bitmap_path_for_cpu());
    return 1;
}

int ImageAlphaResize(IMG_PARAM const& src, IMG_PARAM& dst, IMAGE_INTERPOLATION) {
    return DIB_AlphaResizeBiLiner(src, dst);
}
