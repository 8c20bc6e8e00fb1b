// Super-sampling (area) shrinks, 1920x1080 to 960x540 (2:1) and to 1280x720
// (3:2), single thread: one plane through the imaging stand-in on each of its
// paths and the whole YV12 frame through ImageResizeYV12, beside libyuv's box
// filter and OpenCV's INTER_AREA, and a memcpy of the source in the same task;
// the frame rows also cold ("_cold").
#include <benchmark/benchmark.h>

#include <cstring>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"
#include "frame_calls.h"

#if defined(VFRAME_HAVE_LIBYUV)
#include <libyuv/scale.h>
#endif
#if defined(VFRAME_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using vframe_bench::Geometry;
using vframe_bench::Yv12Frame;

// kPath goes to RowPath as it stands: -1 leaves the detected processor path, while 0 to 3 cap it.
// The scale factors are destination over source, so 960x540 gives 0.5 on both axes and 1280x720
// gives about 0.667.
template <int DW, int DH, int kPath>
void AreaPlane(benchmark::State& state) {
    // Filling both frames here touches their memory before timing starts, so the loop does not pay
    // for first-touch page faults.
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    // A named object, because the cap lasts only as long as it does; a temporary would lift it
    // before the loop runs.
    const vframe_bench::RowPath path(state, kPath);
    if (path.skipped(state)) return;
    for (auto _ : state) {
        zt_ippiResize_8u_C1R(src.y.data(), IppiSize{1920, 1080}, 1920, IppiRect{0, 0, 1920, 1080},
                             dst.y.data(), DW, IppiSize{DW, DH}, DW / 1920.0, DH / 1080.0,
                             ZT_INTER_SUPER);
        // Passing the pointer out and then clobbering memory makes the compiler treat the output
        // as read, so the stores cannot be dropped.
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    // Counts source bytes, 2,073,600 per call whatever DW and DH are, so the rates of both shrinks
    // compare directly with the copy row.
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}

void CopySourcePlane(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    for (auto _ : state) {
        std::memcpy(dst.y.data(), src.y.data(), src.y.size());
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.y.size()));
}

#if defined(VFRAME_HAVE_LIBYUV)
template <int DW, int DH>
void YuvBoxPlane(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    for (auto _ : state) {
        libyuv::ScalePlane(src.y.data(), 1920, 1920, 1080, dst.y.data(), DW, DW, DH,
                           libyuv::kFilterBox);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}

#endif

#if defined(VFRAME_HAVE_OPENCV)
template <int DW, int DH>
void CvAreaPlane(benchmark::State& state) {
    // OpenCV's thread count is process-wide, so it is set before the loop to keep this row on one
    // thread like the others.
    cv::setNumThreads(1);
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    const cv::Mat s(1080, 1920, CV_8UC1, src.y.data());
    // Both Mats are headers over the frames' own memory. As d already has the size and type that
    // resize produces, the result lands in dst.y with no allocation inside the loop.
    cv::Mat d(DH, DW, CV_8UC1, dst.y.data());
    for (auto _ : state) {
        cv::resize(s, d, d.size(), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(d.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}

#endif

// The plane rows, then the frame rows warm and cold ("_cold": frames from
// rings larger than the last-level cache).
template <int DW, int DH>
void register_area(const char* plane_task, const char* frame_task) {
    using namespace vframe_bench;
    register_bench(plane_task, "vframe-zt", AreaPlane<DW, DH, -1>);
    // The capped rows exist only where this hook is present. RowPath casts their numbers to
    // CpuPath, so they must stay in step with that enum and with the row names.
    if (zt_internal::force_cpu_path_for_testing) {
        register_bench(plane_task, "vframe-zt_avx2", AreaPlane<DW, DH, 3>);
        register_bench(plane_task, "vframe-zt_ssse3", AreaPlane<DW, DH, 2>);
        register_bench(plane_task, "vframe-zt_sse2", AreaPlane<DW, DH, 1>);
        register_bench(plane_task, "vframe-zt_c", AreaPlane<DW, DH, 0>);
    }
#if defined(VFRAME_HAVE_LIBYUV)
    register_bench(plane_task, "libyuv-box", YuvBoxPlane<DW, DH>);
#endif
#if defined(VFRAME_HAVE_OPENCV)
    register_bench(plane_task, "opencv-area", CvAreaPlane<DW, DH>);
#endif
    register_bench(plane_task, "memcpy-source", CopySourcePlane);
    const Geometry g{1920, 1080, DW, DH};
    for (const bool cold : {false, true}) {
        add_frame_row(frame_task, "vframe", g, cold,
                      [](const Geometry&) { return ResizeYv12{INTERPOLATION_SUPER}; });
#if defined(VFRAME_HAVE_LIBYUV)
        add_frame_row(frame_task, "libyuv-box", g, cold,
                      [](const Geometry&) { return LibyuvScale{libyuv::kFilterBox}; });
#endif
#if defined(VFRAME_HAVE_OPENCV)
        add_frame_row(frame_task, "opencv-area", g, cold,
                      [](const Geometry&) { return opencv_resize(cv::INTER_AREA); });
#endif
    }
    // The copy keeps the source size on both sides, since it stands for moving the source frame,
    // and it is added once, warm only.
    add_frame_row(frame_task, "memcpy-source", {1920, 1080, 1920, 1080}, false,
                  [](const Geometry&) { return CopyFrame{}; });
}

// The initialiser runs during static initialisation, which puts the rows in the benchmark registry
// before main runs them; the bool only gives it something to initialise.
const bool registered = [] {
    register_area<960, 540>("Plane_Area_1080to540", "YV12_Area_1080to540");
    register_area<1280, 720>("Plane_Area_1080to720", "YV12_Area_1080to720");
    return true;
}();

}  // namespace
