// The imaging stand-in on one 8-bit plane: resizes 1080p <-> 720p (nearest,
// linear, cubic), 1080p to 540p, 540p to 1080p and 4K to 1080p (linear; 4K
// also area), in the plain
// map and about the centre grid's centre; quarter and half turns and the
// left-right mirror; on every instruction-set path it has, beside the peers'
// single-plane equivalents. Every row has a cold twin ("_cold": planes from
// rings larger than the last-level cache, frame_calls.h).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>

#include "bench_common.h"
#include "frame_calls.h"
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

// The planes of a row: source sw x sh, destination dw x dh (packed), and the
// bytes a call counts; a row in place reads and writes the source only.
struct Shape {
    int sw, sh, dw, dh;
    std::int64_t counted;
    bool in_place;
};

Shape resize_shape(int sw, int sh, int dw, int dh) {
    return {sw, sh, dw, dh, std::int64_t(dw) * dh, false};
}

// 1920x1080 into 1080x1920 (quarter turns) or 1920x1080.
Shape turn_shape(bool quarter, bool in_place = false) {
    return {1920, 1080, quarter ? 1080 : 1920, quarter ? 1920 : 1080, 1920 * 1080, in_place};
}

// Registers the row "<task>/<impl>" (task + "_cold" when cold) on the path
// given: call on planes of the shape, warm or from rings (frame_calls.h),
// after setup (if any) when the row runs.
template <class Call>
void add_row(const char* task, const std::string& impl, bool cold, int path, const Shape& shape,
             Call call, void (*setup)() = nullptr) {
    vframe_bench::add_ring_row(task, impl, cold, [=](benchmark::State& state, bool c) {
        if (setup) setup();
        HeapPlane src = random_plane(shape.sw, shape.sh, 1),
                  dst = random_plane(shape.dw, shape.dh, 2);
        const vframe_bench::RowPath row_path(state, path);
        if (row_path.skipped(state)) return;
        const std::int64_t touched = std::int64_t(src.size() + (shape.in_place ? 0 : dst.size()));
        auto once = call;
        vframe_bench::time_ring(state, c, std::move(src), std::move(dst),
                                {touched, shape.counted, 0}, once);
    });
}

// The plain resize, or the same geometry in the centre grid of the plane
// calls: the resize about the centre -1/2 (pixel centres aligned; 0 on a
// shrinking area axis, whose windows lie on pixel edges in both grids). The
// centre grid's leading samples of a growing axis, which the plane calls
// write from edge copies, are not written here.
struct ZtResize {
    int sw, sh, dw, dh, interp;
    bool centre;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        const IppiSize ss{sw, sh}, ds{dw, dh};
        const IppiRect roi{0, 0, sw, sh};
        const double xf = double(dw) / sw, yf = double(dh) / sh;
        if (!centre)
            return zt_ippiResize_8u_C1R(s.data(), ss, sw, roi, d.data(), dw, ds, xf, yf, interp) >=
                   0;
        const auto at = [this](int from, int to) {
            return to == from || (interp == ZT_INTER_SUPER && to < from) ? 0.0 : -0.5;
        };
        return zt_ippiResizeCenter_8u_C1R(s.data(), ss, sw, roi, d.data(), dw, ds, xf, yf,
                                          at(sw, dw), at(sh, dh), interp) >= 0;
    }
};

// Turns with the shifts the library passes for a whole plane.
struct ZtRotate {
    int angle;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        const int w = 1920, h = 1080;
        const bool quarter = angle != 180;
        const int dw = quarter ? h : w, dh = quarter ? w : h;
        const double xs = angle == 90 ? 0 : dw, ys = angle == 270 ? 0 : dh;
        return zt_ippiRotate_8u_C1R(s.data(), IppiSize{w, h}, w, IppiRect{0, 0, w, h}, d.data(), dw,
                                    IppiRect{0, 0, dw, dh}, angle, xs, ys, ZT_INTER_NN) >= 0;
    }
};

struct ZtMirror {
    int axis;
    bool in_place;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        unsigned char* out = in_place ? s.data() : d.data();
        return zt_ippiMirror_8u_C1R(s.data(), 1920, out, 1920, IppiSize{1920, 1080}, axis) >= 0;
    }
};

struct CopyPlane {
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        std::memcpy(d.data(), s.data(), s.size());
        benchmark::DoNotOptimize(d.data());
        return true;
    }
};

#if defined(VFRAME_HAVE_LIBYUV)
struct YuvScale {
    int sw, sh, dw, dh;
    libyuv::FilterMode filter;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        libyuv::ScalePlane(s.data(), sw, sw, sh, d.data(), dw, dw, dh, filter);
        benchmark::DoNotOptimize(d.data());
        return true;
    }
};

struct YuvRotate {
    libyuv::RotationMode mode;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        const int w = 1920, h = 1080;
        const int dw = mode == libyuv::kRotate180 ? w : h;
        return libyuv::RotatePlane(s.data(), w, d.data(), dw, w, h, mode) == 0;
    }
};

