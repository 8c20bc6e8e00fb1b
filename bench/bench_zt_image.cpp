// The imaging stand-in on one 8-bit plane: resizes 1080p <-> 720p (nearest,
// linear, cubic), 1080p to 540p, 540p to 1080p and 4K to 1080p (linear; 4K
// also area), in the plain
// map and about the centre grid's centre; quarter and half turns and the
// left-right mirror; on every instruction-set path it has, beside the peers'
// single-plane equivalents.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_common.h"
#include "plane.h"
#include "vframe_common.h"

#if defined(VFRAME_HAVE_LIBYUV)
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>
#endif
#if defined(VFRAME_HAVE_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using vframe_test::HeapPlane;

// A packed w x h plane of random bytes.
HeapPlane random_plane(int w, int h, unsigned seed) {
    HeapPlane p(w, h, w);
    p.fill_random(seed);
    return p;
}

template <int SW, int SH, int DW, int DH, int kInterp, int kPath>
void ZtResize(benchmark::State& state) {
    HeapPlane src = random_plane(SW, SH, 1), dst = random_plane(DW, DH, 2);
    const vframe_bench::RowPath path(state, kPath);
    if (path.skipped(state)) return;
    for (auto _ : state) {
        zt_ippiResize_8u_C1R(src.data(), IppiSize{SW, SH}, SW, IppiRect{0, 0, SW, SH}, dst.data(),
                             DW, IppiSize{DW, DH}, double(DW) / SW, double(DH) / SH, kInterp);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(DW) * DH);
}

// The same geometry in the centre grid of the plane calls: the resize about
// the centre -1/2 (pixel centres aligned; 0 on a shrinking area axis, whose
// windows lie on pixel edges in both grids). The centre grid's leading
// samples of a growing axis, which the plane calls write from edge copies,
// are not written here.
template <int SW, int SH, int DW, int DH, int kInterp>
void ZtResizeCentre(benchmark::State& state) {
    HeapPlane src = random_plane(SW, SH, 1), dst = random_plane(DW, DH, 2);
    auto centre = [](int s, int d) {
        return d == s || (kInterp == ZT_INTER_SUPER && d < s) ? 0.0 : -0.5;
    };
    for (auto _ : state) {
        zt_ippiResizeCenter_8u_C1R(src.data(), IppiSize{SW, SH}, SW, IppiRect{0, 0, SW, SH},
                                   dst.data(), DW, IppiSize{DW, DH}, double(DW) / SW,
                                   double(DH) / SH, centre(SW, DW), centre(SH, DH), kInterp);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(DW) * DH);
}

// Turns with the shifts the library passes for a whole plane.
template <int kAngle, int kPath>
void ZtRotate(benchmark::State& state) {
    const int w = 1920, h = 1080;
    const bool quarter = kAngle != 180;
    const int dw = quarter ? h : w, dh = quarter ? w : h;
    HeapPlane src = random_plane(w, h, 1), dst = random_plane(dw, dh, 2);
    const double xs = kAngle == 90 ? 0 : dw, ys = kAngle == 270 ? 0 : dh;
    const vframe_bench::RowPath path(state, kPath);
    if (path.skipped(state)) return;
    for (auto _ : state) {
        zt_ippiRotate_8u_C1R(src.data(), IppiSize{w, h}, w, IppiRect{0, 0, w, h}, dst.data(), dw,
                             IppiRect{0, 0, dw, dh}, kAngle, xs, ys, ZT_INTER_NN);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h);
}

template <int kAxis, bool kInPlace, int kPath>
void ZtMirror(benchmark::State& state) {
    const int w = 1920, h = 1080;
    HeapPlane src = random_plane(w, h, 1), dst = random_plane(w, h, 2);
    unsigned char* out = kInPlace ? src.data() : dst.data();
    const vframe_bench::RowPath path(state, kPath);
    if (path.skipped(state)) return;
    for (auto _ : state) {
        zt_ippiMirror_8u_C1R(src.data(), w, out, w, IppiSize{w, h}, kAxis);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h);
}

