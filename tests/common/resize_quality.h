// The measures of a resize's quality in the comparisons with FFmpeg's
// scaler: PSNR of planes of 8-bit samples and of packed I420 frames, plane by
// plane (identical samples count as 99 dB), the exact area resize of a packed
// I420 frame, each plane on its own in double precision, and the check of an
// area resize against FFmpeg's and that exact one.
#ifndef VFRAME_TESTS_RESIZE_QUALITY_H
#define VFRAME_TESTS_RESIZE_QUALITY_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Destination sample (i, j) of a dw x dh plane is the mean of the sw x sh
// source plane over [i * sw / dw, (i + 1) * sw / dw) x [j * sh / dh, ...),
// each source sample weighted by the part of it inside, rounded to nearest.
inline std::vector<std::uint8_t> box_plane(const std::uint8_t* src, int sw, int sh, int dw,
                                           int dh) {
    // The weights of one axis: for each destination index, (source index, part).
    auto axis = [](int s, int d) {
        std::vector<std::vector<std::pair<int, double>>> parts(static_cast<std::size_t>(d));
        for (int i = 0; i < d; ++i) {
            const double a = static_cast<double>(i) * s / d, b = static_cast<double>(i + 1) * s / d;
            for (int k = static_cast<int>(a); k < s && k < b; ++k) {
                const double part = std::min<double>(k + 1, b) - std::max<double>(k, a);
                if (part > 0) parts[static_cast<std::size_t>(i)].push_back({k, part});
            }
        }
        return parts;
    };
    const auto xs = axis(sw, dw), ys = axis(sh, dh);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh));
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
            double sum = 0, area = 0;
            for (const auto& [y, wy] : ys[static_cast<std::size_t>(j)])
                for (const auto& [x, wx] : xs[static_cast<std::size_t>(i)]) {
                    sum += wx * wy * src[static_cast<std::size_t>(y) * sw + x];
                    area += wx * wy;
                }
            out[static_cast<std::size_t>(j) * dw + i] =
                static_cast<std::uint8_t>(std::lround(sum / area));
        }
    return out;
}

// The exact area resize of a packed I420 (or YV12) frame, Y then the two
// chroma planes of (width + 1) / 2 x (height + 1) / 2 samples.
inline std::vector<std::uint8_t> box_i420(const std::uint8_t* src, int sw, int sh, int dw, int dh) {
    const int scw = (sw + 1) / 2, sch = (sh + 1) / 2, dcw = (dw + 1) / 2, dch = (dh + 1) / 2;
    std::vector<std::uint8_t> out = box_plane(src, sw, sh, dw, dh);
    const std::size_t luma = static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh);
    const std::size_t chroma = static_cast<std::size_t>(scw) * static_cast<std::size_t>(sch);
    for (const std::uint8_t* plane : {src + luma, src + luma + chroma}) {
        const std::vector<std::uint8_t> c = box_plane(plane, scw, sch, dcw, dch);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// An area resize of the packed I420 frame src (sw x sh) to dw x dh, ours,
// against FFmpeg's scale=dw:dh:flags=area, theirs: 60 dB or more on every
// plane. Where FFmpeg's own rounding strays from the exact mean (by up to 0.9
// at a 640:1 shrink such as 1920x1080 to 3x3, where one step in 9 samples is
// 57.7 dB) ours must be within one step of FFmpeg's on every sample and
// 60 dB or more from the exact area resize. The figures are printed, named
// by who.
inline void expect_area_like_ffmpeg(const std::string& who, const std::uint8_t* src, int sw, int sh,
                                    const std::uint8_t* ours, const std::uint8_t* theirs, int dw,
                                    int dh) {
    const std::vector<std::uint8_t> exact = box_i420(src, sw, sh, dw, dh);
    const FramePsnr f = i420_psnr(ours, theirs, dw, dh);
    const FramePsnr e = i420_psnr(ours, exact.data(), dw, dh);
    const FramePsnr fe = i420_psnr(theirs, exact.data(), dw, dh);
    std::printf(
        "%s %dx%d -> %dx%d: PSNR against FFmpeg flags=area Y %.1f U %.1f V %.1f dB; "
        "against the exact area mean Y %.1f U %.1f V %.1f dB (FFmpeg's: Y %.1f U %.1f V "
        "%.1f dB)\n",
        who.c_str(), sw, sh, dw, dh, f.y, f.u, f.v, e.y, e.u, e.v, fe.y, fe.u, fe.v);
    const double ffmpeg_planes[3] = {fe.y, fe.u, fe.v};
    const double to_ffmpeg[3] = {f.y, f.u, f.v};
    const double to_exact[3] = {e.y, e.u, e.v};
    const std::size_t luma = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh);
    const std::size_t chroma =
        static_cast<std::size_t>((dw + 1) / 2) * static_cast<std::size_t>((dh + 1) / 2);
    const std::size_t start[3] = {0, luma, luma + chroma}, size[3] = {luma, chroma, chroma};
    const char* const names[3] = {"Y", "U", "V"};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(names[p]);
        if (ffmpeg_planes[p] >= 60.0) {
            EXPECT_GE(to_ffmpeg[p], 60.0);
            continue;
        }
        EXPECT_GE(to_exact[p], 60.0);
        for (std::size_t i = start[p]; i < start[p] + size[p]; ++i)
            EXPECT_LE(std::abs(ours[i] - theirs[i]), 1) << "sample " << i - start[p];
    }
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_RESIZE_QUALITY_H
