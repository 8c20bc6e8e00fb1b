// Left-right mirror and upside-down flip of a 1920x1080 YV12 frame, single-threaded,
// beside libyuv's and OpenCV's versions of the same work. Rows "..._cold"
// (1080p and 4K) take each call's frames from a ring larger than the
// last-level cache (frame_ring.h): the entry point ("vframe"; its flip works
// in place), the plane calls vframe_mirror and vframe_flip ("vframe_image",
// into a second frame) and libyuv into a second frame.
#include <benchmark/benchmark.h>

#include "DataProcess_Flip.h"
#include "bench_common.h"
#include "frame_calls.h"
#include "frame_ring.h"
#include "vframe_image.h"

#ifdef VFRAME_HAVE_LIBYUV
#include <libyuv.h>
#endif
#ifdef VFRAME_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using vframe_bench::image_of;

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

enum class Impl { kEntry, kImage, kLibyuv };

// A mirror (kFlip false) or flip of src into dst through impl (the entry
// point's flip turns src over in place); false where the call refused.
template <bool kFlip, Impl I>
bool flip_frame(Yv12Frame& dst, Yv12Frame& src) {
    if (I == Impl::kEntry) {
        if (kFlip)
            FlipImageVert_dispatch(src.y.data(), src.u.data(), src.v.data(), src.w, src.w, src.h);
        else
            FlipImageHorz_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.w, dst.h,
                                   src.y.data(), src.u.data(), src.v.data());
        return true;
    }
    if (I == Impl::kImage) {
        const vframe_image s = image_of(src);
        vframe_image d = image_of(dst);
        return (kFlip ? vframe_flip(&s, &d, 0) : vframe_mirror(&s, &d, 0)) == VFRAME_OK;
    }
#ifdef VFRAME_HAVE_LIBYUV
    // A negative height makes the copy read the source bottom-up.
    if (kFlip)
        return libyuv::I420Copy(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                                dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(),
                                src.w, -src.h) == 0;
    return libyuv::I420Mirror(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                              dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(),
                              src.w, src.h) == 0;
#else
    return false;
#endif
}

// The plane call on the same two frames over and over (warm).
template <bool kFlip, int W, int H>
void ImageFlip(benchmark::State& state) {
    Yv12Frame src(W, H), dst(W, H, 2);
    if (!flip_frame<kFlip, Impl::kImage>(dst, src)) return state.SkipWithError("refused");
    for (auto _ : state) {
        benchmark::DoNotOptimize(flip_frame<kFlip, Impl::kImage>(dst, src));
        benchmark::ClobberMemory();
    }
    finish(state, src);
}

// Each call takes the next source and destination of a ring, both out of cache.
template <bool kFlip, Impl I, int W, int H>
void FlipCold(benchmark::State& state) {
    const Yv12Frame one(W, H);
    const int n = vframe_bench::ring_length(2 * one.bytes());
    vframe_bench::Ring<Yv12Frame> src(n, one), dst(n, W, H, 2);
    if (!flip_frame<kFlip, I>(dst[0], src[0])) return state.SkipWithError("refused");
    for (auto _ : state) {
        benchmark::DoNotOptimize(flip_frame<kFlip, I>(dst.next(), src.next()));
        benchmark::ClobberMemory();
    }
    finish(state, one);
    state.counters["ring"] = n;
}

}  // namespace

VFRAME_BENCH("YV12_FlipHorz_1080", "vframe_image", (ImageFlip<false, 1920, 1080>));
VFRAME_BENCH("YV12_FlipVert_1080", "vframe_image", (ImageFlip<true, 1920, 1080>));
VFRAME_BENCH("YV12_FlipHorz_4K", "vframe_image", (ImageFlip<false, 3840, 2160>));
VFRAME_BENCH("YV12_FlipVert_4K", "vframe_image", (ImageFlip<true, 3840, 2160>));

namespace {

// The entry point and the plane call on one task's rings.
template <bool kFlip, int W, int H>
bool cold_rows(const char* task) {
    vframe_bench::register_bench(task, "vframe", FlipCold<kFlip, Impl::kEntry, W, H>);
    vframe_bench::register_bench(task, "vframe_image", FlipCold<kFlip, Impl::kImage, W, H>);
    return true;
}

const bool kColdRows = cold_rows<false, 1920, 1080>("YV12_FlipHorz_1080_cold") &&
                       cold_rows<true, 1920, 1080>("YV12_FlipVert_1080_cold") &&
                       cold_rows<false, 3840, 2160>("YV12_FlipHorz_4K_cold") &&
                       cold_rows<true, 3840, 2160>("YV12_FlipVert_4K_cold");

}  // namespace

#ifdef VFRAME_HAVE_LIBYUV
VFRAME_BENCH("YV12_FlipHorz_1080_cold", "libyuv", (FlipCold<false, Impl::kLibyuv, 1920, 1080>));
VFRAME_BENCH("YV12_FlipVert_1080_cold", "libyuv", (FlipCold<true, Impl::kLibyuv, 1920, 1080>));
VFRAME_BENCH("YV12_FlipHorz_4K_cold", "libyuv", (FlipCold<false, Impl::kLibyuv, 3840, 2160>));
VFRAME_BENCH("YV12_FlipVert_4K_cold", "libyuv", (FlipCold<true, Impl::kLibyuv, 3840, 2160>));
#endif