void CopyPlane(benchmark::State& state) {
    HeapPlane src = random_plane(1920, 1080, 1), dst = random_plane(1920, 1080, 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.size()));
}

#if defined(VFRAME_HAVE_LIBYUV)
template <int SW, int SH, int DW, int DH, libyuv::FilterMode kFilter>
void YuvScale(benchmark::State& state) {
    HeapPlane src = random_plane(SW, SH, 1), dst = random_plane(DW, DH, 2);
    for (auto _ : state) {
        libyuv::ScalePlane(src.data(), SW, SW, SH, dst.data(), DW, DW, DH, kFilter);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(DW) * DH);
}

template <libyuv::RotationMode kMode>
void YuvRotate(benchmark::State& state) {
    const int w = 1920, h = 1080;
    const int dw = kMode == libyuv::kRotate180 ? w : h;
    HeapPlane src = random_plane(w, h, 1), dst = random_plane(w, h, 2);
    for (auto _ : state) {
        libyuv::RotatePlane(src.data(), w, dst.data(), dw, w, h, kMode);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h);
}

void YuvMirror(benchmark::State& state) {
    HeapPlane src = random_plane(1920, 1080, 1), dst = random_plane(1920, 1080, 2);
    for (auto _ : state) {
        libyuv::MirrorPlane(src.data(), 1920, dst.data(), 1920, 1920, 1080);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}
#endif

#if defined(VFRAME_HAVE_OPENCV)
template <int SW, int SH, int DW, int DH, int kInter>
void CvResize(benchmark::State& state) {
    cv::setNumThreads(1);
    HeapPlane src = random_plane(SW, SH, 1), dst = random_plane(DW, DH, 2);
    cv::Mat s(SH, SW, CV_8UC1, src.data()), d(DH, DW, CV_8UC1, dst.data());
    for (auto _ : state) {
        cv::resize(s, d, cv::Size(DW, DH), 0, 0, kInter);
        benchmark::DoNotOptimize(d.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(DW) * DH);
}

template <int kCode>
void CvRotate(benchmark::State& state) {
    cv::setNumThreads(1);
    HeapPlane src = random_plane(1920, 1080, 1);
    cv::Mat s(1080, 1920, CV_8UC1, src.data()), d;
    cv::rotate(s, d, kCode);
    for (auto _ : state) {
        cv::rotate(s, d, kCode);
        benchmark::DoNotOptimize(d.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}

void CvFlip(benchmark::State& state) {
    cv::setNumThreads(1);
    HeapPlane src = random_plane(1920, 1080, 1), dst = random_plane(1920, 1080, 2);
    cv::Mat s(1080, 1920, CV_8UC1, src.data()), d(1080, 1920, CV_8UC1, dst.data());
    for (auto _ : state) {
        cv::flip(s, d, 1);
        benchmark::DoNotOptimize(d.data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(1920) * 1080);
}
#endif

// One row per path: the detected one ("vframe-zt") and, when the stand-in's
// static build (with its test hook) is linked, each capped one.
template <template <int> class Bench>
void register_paths(const char* task) {
    vframe_bench::register_bench(task, "vframe-zt", Bench<-1>::run);
    if (!zt_internal::force_cpu_path_for_testing) return;
    vframe_bench::register_bench(task, "vframe-zt_avx2", Bench<3>::run);
    vframe_bench::register_bench(task, "vframe-zt_ssse3", Bench<2>::run);
    vframe_bench::register_bench(task, "vframe-zt_sse2", Bench<1>::run);
    vframe_bench::register_bench(task, "vframe-zt_c", Bench<0>::run);
}

#define ZT_RESIZE_BENCH(Name, SW, SH, DW, DH, Interp)                                    \
    template <int P>                                                                     \
    struct Name {                                                                        \
        static void run(benchmark::State& s) { ZtResize<SW, SH, DW, DH, Interp, P>(s); } \
    };
ZT_RESIZE_BENCH(NearDown, 1920, 1080, 1280, 720, ZT_INTER_NN)
ZT_RESIZE_BENCH(LinearDown, 1920, 1080, 1280, 720, ZT_INTER_LINEAR)
ZT_RESIZE_BENCH(CubicDown, 1920, 1080, 1280, 720, ZT_INTER_CUBIC)
ZT_RESIZE_BENCH(NearUp, 1280, 720, 1920, 1080, ZT_INTER_NN)
ZT_RESIZE_BENCH(LinearUp, 1280, 720, 1920, 1080, ZT_INTER_LINEAR)
ZT_RESIZE_BENCH(CubicUp, 1280, 720, 1920, 1080, ZT_INTER_CUBIC)
ZT_RESIZE_BENCH(LinearHalf, 1920, 1080, 960, 540, ZT_INTER_LINEAR)
ZT_RESIZE_BENCH(Linear4kDown, 3840, 2160, 1920, 1080, ZT_INTER_LINEAR)
ZT_RESIZE_BENCH(Area4kDown, 3840, 2160, 1920, 1080, ZT_INTER_SUPER)
ZT_RESIZE_BENCH(LinearDouble, 960, 540, 1920, 1080, ZT_INTER_LINEAR)
#undef ZT_RESIZE_BENCH

template <int P>
struct Rot90 {
    static void run(benchmark::State& s) { ZtRotate<90, P>(s); }
};
template <int P>
struct Rot180 {
    static void run(benchmark::State& s) { ZtRotate<180, P>(s); }
};
template <int P>
struct Rot270 {
    static void run(benchmark::State& s) { ZtRotate<270, P>(s); }
};
template <int P>
struct MirrorHorz {
    static void run(benchmark::State& s) { ZtMirror<1, false, P>(s); }
};
template <int P>
struct MirrorHorzInPlace {
    static void run(benchmark::State& s) { ZtMirror<1, true, P>(s); }
};
template <int P>
struct MirrorBoth {
    static void run(benchmark::State& s) { ZtMirror<2, false, P>(s); }
};

const bool registered = [] {
    register_paths<NearDown>("Y_ResizeNearest_1080to720");
    register_paths<LinearDown>("Y_ResizeLinear_1080to720");
    register_paths<CubicDown>("Y_ResizeCubic_1080to720");
    register_paths<NearUp>("Y_ResizeNearest_720to1080");
    register_paths<LinearUp>("Y_ResizeLinear_720to1080");
    register_paths<CubicUp>("Y_ResizeCubic_720to1080");
    register_paths<LinearHalf>("Y_ResizeLinear_1080to540");
    register_paths<Linear4kDown>("Y_ResizeLinear_2160to1080");
    register_paths<Area4kDown>("Y_ResizeArea_2160to1080");
    register_paths<LinearDouble>("Y_ResizeLinear_540to1080");
    // The centre grid beside the plain resize, on the detected path.
    vframe_bench::register_bench("Y_ResizeLinear_1080to720", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 1280, 720, ZT_INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeLinear_720to1080", "vframe-zt_centre",
                                 ZtResizeCentre<1280, 720, 1920, 1080, ZT_INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeLinear_1080to540", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 960, 540, ZT_INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeLinear_2160to1080", "vframe-zt_centre",
                                 ZtResizeCentre<3840, 2160, 1920, 1080, ZT_INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeArea_2160to1080", "vframe-zt_centre",
                                 ZtResizeCentre<3840, 2160, 1920, 1080, ZT_INTER_SUPER>);
    vframe_bench::register_bench("Y_ResizeLinear_540to1080", "vframe-zt_centre",
                                 ZtResizeCentre<960, 540, 1920, 1080, ZT_INTER_LINEAR>);
    // Shrinks by ratios that no shuffle load covers (about 2.25 and 2.4), and
    // the area rows of the same shapes and of 1.41 and an enlargement.
    vframe_bench::register_bench("Y_ResizeLinear_1080to480", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 854, 480, ZT_INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeLinear_2160to900", "vframe-zt_centre",
                                 ZtResizeCentre<3840, 2160, 1600, 900, ZT_INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeCubic_1080to480", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 854, 480, ZT_INTER_CUBIC>);
    vframe_bench::register_bench("Y_ResizeArea_1080to480", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 854, 480, ZT_INTER_SUPER>);
    vframe_bench::register_bench("Y_ResizeArea_2160to900", "vframe-zt_centre",
                                 ZtResizeCentre<3840, 2160, 1600, 900, ZT_INTER_SUPER>);
    vframe_bench::register_bench("Y_ResizeArea_1080to768", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 1366, 768, ZT_INTER_SUPER>);
    vframe_bench::register_bench("Y_ResizeArea_1080to2160", "vframe-zt_centre",
                                 ZtResizeCentre<1920, 1080, 3840, 2160, ZT_INTER_SUPER>);
    register_paths<Rot90>("Y_Rotate90_1080");
    register_paths<Rot180>("Y_Rotate180_1080");
    register_paths<Rot270>("Y_Rotate270_1080");
    register_paths<MirrorHorz>("Y_MirrorHorz_1080");
    register_paths<MirrorHorzInPlace>("Y_MirrorHorzInPlace_1080");
    register_paths<MirrorBoth>("Y_MirrorBoth_1080");
    vframe_bench::register_bench("Y_Copy_1080", "memcpy", CopyPlane);
#if defined(VFRAME_HAVE_LIBYUV)
    vframe_bench::register_bench("Y_ResizeNearest_1080to720", "libyuv",
                                 YuvScale<1920, 1080, 1280, 720, libyuv::kFilterNone>);
    vframe_bench::register_bench("Y_ResizeLinear_1080to720", "libyuv",
                                 YuvScale<1920, 1080, 1280, 720, libyuv::kFilterBilinear>);
    vframe_bench::register_bench("Y_ResizeNearest_720to1080", "libyuv",
                                 YuvScale<1280, 720, 1920, 1080, libyuv::kFilterNone>);
    vframe_bench::register_bench("Y_ResizeLinear_720to1080", "libyuv",
                                 YuvScale<1280, 720, 1920, 1080, libyuv::kFilterBilinear>);
    vframe_bench::register_bench("Y_Rotate90_1080", "libyuv", YuvRotate<libyuv::kRotate90>);
    vframe_bench::register_bench("Y_Rotate180_1080", "libyuv", YuvRotate<libyuv::kRotate180>);
    vframe_bench::register_bench("Y_Rotate270_1080", "libyuv", YuvRotate<libyuv::kRotate270>);
    vframe_bench::register_bench("Y_MirrorHorz_1080", "libyuv", YuvMirror);
#endif
#if defined(VFRAME_HAVE_OPENCV)
    vframe_bench::register_bench("Y_ResizeNearest_1080to720", "opencv",
                                 CvResize<1920, 1080, 1280, 720, cv::INTER_NEAREST>);
    vframe_bench::register_bench("Y_ResizeLinear_1080to720", "opencv",
                                 CvResize<1920, 1080, 1280, 720, cv::INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeCubic_1080to720", "opencv",
                                 CvResize<1920, 1080, 1280, 720, cv::INTER_CUBIC>);
    vframe_bench::register_bench("Y_ResizeNearest_720to1080", "opencv",
                                 CvResize<1280, 720, 1920, 1080, cv::INTER_NEAREST>);
    vframe_bench::register_bench("Y_ResizeLinear_720to1080", "opencv",
                                 CvResize<1280, 720, 1920, 1080, cv::INTER_LINEAR>);
    vframe_bench::register_bench("Y_ResizeCubic_720to1080", "opencv",
                                 CvResize<1280, 720, 1920, 1080, cv::INTER_CUBIC>);
    vframe_bench::register_bench("Y_Rotate90_1080", "opencv",
                                 CvRotate<cv::ROTATE_90_COUNTERCLOCKWISE>);
    vframe_bench::register_bench("Y_Rotate180_1080", "opencv", CvRotate<cv::ROTATE_180>);
    vframe_bench::register_bench("Y_Rotate270_1080", "opencv", CvRotate<cv::ROTATE_90_CLOCKWISE>);
    vframe_bench::register_bench("Y_MirrorHorz_1080", "opencv", CvFlip);
#endif
    return true;
}();

}  // namespace