struct YuvMirror {
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        libyuv::MirrorPlane(s.data(), 1920, d.data(), 1920, 1920, 1080);
        benchmark::DoNotOptimize(d.data());
        return true;
    }
};
#endif

#if defined(VFRAME_HAVE_OPENCV)
// OpenCV on one thread, into the destination plane.
struct CvResize {
    int sw, sh, dw, dh, inter;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        cv::Mat sm(sh, sw, CV_8UC1, s.data()), dm(dh, dw, CV_8UC1, d.data());
        cv::resize(sm, dm, cv::Size(dw, dh), 0, 0, inter);
        benchmark::DoNotOptimize(dm.data);
        return true;
    }
};

struct CvRotate {
    int code;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        const bool quarter = code != cv::ROTATE_180;
        cv::Mat sm(1080, 1920, CV_8UC1, s.data());
        cv::Mat dm(quarter ? 1920 : 1080, quarter ? 1080 : 1920, CV_8UC1, d.data());
        cv::rotate(sm, dm, code);
        benchmark::DoNotOptimize(dm.data);
        return dm.data == d.data();
    }
};

struct CvFlip {
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        cv::Mat sm(1080, 1920, CV_8UC1, s.data()), dm(1080, 1920, CV_8UC1, d.data());
        cv::flip(sm, dm, 1);
        benchmark::DoNotOptimize(dm.data);
        return true;
    }
};

// OpenCV is set to one thread when the row runs (a row before it may have
// given it every processor).
template <class Call>
void add_cv_row(const char* task, bool cold, const Shape& shape, Call call) {
    add_row(task, "opencv", cold, vframe_bench::kBestPath, shape, call,
            [] { cv::setNumThreads(1); });
}
#endif

// One row per path: the detected one ("vframe-zt") and, when the stand-in's
// static build (with its test hook) is linked, each capped one.
template <class Call>
void add_paths(const char* task, bool cold, const Shape& shape, Call call) {
    add_row(task, "vframe-zt", cold, vframe_bench::kBestPath, shape, call);
    if (!zt_internal::force_cpu_path_for_testing) return;
    const char* names[] = {"vframe-zt_c", "vframe-zt_sse2", "vframe-zt_ssse3", "vframe-zt_avx2"};
    for (int p = 3; p >= 0; --p) add_row(task, names[p], cold, p, shape, call);
}

void add_resize_paths(const char* task, bool cold, int sw, int sh, int dw, int dh, int interp) {
    add_paths(task, cold, resize_shape(sw, sh, dw, dh), ZtResize{sw, sh, dw, dh, interp, false});
}

// The centre grid beside the plain resize, on the detected path.
void add_centre(const char* task, bool cold, int sw, int sh, int dw, int dh, int interp) {
    add_row(task, "vframe-zt_centre", cold, vframe_bench::kBestPath, resize_shape(sw, sh, dw, dh),
            ZtResize{sw, sh, dw, dh, interp, true});
}

