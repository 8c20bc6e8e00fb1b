// Super-sampling (area) shrinks, 1920x1080 to 960x540 (2:1) and to 1280x720
// (3:2), single thread: one plane through the imaging stand-in on each of its
// paths and the whole YV12 frame through ImageResizeYV12, beside libyuv's box
// filter and OpenCV's INTER_AREA, and a memcpy of the source in the same task.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"

#if defined(VFRAME_HAVE_LIBYUV)
#include <libyuv/scale.h>
#endif
#if defined(VFRAME_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using vframe_bench::Yv12Frame;

template <int DW, int DH, int kPath>
void AreaPlane(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    const vframe_bench::RowPath path(state, kPath);
    if (path.skipped(state)) return;
    for (auto _ : state) {
        zt_ippiResize_8u_C1R(src.y.data(), IppiSize{1920, 1080}, 1920, IppiRect{0, 0, 1920, 1080},
                             dst.y.data(), DW, IppiSize{DW, DH}, DW / 1920.0, DH / 1080.0,
                             ZT_INTER_SUPER);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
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

void CopySourceFrame(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    for (auto _ : state) {
        std::memcpy(dst.y.data(), src.y.data(), src.y.size());
        std::memcpy(dst.u.data(), src.u.data(), src.u.size());
        std::memcpy(dst.v.data(), src.v.data(), src.v.size());
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

template <int DW, int DH>
void AreaFrame(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    const IMG_PARAM s{nullptr, 1920, 1080, 1920, 8, 0, 0, 1920, 1080};
    const IMG_PARAM d{nullptr, DW, DH, DW, 8, 0, 0, DW, DH};
    for (auto _ : state) {
        ImageResizeYV12(s, src.y.data(), src.u.data(), src.v.data(), src.w, src.cw(), src.cw(), d,
                        dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.cw(), dst.cw(),
                        INTERPOLATION_SUPER, 0);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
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

template <int DW, int DH>
void YuvBoxFrame(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    for (auto _ : state) {
        libyuv::I420Scale(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                          src.w, src.h, dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(),
                          dst.cw(), dst.w, dst.h, libyuv::kFilterBox);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

#if defined(VFRAME_HAVE_OPENCV)
template <int DW, int DH>
void CvAreaPlane(benchmark::State& state) {
    cv::setNumThreads(1);
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    const cv::Mat s(1080, 1920, CV_8UC1, src.y.data());
    cv::Mat d(DH, DW, CV_8UC1, dst.y.data());
    for (auto _ : state) {
        cv::resize(s, d, d.size(), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(d.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}

template <int DW, int DH>
void CvAreaFrame(benchmark::State& state) {
    cv::setNumThreads(1);
    Yv12Frame src(1920, 1080), dst(DW, DH, 2);
    const cv::Mat sy(src.h, src.w, CV_8UC1, src.y.data());
    const cv::Mat su(src.ch(), src.cw(), CV_8UC1, src.u.data());
    const cv::Mat sv(src.ch(), src.cw(), CV_8UC1, src.v.data());
    cv::Mat dy(dst.h, dst.w, CV_8UC1, dst.y.data());
    cv::Mat du(dst.ch(), dst.cw(), CV_8UC1, dst.u.data());
    cv::Mat dv(dst.ch(), dst.cw(), CV_8UC1, dst.v.data());
    for (auto _ : state) {
        cv::resize(sy, dy, dy.size(), 0, 0, cv::INTER_AREA);
        cv::resize(sv, dv, dv.size(), 0, 0, cv::INTER_AREA);
        cv::resize(su, du, du.size(), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

template <int DW, int DH>
void register_area(const char* plane_task, const char* frame_task) {
    using vframe_bench::register_bench;
    register_bench(plane_task, "vframe-zt", AreaPlane<DW, DH, -1>);
    if (zt_internal::force_cpu_path_for_testing) {
        register_bench(plane_task, "vframe-zt_avx2", AreaPlane<DW, DH, 3>);
        register_bench(plane_task, "vframe-zt_ssse3", AreaPlane<DW, DH, 2>);
        register_bench(plane_task, "vframe-zt_sse2", AreaPlane<DW, DH, 1>);
        register_bench(plane_task, "vframe-zt_c", AreaPlane<DW, DH, 0>);
    }
    register_bench(frame_task, "vframe", AreaFrame<DW, DH>);
#if defined(VFRAME_HAVE_LIBYUV)
    register_bench(plane_task, "libyuv-box", YuvBoxPlane<DW, DH>);
    register_bench(frame_task, "libyuv-box", YuvBoxFrame<DW, DH>);
#endif
#if defined(VFRAME_HAVE_OPENCV)
    register_bench(plane_task, "opencv-area", CvAreaPlane<DW, DH>);
    register_bench(frame_task, "opencv-area", CvAreaFrame<DW, DH>);
#endif
    register_bench(plane_task, "memcpy-source", CopySourcePlane);
    register_bench(frame_task, "memcpy-source", CopySourceFrame);
}

const bool registered = [] {
    register_area<960, 540>("Plane_Area_1080to540", "YV12_Area_1080to540");
    register_area<1280, 720>("Plane_Area_1080to720", "YV12_Area_1080to720");
    return true;
}();

}  // namespace
