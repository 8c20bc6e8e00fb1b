// PSNR of planes of 8-bit samples and of packed I420 frames, plane by plane,
// for the comparisons with FFmpeg's scaler. Identical samples count as 99 dB.
#ifndef VFRAME_TESTS_PLANE_PSNR_H
#define VFRAME_TESTS_PLANE_PSNR_H

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vframe_test {

inline double plane_psnr(const std::uint8_t* a, const std::uint8_t* b, std::size_t samples) {
    double sum = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    if (samples == 0 || sum == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(samples) / sum);
}

struct FramePsnr {
    double y, u, v;
};

// Two packed I420 (or two YV12) frames of width x height: Y, then the two
// chroma planes of (width + 1) / 2 x (height + 1) / 2.
inline FramePsnr i420_psnr(const std::uint8_t* a, const std::uint8_t* b, int width, int height) {
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t chroma =
        static_cast<std::size_t>((width + 1) / 2) * static_cast<std::size_t>((height + 1) / 2);
    return {plane_psnr(a, b, luma), plane_psnr(a + luma, b + luma, chroma),
            plane_psnr(a + luma + chroma, b + luma + chroma, chroma)};
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_PLANE_PSNR_H