void add_rows(bool cold) {
    constexpr int kNn = ZT_INTER_NN, kLinear = ZT_INTER_LINEAR, kCubic = ZT_INTER_CUBIC,
                  kSuper = ZT_INTER_SUPER;
    add_resize_paths("Y_ResizeNearest_1080to720", cold, 1920, 1080, 1280, 720, kNn);
    add_resize_paths("Y_ResizeLinear_1080to720", cold, 1920, 1080, 1280, 720, kLinear);
    add_resize_paths("Y_ResizeCubic_1080to720", cold, 1920, 1080, 1280, 720, kCubic);
    add_resize_paths("Y_ResizeNearest_720to1080", cold, 1280, 720, 1920, 1080, kNn);
    add_resize_paths("Y_ResizeLinear_720to1080", cold, 1280, 720, 1920, 1080, kLinear);
    add_resize_paths("Y_ResizeCubic_720to1080", cold, 1280, 720, 1920, 1080, kCubic);
    add_resize_paths("Y_ResizeLinear_1080to540", cold, 1920, 1080, 960, 540, kLinear);
    add_resize_paths("Y_ResizeLinear_2160to1080", cold, 3840, 2160, 1920, 1080, kLinear);
    add_resize_paths("Y_ResizeArea_2160to1080", cold, 3840, 2160, 1920, 1080, kSuper);
    add_resize_paths("Y_ResizeLinear_540to1080", cold, 960, 540, 1920, 1080, kLinear);
    add_centre("Y_ResizeLinear_1080to720", cold, 1920, 1080, 1280, 720, kLinear);
    add_centre("Y_ResizeLinear_720to1080", cold, 1280, 720, 1920, 1080, kLinear);
    add_centre("Y_ResizeLinear_1080to540", cold, 1920, 1080, 960, 540, kLinear);
    add_centre("Y_ResizeLinear_2160to1080", cold, 3840, 2160, 1920, 1080, kLinear);
    add_centre("Y_ResizeArea_2160to1080", cold, 3840, 2160, 1920, 1080, kSuper);
    add_centre("Y_ResizeLinear_540to1080", cold, 960, 540, 1920, 1080, kLinear);
    // Shrinks by ratios that no shuffle load covers (about 2.25 and 2.4), and
    // the area rows of the same shapes and of 1.41 and an enlargement.
    add_centre("Y_ResizeLinear_1080to480", cold, 1920, 1080, 854, 480, kLinear);
    add_centre("Y_ResizeLinear_2160to900", cold, 3840, 2160, 1600, 900, kLinear);
    add_centre("Y_ResizeCubic_1080to480", cold, 1920, 1080, 854, 480, kCubic);
    add_centre("Y_ResizeArea_1080to480", cold, 1920, 1080, 854, 480, kSuper);
    add_centre("Y_ResizeArea_2160to900", cold, 3840, 2160, 1600, 900, kSuper);
    add_centre("Y_ResizeArea_1080to768", cold, 1920, 1080, 1366, 768, kSuper);
    add_centre("Y_ResizeArea_1080to2160", cold, 1920, 1080, 3840, 2160, kSuper);
    add_paths("Y_Rotate90_1080", cold, turn_shape(true), ZtRotate{90});
    add_paths("Y_Rotate180_1080", cold, turn_shape(false), ZtRotate{180});
    add_paths("Y_Rotate270_1080", cold, turn_shape(true), ZtRotate{270});
    add_paths("Y_MirrorHorz_1080", cold, turn_shape(false), ZtMirror{1, false});
    add_paths("Y_MirrorHorzInPlace_1080", cold, turn_shape(false, true), ZtMirror{1, true});
    add_paths("Y_MirrorBoth_1080", cold, turn_shape(false), ZtMirror{2, false});
    add_row("Y_Copy_1080", "memcpy", cold, vframe_bench::kBestPath, turn_shape(false), CopyPlane{});
#if defined(VFRAME_HAVE_LIBYUV)
    const auto yuv_scale = [cold](const char* task, int sw, int sh, int dw, int dh,
                                  libyuv::FilterMode f) {
        add_row(task, "libyuv", cold, vframe_bench::kBestPath, resize_shape(sw, sh, dw, dh),
                YuvScale{sw, sh, dw, dh, f});
    };
    yuv_scale("Y_ResizeNearest_1080to720", 1920, 1080, 1280, 720, libyuv::kFilterNone);
    yuv_scale("Y_ResizeLinear_1080to720", 1920, 1080, 1280, 720, libyuv::kFilterBilinear);
    yuv_scale("Y_ResizeNearest_720to1080", 1280, 720, 1920, 1080, libyuv::kFilterNone);
    yuv_scale("Y_ResizeLinear_720to1080", 1280, 720, 1920, 1080, libyuv::kFilterBilinear);
    const int best = vframe_bench::kBestPath;
    add_row("Y_Rotate90_1080", "libyuv", cold, best, turn_shape(true),
            YuvRotate{libyuv::kRotate90});
    add_row("Y_Rotate180_1080", "libyuv", cold, best, turn_shape(false),
            YuvRotate{libyuv::kRotate180});
    add_row("Y_Rotate270_1080", "libyuv", cold, best, turn_shape(true),
            YuvRotate{libyuv::kRotate270});
    add_row("Y_MirrorHorz_1080", "libyuv", cold, best, turn_shape(false), YuvMirror{});
#endif
#if defined(VFRAME_HAVE_OPENCV)
    const auto cv_resize = [cold](const char* task, int sw, int sh, int dw, int dh, int inter) {
        add_cv_row(task, cold, resize_shape(sw, sh, dw, dh), CvResize{sw, sh, dw, dh, inter});
    };
    cv_resize("Y_ResizeNearest_1080to720", 1920, 1080, 1280, 720, cv::INTER_NEAREST);
    cv_resize("Y_ResizeLinear_1080to720", 1920, 1080, 1280, 720, cv::INTER_LINEAR);
    cv_resize("Y_ResizeCubic_1080to720", 1920, 1080, 1280, 720, cv::INTER_CUBIC);
    cv_resize("Y_ResizeNearest_720to1080", 1280, 720, 1920, 1080, cv::INTER_NEAREST);
    cv_resize("Y_ResizeLinear_720to1080", 1280, 720, 1920, 1080, cv::INTER_LINEAR);
    cv_resize("Y_ResizeCubic_720to1080", 1280, 720, 1920, 1080, cv::INTER_CUBIC);
    add_cv_row("Y_Rotate90_1080", cold, turn_shape(true), CvRotate{cv::ROTATE_90_COUNTERCLOCKWISE});
    add_cv_row("Y_Rotate180_1080", cold, turn_shape(false), CvRotate{cv::ROTATE_180});
    add_cv_row("Y_Rotate270_1080", cold, turn_shape(true), CvRotate{cv::ROTATE_90_CLOCKWISE});
    add_cv_row("Y_MirrorHorz_1080", cold, turn_shape(false), CvFlip{});
#endif
}

const bool registered = [] {
    add_rows(false);
    add_rows(true);
    return true;
}();

}  // namespace
