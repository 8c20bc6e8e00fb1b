// Whole-frame YV12 resizes, 1080p to 720p and back, with nearest, linear and
// cubic sampling, linear resizes of 4K frames (to and from 1080p, to 1440p) and
// of an 8K frame to 4K
// and of a small 640x360 frame: vframe's ImageResizeYV12 (through libZT_Image)
// beside the peers' single-threaded equivalents on the same frames, and a
// memcpy of the 4K frame. Also the frame
// rotation through libZT_Image, beside the library's own right-angle kernels.
#include <benchmark/benchmark.h>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"

#include <cstring>

#if defined(VFRAME_HAVE_LIBYUV)
#include <libyuv/scale.h>
#endif
#if defined(VFRAME_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#if defined(VFRAME_HAVE_SWSCALE)
extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

namespace {

using vframe_bench::Yv12Frame;

// The sampling choices by a neutral name; VframeResize turns them into the library's own
// interpolation constants, while the peers take their own constants directly.
enum class Sampling { Nearest, Linear, Cubic };

// Describes the luma plane alone, with rows f.w apart and the region covering all of it. The data
// pointer is null because the callers pass the three plane pointers separately.
IMG_PARAM whole_frame(const Yv12Frame& f) {
    return IMG_PARAM{nullptr, f.w, f.h, f.w, 8, 0, 0, f.w, f.h};
}

// Sizes and sampling are compile-time arguments, so each instance is a plain function that
// register_bench can take by pointer.
template <int SW, int SH, int DW, int DH, Sampling kSampling>
void VframeResize(benchmark::State& state) {
    Yv12Frame src(SW, SH), dst(DW, DH, 2);
    const IMG_PARAM s = whole_frame(src), d = whole_frame(dst);
    // Chosen once, ahead of the loop. The Cubic rows fall through to INTERPOLATION_CONVOLVE.
    const IMAGE_INTERPOLATION interp = kSampling == Sampling::Nearest  ? INTERPOLATION_NEAREST
                                       : kSampling == Sampling::Linear ? INTERPOLATION_BILINEAR
                                                                       : INTERPOLATION_CONVOLVE;
    for (auto _ : state) {
        ImageResizeYV12(s, src.y.data(), src.u.data(), src.v.data(), src.w, src.cw(), src.cw(), d,
                        dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.cw(), dst.cw(), interp,
                        0);
        // Together these two calls make the compiler treat the output as used and memory as
        // changed, so the work cannot be dropped from the loop.
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    // Resize rows count destination bytes: at 1280x720 that is 921600 + 2 * 230400 = 1382400 a
    // pass.
    state.SetBytesProcessed(state.iterations() * dst.bytes());
}

// Takes 90, 180 or 270 degrees in the rows registered below.
template <int kAngle>
void VframeRotateThroughImaging(benchmark::State& state) {
    const bool quarter = kAngle != 180;
    // A quarter turn swaps the sides, so 1920x1080 becomes 1080x1920 with 540x960 chroma; a half
    // turn keeps the size.
    Yv12Frame src(1920, 1080), dst(quarter ? 1080 : 1920, quarter ? 1920 : 1080, 2);
    const IMG_PARAM s = whole_frame(src), d = whole_frame(dst);
    for (auto _ : state) {
        // Nearest sampling is requested for all three angles.
        ImageRotateYV12(s, src.y.data(), src.u.data(), src.v.data(), src.w, src.cw(), src.cw(), d,
                        dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.cw(), dst.cw(),
                        INTERPOLATION_NEAREST, kAngle);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * dst.bytes());
}

#if defined(VFRAME_HAVE_LIBYUV)
template <int SW, int SH, int DW, int DH, libyuv::FilterMode kFilter>
void LibyuvResize(benchmark::State& state) {
    Yv12Frame src(SW, SH), dst(DW, DH, 2);
    for (auto _ : state) {
        // The source planes, strides and size come first, then the same for the destination. Both
        // chroma strides are cw(), as the planes are stored without padding.
        libyuv::I420Scale(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                          src.w, src.h, dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(),
                          dst.cw(), dst.w, dst.h, kFilter);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * dst.bytes());
}
#endif

#if defined(VFRAME_HAVE_OPENCV)
template <int SW, int SH, int DW, int DH, int kInter>
void OpencvResize(benchmark::State& state) {
    // Keeps OpenCV on one thread, like the rows it is compared with. This is a library-wide
    // setting, not one tied to this function.
    cv::setNumThreads(1);
    Yv12Frame src(SW, SH), dst(DW, DH, 2);
    // These headers borrow the frames' memory, so nothing is copied and the frames must outlive
    // them.
    const cv::Mat sy(src.h, src.w, CV_8UC1, src.y.data());
    const cv::Mat su(src.ch(), src.cw(), CV_8UC1, src.u.data());
    const cv::Mat sv(src.ch(), src.cw(), CV_8UC1, src.v.data());
    cv::Mat dy(dst.h, dst.w, CV_8UC1, dst.y.data());
    cv::Mat du(dst.ch(), dst.cw(), CV_8UC1, dst.u.data());
    cv::Mat dv(dst.ch(), dst.cw(), CV_8UC1, dst.v.data());
    for (auto _ : state) {
        // The destination already has the requested size and type, so cv::resize reuses its
        // buffer. The zero factors make OpenCV work out the scale from the sizes.
        cv::resize(sy, dy, dy.size(), 0, 0, kInter);
        cv::resize(sv, dv, dv.size(), 0, 0, kInter);
        cv::resize(su, du, du.size(), 0, 0, kInter);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * dst.bytes());
}
#endif

#if defined(VFRAME_HAVE_SWSCALE)
// kFlags picks the scaler's sampling method, such as SWS_POINT or SWS_BICUBIC.
template <int SW, int SH, int DW, int DH, int kFlags>
void SwscaleResize(benchmark::State& state) {
    Yv12Frame src(SW, SH), dst(DW, DH, 2);
    // The context is set up once, outside the timed loop; it runs on one thread.
    SwsContext* ctx = sws_getContext(src.w, src.h, AV_PIX_FMT_YUV420P, dst.w, dst.h,
                                     AV_PIX_FMT_YUV420P, kFlags, nullptr, nullptr, nullptr);
    // Returns before the timed loop, so a failed set-up shows as an error on this row and there is
    // no context to free.
    if (!ctx) {
        state.SkipWithError("sws_getContext failed");
        return;
    }
    // swscale takes planes and strides as parallel arrays in Y, U, V order, matching the planar
    // pixel format given to the context.
    const uint8_t* const sp[3] = {src.y.data(), src.u.data(), src.v.data()};
    const int ss[3] = {src.w, src.cw(), src.cw()};
    uint8_t* const dp[3] = {dst.y.data(), dst.u.data(), dst.v.data()};
    const int ds[3] = {dst.w, dst.cw(), dst.cw()};
    for (auto _ : state) {
        // The slice starts at row 0 and is src.h rows high, so one call scales the whole frame.
        sws_scale(ctx, sp, ss, 0, src.h, dp, ds);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    // The context is a C object without a destructor, so it has to be freed by hand after the
    // loop.
    sws_freeContext(ctx);
    state.SetBytesProcessed(state.iterations() * dst.bytes());
}
#endif

}  // namespace

namespace {

void CopyFrame4K(benchmark::State& state) {
    Yv12Frame src(3840, 2160), dst(3840, 2160, 2);
    for (auto _ : state) {
        std::memcpy(dst.y.data(), src.y.data(), src.y.size());
        std::memcpy(dst.u.data(), src.u.data(), src.u.size());
        std::memcpy(dst.v.data(), src.v.data(), src.v.size());
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    // This counts the 12441600 source bytes, while the resize rows in the same task count their
    // 5529600 destination bytes. Compare times within the task, not byte rates.
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

}  // namespace

// Joins the task to the prefix by string literal concatenation, so task has to be a literal:
// "Linear" gives "YV12_Resize_1080to720_Linear". The same name from each library puts the rows in
// one group.
#define PLANAR_DOWN(task, impl, fn) VFRAME_BENCH("YV12_Resize_1080to720_" task, impl, fn)
#define PLANAR_UP(task, impl, fn) VFRAME_BENCH("YV12_Resize_720to1080_" task, impl, fn)

// The template arguments contain commas, so the function must be wrapped in parentheses to reach
// the macro as one argument.
PLANAR_DOWN("Nearest", "vframe", (VframeResize<1920, 1080, 1280, 720, Sampling::Nearest>));
PLANAR_DOWN("Linear", "vframe", (VframeResize<1920, 1080, 1280, 720, Sampling::Linear>));
PLANAR_DOWN("Cubic", "vframe", (VframeResize<1920, 1080, 1280, 720, Sampling::Cubic>));
PLANAR_UP("Nearest", "vframe", (VframeResize<1280, 720, 1920, 1080, Sampling::Nearest>));
PLANAR_UP("Linear", "vframe", (VframeResize<1280, 720, 1920, 1080, Sampling::Linear>));
PLANAR_UP("Cubic", "vframe", (VframeResize<1280, 720, 1920, 1080, Sampling::Cubic>));
// The "vframe-zt" suffix keeps these rows apart from others registered under the same rotation
// task.
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-zt", VframeRotateThroughImaging<90>);
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-zt", VframeRotateThroughImaging<180>);
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-zt", VframeRotateThroughImaging<270>);

#if defined(VFRAME_HAVE_LIBYUV)
// libyuv has nearest and linear rows here but none for the Cubic tasks.
PLANAR_DOWN("Nearest", "libyuv", (LibyuvResize<1920, 1080, 1280, 720, libyuv::kFilterNone>));
PLANAR_DOWN("Linear", "libyuv", (LibyuvResize<1920, 1080, 1280, 720, libyuv::kFilterBilinear>));
PLANAR_UP("Nearest", "libyuv", (LibyuvResize<1280, 720, 1920, 1080, libyuv::kFilterNone>));
PLANAR_UP("Linear", "libyuv", (LibyuvResize<1280, 720, 1920, 1080, libyuv::kFilterBilinear>));
#endif

#if defined(VFRAME_HAVE_OPENCV)
// All three sampling kinds are covered in both directions, matching the vframe rows name for name.
PLANAR_DOWN("Nearest", "opencv", (OpencvResize<1920, 1080, 1280, 720, cv::INTER_NEAREST>));
PLANAR_DOWN("Linear", "opencv", (OpencvResize<1920, 1080, 1280, 720, cv::INTER_LINEAR>));
PLANAR_DOWN("Cubic", "opencv", (OpencvResize<1920, 1080, 1280, 720, cv::INTER_CUBIC>));
PLANAR_UP("Nearest", "opencv", (OpencvResize<1280, 720, 1920, 1080, cv::INTER_NEAREST>));
PLANAR_UP("Linear", "opencv", (OpencvResize<1280, 720, 1920, 1080, cv::INTER_LINEAR>));
PLANAR_UP("Cubic", "opencv", (OpencvResize<1280, 720, 1920, 1080, cv::INTER_CUBIC>));
#endif

#if defined(VFRAME_HAVE_SWSCALE)
// Uses the same task names as above, so swscale's rows join the same groups.
PLANAR_DOWN("Nearest", "swscale", (SwscaleResize<1920, 1080, 1280, 720, SWS_POINT>));
PLANAR_DOWN("Linear", "swscale", (SwscaleResize<1920, 1080, 1280, 720, SWS_BILINEAR>));
PLANAR_DOWN("Cubic", "swscale", (SwscaleResize<1920, 1080, 1280, 720, SWS_BICUBIC>));
PLANAR_UP("Nearest", "swscale", (SwscaleResize<1280, 720, 1920, 1080, SWS_POINT>));
PLANAR_UP("Linear", "swscale", (SwscaleResize<1280, 720, 1920, 1080, SWS_BILINEAR>));
PLANAR_UP("Cubic", "swscale", (SwscaleResize<1280, 720, 1920, 1080, SWS_BICUBIC>));
#endif

// Linear resizes beside libyuv's I420Scale bilinear and the other peers: 4K to
// 1080p (2:1), 1080p to 4K (1:2), 4K to 1440p (3:2, against a memcpy of the 4K
// frame), 8K to 4K (2:1; the speed table sets it against a memcpy of the 8K
// frame) and 640x360 to 426x240 (the 1080p-to-720p ratio on a small frame,
// where the set-up of a call weighs most).
#define PLANAR_LINEAR(task, SW, SH, DW, DH)               \
    VFRAME_BENCH("YV12_Resize_" task "_Linear", "vframe", \
                 (VframeResize<SW, SH, DW, DH, Sampling::Linear>))
// The task text and the sizes are separate arguments that nothing checks against each other, so
// change them together.
PLANAR_LINEAR("2160to1080", 3840, 2160, 1920, 1080);
PLANAR_LINEAR("1080to2160", 1920, 1080, 3840, 2160);
PLANAR_LINEAR("2160to1440", 3840, 2160, 2560, 1440);
PLANAR_LINEAR("4320to2160", 7680, 4320, 3840, 2160);
// Two thirds of 640 is 426.67, cut to 426, so the horizontal ratio is about 1.502 while the
// vertical one is exactly 1.5. The chroma planes go from 320x180 to 213x120.
PLANAR_LINEAR("360to240", 640, 360, 426, 240);
// Registered under the resize's own task name so that the copy appears beside it.
VFRAME_BENCH("YV12_Resize_2160to1440_Linear", "memcpy", CopyFrame4K);
#if defined(VFRAME_HAVE_LIBYUV)
#define PLANAR_LINEAR_YUV(task, SW, SH, DW, DH)           \
    VFRAME_BENCH("YV12_Resize_" task "_Linear", "libyuv", \
                 (LibyuvResize<SW, SH, DW, DH, libyuv::kFilterBilinear>))
PLANAR_LINEAR_YUV("2160to1080", 3840, 2160, 1920, 1080);
PLANAR_LINEAR_YUV("1080to2160", 1920, 1080, 3840, 2160);
PLANAR_LINEAR_YUV("2160to1440", 3840, 2160, 2560, 1440);
PLANAR_LINEAR_YUV("4320to2160", 7680, 4320, 3840, 2160);
// The small frame has rows for vframe and libyuv; the OpenCV and swscale lists below stop at
// 4320to2160.
PLANAR_LINEAR_YUV("360to240", 640, 360, 426, 240);
#endif
#if defined(VFRAME_HAVE_OPENCV)
#define PLANAR_LINEAR_CV(task, SW, SH, DW, DH)            \
    VFRAME_BENCH("YV12_Resize_" task "_Linear", "opencv", \
                 (OpencvResize<SW, SH, DW, DH, cv::INTER_LINEAR>))
PLANAR_LINEAR_CV("2160to1080", 3840, 2160, 1920, 1080);
PLANAR_LINEAR_CV("1080to2160", 1920, 1080, 3840, 2160);
PLANAR_LINEAR_CV("2160to1440", 3840, 2160, 2560, 1440);
PLANAR_LINEAR_CV("4320to2160", 7680, 4320, 3840, 2160);
#endif
#if defined(VFRAME_HAVE_SWSCALE)
#define PLANAR_LINEAR_SWS(task, SW, SH, DW, DH)            \
    VFRAME_BENCH("YV12_Resize_" task "_Linear", "swscale", \
                 (SwscaleResize<SW, SH, DW, DH, SWS_BILINEAR>))
PLANAR_LINEAR_SWS("2160to1080", 3840, 2160, 1920, 1080);
PLANAR_LINEAR_SWS("1080to2160", 1920, 1080, 3840, 2160);
PLANAR_LINEAR_SWS("2160to1440", 3840, 2160, 2560, 1440);
// The largest case: the source frame alone takes 7680 * 4320 * 3 / 2 = 49766400 bytes, and the
// destination a quarter of that.
PLANAR_LINEAR_SWS("4320to2160", 7680, 4320, 3840, 2160);
#endif
