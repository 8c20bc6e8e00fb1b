// Whole-frame YV12 resizes, 1080p to 720p and back, with nearest, linear and
// cubic sampling, linear resizes of 4K frames (to and from 1080p, to 1440p), of
// an 8K frame to 4K and of a small 640x360 frame: vframe's ImageResizeYV12
// (through libZT_Image) beside the peers' single-threaded equivalents on the
// same frames, and a memcpy of the 4K frame. Each resize has a cold twin
// ("_cold": frames from rings larger than the last-level cache). Also the
// frame rotation through libZT_Image, beside the library's own right-angle
// kernels.
#include <benchmark/benchmark.h>

#include "frame_calls.h"

namespace {

using vframe_bench::Geometry;
using vframe_bench::Yv12Frame;

// The sampling choices by a neutral name; VframeResize turns them into the library's own
// interpolation constants, while the peers take their own constants directly.
enum class Sampling { Nearest, Linear, Cubic };

// Describes the luma plane alone, with rows f.w apart and the region covering all of it. The data
// pointer is null because the callers pass the three plane pointers separately.
IMG_PARAM whole_frame(const Yv12Frame& f) {
    return IMG_PARAM{nullptr, f.w, f.h, f.w, 8, 0, 0, f.w, f.h};
}

template <int kAngle>
void VframeRotateThroughImaging(benchmark::State& state) {
    const bool quarter = kAngle != 180;
    Yv12Frame src(1920, 1080), dst(quarter ? 1080 : 1920, quarter ? 1920 : 1080, 2);
    const IMG_PARAM s = whole_frame(src), d = whole_frame(dst);
    for (auto _ : state) {
        ImageRotateYV12(s, src.y.data(), src.u.data(), src.v.data(), src.w, src.cw(), src.cw(), d,
                        dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.cw(), dst.cw(),
                        INTERPOLATION_NEAREST, kAngle);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * dst.bytes());
}

struct Resize {
    const char* task;
    Geometry g;
    Sampling sampling;
    bool every_peer;  // OpenCV and swscale beside libyuv
};

// 1080p to 720p and back in every sampling. Linear resizes beside libyuv's
// I420Scale bilinear and the other peers: 4K to 1080p (2:1), 1080p to 4K
// (1:2), 4K to 1440p (3:2, against a memcpy of the 4K frame), 8K to 4K (2:1;
// the speed table sets it against a memcpy of the 8K frame) and 640x360 to
// 426x240 (the 1080p-to-720p ratio on a small frame, where the set-up of a
// call weighs most).
const Resize kSamplings[] = {
    {"YV12_Resize_1080to720_Nearest", {1920, 1080, 1280, 720}, Sampling::Nearest, true},
    {"YV12_Resize_1080to720_Linear", {1920, 1080, 1280, 720}, Sampling::Linear, true},
    {"YV12_Resize_1080to720_Cubic", {1920, 1080, 1280, 720}, Sampling::Cubic, true},
    {"YV12_Resize_720to1080_Nearest", {1280, 720, 1920, 1080}, Sampling::Nearest, true},
    {"YV12_Resize_720to1080_Linear", {1280, 720, 1920, 1080}, Sampling::Linear, true},
    {"YV12_Resize_720to1080_Cubic", {1280, 720, 1920, 1080}, Sampling::Cubic, true},
};
const Resize kLinear[] = {
    {"YV12_Resize_2160to1080_Linear", {3840, 2160, 1920, 1080}, Sampling::Linear, true},
    {"YV12_Resize_1080to2160_Linear", {1920, 1080, 3840, 2160}, Sampling::Linear, true},
    {"YV12_Resize_2160to1440_Linear", {3840, 2160, 2560, 1440}, Sampling::Linear, true},
    {"YV12_Resize_4320to2160_Linear", {7680, 4320, 3840, 2160}, Sampling::Linear, true},
    {"YV12_Resize_360to240_Linear", {640, 360, 426, 240}, Sampling::Linear, false},
};

void add_resize(const Resize& r, bool cold) {
    using namespace vframe_bench;
    const Sampling smp = r.sampling;
    const IMAGE_INTERPOLATION interp = smp == Sampling::Nearest  ? INTERPOLATION_NEAREST
                                       : smp == Sampling::Linear ? INTERPOLATION_BILINEAR
                                                                 : INTERPOLATION_CONVOLVE;
    add_frame_row(r.task, "vframe", r.g, cold,
                  [interp](const Geometry&) { return ResizeYv12{interp}; });
#if defined(VFRAME_HAVE_LIBYUV)
    if (smp != Sampling::Cubic) {
        const libyuv::FilterMode mode =
            smp == Sampling::Nearest ? libyuv::kFilterNone : libyuv::kFilterBilinear;
        add_frame_row(r.task, "libyuv", r.g, cold,
                      [mode](const Geometry&) { return LibyuvScale{mode}; });
    }
#endif
    if (!r.every_peer) return;
#if defined(VFRAME_HAVE_OPENCV)
    const int inter = smp == Sampling::Nearest  ? cv::INTER_NEAREST
                      : smp == Sampling::Linear ? cv::INTER_LINEAR
                                                : cv::INTER_CUBIC;
    add_frame_row(r.task, "opencv", r.g, cold,
                  [inter](const Geometry&) { return opencv_resize(inter); });
#endif
#if defined(VFRAME_HAVE_SWSCALE)
    const int flags = smp == Sampling::Nearest  ? SWS_POINT
                      : smp == Sampling::Linear ? SWS_BILINEAR
                                                : SWS_BICUBIC;
    add_frame_row(r.task, "swscale", r.g, cold,
                  [flags](const Geometry& g) { return SwscaleResize(g, flags); });
#endif
}

const bool kSamplingRows = [] {
    for (const bool cold : {false, true})
        for (const Resize& r : kSamplings) add_resize(r, cold);
    return true;
}();

}  // namespace

VFRAME_BENCH("YV12_Rotate90_1080", "vframe-zt", VframeRotateThroughImaging<90>);
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-zt", VframeRotateThroughImaging<180>);
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-zt", VframeRotateThroughImaging<270>);

namespace {

const bool kLinearRows = [] {
    for (const bool cold : {false, true})
        for (const Resize& r : kLinear) add_resize(r, cold);
    vframe_bench::add_frame_row("YV12_Resize_2160to1440_Linear", "memcpy", {3840, 2160, 3840, 2160},
                                false, [](const Geometry&) { return vframe_bench::CopyFrame{}; });
    return true;
}();

}  // namespace
