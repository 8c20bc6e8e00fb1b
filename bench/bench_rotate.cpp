// Right-angle rotation of a 1920x1080 and a 3840x2160 YV12 frame on one
// thread: vframe's paths beside libyuv's I420Rotate and OpenCV's cv::rotate on
// each plane. Angles are vframe's (counter-clockwise); the peers are asked for
// the same turn.
#include <benchmark/benchmark.h>

#include "DataProcess_Rotate.h"
#include "bench_common.h"

#ifdef VFRAME_HAVE_LIBYUV
#include <libyuv/rotate.h>
#endif
#ifdef VFRAME_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using vframe_bench::Yv12Frame;

using vframe_bench::kAvx2;
using vframe_bench::kBestPath;
using vframe_bench::kByte;
using vframe_bench::kSse2;
using vframe_bench::kSsse3;

// Source W x H; the destination is H x W for a quarter turn.
template <int Angle, int P, int W = 1920, int H = 1080>
void VframeRotate(benchmark::State& state) {
    // Any angle other than 180 counts as a quarter turn, so the template is meant for 90, 180 and
    // 270 only; an angle of 0 would get a destination with swapped sides.
    const bool quarter = Angle != 180;
    Yv12Frame src(W, H), dst(quarter ? H : W, quarter ? W : H, 2);
    vframe_bench::RowPath path(state, P);
    // Leaves before the timing loop, so a skipped path records no time under its name.
    if (path.skipped(state)) return;
    for (auto _ : state) {
        // The size passed is the destination's, 1080 x 1920 for a quarter turn of a 1080p frame.
        // dst.w goes in twice: as the output pitch beside src.w, then as the output width.
        Rotate_dispatch_SThread(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), dst.w, src.w, dst.w, dst.h, Angle);
        // Lets the pointer escape, so that the clobber below has to treat the pixels written
        // through it as observed.
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

#ifdef VFRAME_HAVE_LIBYUV
// libyuv counts its angles clockwise.
template <libyuv::RotationMode Mode, int W = 1920, int H = 1080>
void LibyuvRotate(benchmark::State& state) {
    // As in VframeRotate, each mode but kRotate180 is taken for a quarter turn, so kRotate0 does
    // not fit here.
    const bool quarter = Mode != libyuv::kRotate180;
    Yv12Frame src(W, H), dst(quarter ? H : W, quarter ? W : H, 2);
    for (auto _ : state) {
        // Unlike the vframe call, I420Rotate takes the source's width and height and swaps them
        // itself for quarter turns.
        libyuv::I420Rotate(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                           dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(),
                           src.w, src.h, Mode);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

#ifdef VFRAME_HAVE_OPENCV
// Turns the three planes with separate cv::rotate calls, since OpenCV has no planar 4:2:0 rotate.
// The frame size is fixed at 1080p, so the 4K tasks below have no OpenCV row.
template <int Code>
void OpencvRotate(benchmark::State& state) {
    // This setting is process-wide and is not restored here, so it also holds for OpenCV calls
    // made later in the run.
    cv::setNumThreads(1);
    const bool quarter = Code != cv::ROTATE_180;
    Yv12Frame src(1920, 1080), dst(quarter ? 1080 : 1920, quarter ? 1920 : 1080, 2);
    // These are headers over the frames' own buffers, not copies. cv::Mat takes rows before
    // columns, hence h before w.
    cv::Mat sy(src.h, src.w, CV_8UC1, src.y.data()), su(src.ch(), src.cw(), CV_8UC1, src.u.data()),
        sv(src.ch(), src.cw(), CV_8UC1, src.v.data());
    cv::Mat dy(dst.h, dst.w, CV_8UC1, dst.y.data()), du(dst.ch(), dst.cw(), CV_8UC1, dst.u.data()),
        dv(dst.ch(), dst.cw(), CV_8UC1, dst.v.data());
    for (auto _ : state) {
        cv::rotate(sy, dy, Code);  // dy keeps its buffer: same size and type
        cv::rotate(su, du, Code);
        cv::rotate(sv, dv, Code);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    // Had OpenCV allocated a new output, the loop would have timed writes to some other buffer
    // than dst; the row then reports an error. Only the luma header is checked; du and dv are
    // built the same way.
    if (dy.data != dst.y.data()) state.SkipWithError("cv::rotate reallocated its output");
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

}  // namespace

// The extra parentheses are needed: without them the preprocessor would split the template
// arguments at the comma into separate macro arguments.
VFRAME_BENCH("YV12_Rotate90_1080", "vframe", (VframeRotate<90, kBestPath>));
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-avx2", (VframeRotate<90, kAvx2>));
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-sse2", (VframeRotate<90, kSse2>));
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-c", (VframeRotate<90, kByte>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe", (VframeRotate<180, kBestPath>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-avx2", (VframeRotate<180, kAvx2>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-ssse3", (VframeRotate<180, kSsse3>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-sse2", (VframeRotate<180, kSse2>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-c", (VframeRotate<180, kByte>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe", (VframeRotate<270, kBestPath>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-avx2", (VframeRotate<270, kAvx2>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-sse2", (VframeRotate<270, kSse2>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-c", (VframeRotate<270, kByte>));
#ifdef VFRAME_HAVE_LIBYUV
// vframe's 90 is counter-clockwise, which is 270 clockwise, so the two quarter-turn modes are
// swapped here; 180 is the same either way.
VFRAME_BENCH("YV12_Rotate90_1080", "libyuv", (LibyuvRotate<libyuv::kRotate270>));
VFRAME_BENCH("YV12_Rotate180_1080", "libyuv", (LibyuvRotate<libyuv::kRotate180>));
VFRAME_BENCH("YV12_Rotate270_1080", "libyuv", (LibyuvRotate<libyuv::kRotate90>));
#endif
#ifdef VFRAME_HAVE_OPENCV
// OpenCV's codes name their direction, so 90 maps to COUNTERCLOCKWISE and 270 to CLOCKWISE.
VFRAME_BENCH("YV12_Rotate90_1080", "opencv", (OpencvRotate<cv::ROTATE_90_COUNTERCLOCKWISE>));
VFRAME_BENCH("YV12_Rotate180_1080", "opencv", (OpencvRotate<cv::ROTATE_180>));
VFRAME_BENCH("YV12_Rotate270_1080", "opencv", (OpencvRotate<cv::ROTATE_90_CLOCKWISE>));
#endif

// The same templates with W and H overridden. A 3840 x 2160 frame has four times the pixels of a
// 1080p one, about 12.4 MB against 3.1 MB over the three planes.
VFRAME_BENCH("YV12_Rotate90_4K", "vframe", (VframeRotate<90, kBestPath, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate90_4K", "vframe-sse2", (VframeRotate<90, kSse2, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate180_4K", "vframe", (VframeRotate<180, kBestPath, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate270_4K", "vframe", (VframeRotate<270, kBestPath, 3840, 2160>));
#ifdef VFRAME_HAVE_LIBYUV
// Modes are swapped for the quarter turns just as in the 1080p rows.
VFRAME_BENCH("YV12_Rotate90_4K", "libyuv", (LibyuvRotate<libyuv::kRotate270, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate180_4K", "libyuv", (LibyuvRotate<libyuv::kRotate180, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate270_4K", "libyuv", (LibyuvRotate<libyuv::kRotate90, 3840, 2160>));
#endif
