// Left-right mirror and upside-down flip of a 1920x1080 YV12 frame, single-threaded,
// beside libyuv's and OpenCV's versions of the same work.
#include <benchmark/benchmark.h>

#include "DataProcess_Flip.h"
#include "bench_common.h"

#ifdef VFRAME_HAVE_LIBYUV
#include <libyuv.h>
#endif
#ifdef VFRAME_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using vframe_bench::Yv12Frame;

// Reports the bytes of one whole frame per pass, 1920 * 1080 * 3 / 2 = 3110400, so that in-place
// and two-frame rows use the same measure.
void finish(benchmark::State& state, const Yv12Frame& f) {
    state.SetBytesProcessed(state.iterations() * f.bytes());
}

void FlipHorz1080(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    for (auto _ : state) {
        // Destination planes come first and source planes last, the reverse of the libyuv calls
        // further down.
        FlipImageHorz_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.w, dst.h,
                               src.y.data(), src.u.data(), src.v.data());
        benchmark::ClobberMemory();
    }
    finish(state, src);
}
VFRAME_BENCH("YV12_FlipHorz_1080", "vframe", FlipHorz1080);

// Source and destination are the same planes, so each pass mirrors the previous pass's output and
// the picture alternates between mirrored and original. One frame is touched instead of two, which
// is why this has a task name of its own.
void FlipHorz1080InPlace(benchmark::State& state) {
    Yv12Frame f(1920, 1080);
    for (auto _ : state) {
        FlipImageHorz_dispatch(f.y.data(), f.u.data(), f.v.data(), f.w, f.w, f.h, f.y.data(),
                               f.u.data(), f.v.data());
        benchmark::ClobberMemory();
    }
    finish(state, f);
}
VFRAME_BENCH("YV12_FlipHorz_1080_InPlace", "vframe", FlipHorz1080InPlace);

// The vector kernel on its SSE2 rows or on its AVX2 rows.
void FlipHorzVector1080InPlace(benchmark::State& state, int path) {
    // Must stay in scope for the whole loop: the cap on the processor path ends with this object.
    // The kernel called is the same for both paths, and the cap is what tells the two rows apart.
    vframe_bench::RowPath forced(state, path);
    if (forced.skipped(state)) return;
    Yv12Frame f(1920, 1080);
    for (auto _ : state) {
        FlipImageHorz_vector_sse2(f.y.data(), f.u.data(), f.v.data(), f.w, f.w, f.h);
        benchmark::ClobberMemory();
    }
    finish(state, f);
}
// register_bench takes a function whose one parameter is the State, so this wrapper and the next
// bind the path argument.
void FlipHorzSse21080InPlace(benchmark::State& state) {
    FlipHorzVector1080InPlace(state, vframe_bench::kSse2);
}
void FlipHorzAvx21080InPlace(benchmark::State& state) {
    FlipHorzVector1080InPlace(state, vframe_bench::kAvx2);
}
VFRAME_BENCH("YV12_FlipHorz_1080_InPlace", "vframe-sse2", FlipHorzSse21080InPlace);
VFRAME_BENCH("YV12_FlipHorz_1080_InPlace", "vframe-avx2", FlipHorzAvx21080InPlace);

// Works in place on one frame, so an even number of passes brings the picture back to its start.
// The libyuv and OpenCV rows of this task write to a second frame instead.
void FlipVert1080(benchmark::State& state) {
    Yv12Frame f(1920, 1080);
    for (auto _ : state) {
        FlipImageVert_dispatch(f.y.data(), f.u.data(), f.v.data(), f.w, f.w, f.h);
        benchmark::ClobberMemory();
    }
    finish(state, f);
}
VFRAME_BENCH("YV12_FlipVert_1080", "vframe", FlipVert1080);

#ifdef VFRAME_HAVE_LIBYUV
void LibyuvMirror1080(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    for (auto _ : state) {
        // Chroma strides are cw() = 960, half the luma stride of 1920.
        libyuv::I420Mirror(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                           dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(),
                           src.w, src.h);
        benchmark::ClobberMemory();
    }
    finish(state, src);
}
VFRAME_BENCH("YV12_FlipHorz_1080", "libyuv", LibyuvMirror1080);

void LibyuvFlip1080(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    for (auto _ : state) {
        // A negative height makes the copy read the source bottom-up.
        libyuv::I420Copy(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                         dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(), src.w,
                         -src.h);
        benchmark::ClobberMemory();
    }
    finish(state, src);
}
VFRAME_BENCH("YV12_FlipVert_1080", "libyuv", LibyuvFlip1080);
#endif

#ifdef VFRAME_HAVE_OPENCV
// flip_code 1 mirrors left-right, 0 turns upside down.
void OpencvFlip(benchmark::State& state, int flip_code) {
    // Limits OpenCV to one thread, to match the other rows; the setting is global to the library
    // and stays in force after this benchmark.
    cv::setNumThreads(1);
    Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    // The Mats wrap the frames' planes without copying, so src and dst must stay alive throughout
    // the loop. The destinations already have the right size and type, so cv::flip writes into
    // them instead of allocating.
    const cv::Mat sy(src.h, src.w, CV_8UC1, src.y.data()),
        su(src.ch(), src.cw(), CV_8UC1, src.u.data()),
        sv(src.ch(), src.cw(), CV_8UC1, src.v.data());
    cv::Mat dy(dst.h, dst.w, CV_8UC1, dst.y.data()), du(dst.ch(), dst.cw(), CV_8UC1, dst.u.data()),
        dv(dst.ch(), dst.cw(), CV_8UC1, dst.v.data());
    for (auto _ : state) {
        cv::flip(sy, dy, flip_code);
        cv::flip(su, du, flip_code);
        cv::flip(sv, dv, flip_code);
        benchmark::ClobberMemory();
    }
    finish(state, src);
}
// Binds the flip code, giving register_bench the single-parameter function it needs.
void OpencvMirror1080(benchmark::State& state) { OpencvFlip(state, 1); }
void OpencvFlipVert1080(benchmark::State& state) { OpencvFlip(state, 0); }
VFRAME_BENCH("YV12_FlipHorz_1080", "opencv", OpencvMirror1080);
VFRAME_BENCH("YV12_FlipVert_1080", "opencv", OpencvFlipVert1080);
#endif

}  // namespace
