// The area resize's byte-at-a-time row kernels, the reference of every vector
// form in zt_area_<isa>.cpp, and the table of the kernels each path takes.
#include "zt_area.h"

namespace zt_internal {

void vert_area_c(const std::uint8_t* const* rows, const std::int16_t* w, int n, std::int16_t* out, int len) {
    for (int i = 0; i < len; ++i) out[i] = vert_area_one(rows, w, n, i);
}

// ratio_weights(3) = 5461, 5462, 5461: (5461 s + b + 128) >> 8 with s = a + b + c,
// and 5461 = 21 * 256 + 85.
void vert_ratio3_c(const std::uint8_t* const* rows, std::int16_t* out, int len) {
    for (int i = 0; i < len; ++i) {
        // Splitting 5461 changes no result, since 21 * 256 s passes the shift whole. Three samples
        // of 255 give s = 765, 21 s = 16065 and (65025 + 255 + 128) >> 8 = 255, together 16320 =
        // 64 * 255.
        const int s = rows[0][i] + rows[1][i] + rows[2][i];
        out[i] = static_cast<std::int16_t>(21 * s + ((85 * s + rows[1][i] + 128) >> 8));
    }
}

void vert_ratio4_c(const std::uint8_t* const* rows, std::int16_t* out, int len) {
    for (int i = 0; i < len; ++i)
        out[i] = static_cast<std::int16_t>((rows[0][i] + rows[1][i] + rows[2][i] + rows[3][i]) * 16);
}

// x counts from the row's first output for first, weight and out alike, so a caller that has done
// the left part passes the same pointers and a larger x0; x0 >= x1 writes nothing.
void horz_area_c(const AreaView& v, const std::int16_t* t, std::uint8_t* out, int x0, int x1) {
    for (int x = x0; x < x1; ++x)
        out[x] = horz_area_one(t + v.first[x], v.weight + static_cast<std::size_t>(x) * v.taps, v.taps);
}

void horz_ratio2_c(const std::int16_t* t, std::uint8_t* out, int n) {
    for (int x = 0; x < n; ++x) out[x] = static_cast<std::uint8_t>((t[2 * x] + t[2 * x + 1] + 64) >> 7);
}

void horz_ratio3_c(const std::int16_t* t, std::uint8_t* out, int n) {
    for (int x = 0; x < n; ++x) {
        const std::int16_t* p = t + 3 * x;
        out[x] = static_cast<std::uint8_t>((5461 * (p[0] + p[2]) + 5462 * p[1] + (1 << 19)) >> 20);
    }
}

void horz_ratio4_c(const std::int16_t* t, std::uint8_t* out, int n) {
    for (int x = 0; x < n; ++x) {
        const std::int16_t* p = t + 4 * x;
        out[x] = static_cast<std::uint8_t>((p[0] + p[1] + p[2] + p[3] + 128) >> 8);
    }
}

// One rounding for both axes gives what two passes give: weights of 8192 make the vertical step
// exactly 32 (a + b), and (32 s + 64) >> 7 equals (s + 2) >> 2.
void box2_c(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, int n) {
    for (int x = 0; x < n; ++x)
        out[x] = static_cast<std::uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
}

void horz_ratio32_c(const std::int16_t* t, std::uint8_t* out, int n) {
    for (int x = 0; x < n; ++x) {
        // Two outputs share three samples, the middle one read by both with the weights mirrored:
        // x = 5 starts at 3 * 2 + 1 = 7 and reads samples 7 and 8.
        const std::int16_t* p = t + 3 * (x / 2) + (x & 1);
        const int w0 = kThreeTwo[x & 1], w1 = kThreeTwo[1 - (x & 1)];
        out[x] = static_cast<std::uint8_t>((p[0] * w0 + p[1] * w1 + (1 << 19)) >> 20);
    }
}

AreaKernels area_kernels(CpuPath path) {
    // The initialisers go by position, and the two vertical ratio rows share one signature, as do
    // the four column ratio rows, so swapped entries would still compile and give wrong pixels.
    switch (path) {
        case CpuPath::kAvx2:
            return AreaKernels{vert_area_avx2,   vert_ratio3_avx2, vert_ratio4_avx2,
                               horz_area_avx2,   horz_ratio2_sse2, horz_ratio3_ssse3,
                               horz_ratio4_sse2, box2_avx2,        horz_ratio32_avx2};
        case CpuPath::kSsse3:
            return AreaKernels{vert_area_sse2,   vert_ratio3_sse2, vert_ratio4_sse2,
                               horz_area_ssse3,  horz_ratio2_sse2, horz_ratio3_ssse3,
                               horz_ratio4_sse2, box2_ssse3,       horz_ratio32_ssse3};
        case CpuPath::kSse2:
            return AreaKernels{vert_area_sse2, vert_ratio3_sse2, vert_ratio4_sse2, horz_area_sse2, horz_ratio2_sse2,
                               horz_ratio3_c,  horz_ratio4_sse2, box2_sse2,        horz_ratio32_c};
        default:
            return AreaKernels{vert_area_c,   vert_ratio3_c, vert_ratio4_c, horz_area_c,   horz_ratio2_c,
                               horz_ratio3_c, horz_ratio4_c, box2_c,        horz_ratio32_c};
    }
}

}  // namespace zt_internal
