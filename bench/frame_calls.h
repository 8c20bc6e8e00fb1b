// Whole-frame calls of vframe and of the peers on YV12/I420 frames, and the
// one loop that times any call on two frames of any kind (YV12 frames,
// planes, bitmaps) warm (the same two frames call after call) or cold (the
// next source and destination of a ring larger than the last-level cache each
// call, frame_ring.h). A call is a functor on a source and a destination
// frame, true when the call was done.
#ifndef VFRAME_BENCH_FRAME_CALLS_H
#define VFRAME_BENCH_FRAME_CALLS_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"
#include "frame_ring.h"
#include "vframe_image.h"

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

namespace vframe_bench {

// Source and destination sizes of a resize, luma samples.
struct Geometry {
    int sw, sh, dw, dh;
};

// What one call of a row does: the bytes it reads and writes (which size a
// cold row's rings) and what the row counts per call, bytes and items (zero:
// not counted).
struct PerCall {
    std::int64_t touched;
    std::int64_t bytes;
    std::int64_t items;
};

// The destination of a call that works in place on its source.
struct NoFrame {};

// Times call(src, dst) warm (the frames given, call after call) or cold (the
// next source and destination of rings of copies of them, together at least
// three times the last-level cache). One untimed call first builds plans and
// scratch; a call refused there ends the row with an error. The counter "ring"
// is the number of frames of each kind.
template <class Src, class Dst, class Call>
void time_ring(benchmark::State& state, bool cold, Src src0, Dst dst0, const PerCall& per,
               Call& call) {
    const int n = cold ? ring_length(per.touched) : 1;
    Ring<Src> src(n, std::move(src0));
    Ring<Dst> dst(n, std::move(dst0));
    if (!call(src[0], dst[0])) {
        state.SkipWithError("the call was refused");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(src.next(), dst.next()));
        benchmark::ClobberMemory();
    }
    if (per.bytes) state.SetBytesProcessed(state.iterations() * per.bytes);
    if (per.items) state.SetItemsProcessed(state.iterations() * per.items);
    state.counters["ring"] = n;
}

// Registers "<task>/<impl>", task with "_cold" appended when cold, running
// body(state, cold).
template <class Body>
void add_ring_row(const std::string& task, const std::string& impl, bool cold, Body body) {
    register_row(cold ? task + "_cold" : task, impl,
                 [cold, body](benchmark::State& state) { body(state, cold); });
}

// Times call on YV12 frames of g; counts the destination's bytes.
template <class Call>
void time_frames(benchmark::State& state, const Geometry& g, bool cold, Call& call) {
    Yv12Frame src(g.sw, g.sh, 1u), dst(g.dw, g.dh, 2u);
    const PerCall per{src.bytes() + dst.bytes(), dst.bytes(), 0};
    time_ring(state, cold, std::move(src), std::move(dst), per, call);
}

// A packed frame (Y, U, V, each row its width) as a vframe_image of its own
// planes, I420 order unless format says YV12.
template <class Frame>
inline vframe_image image_of(Frame& f, int format = VFRAME_I420) {
    vframe_image im{};
    im.format = format;
    im.width = f.w;
    im.height = f.h;
    im.plane[0] = f.y.data();
    im.plane[1] = f.u.data();
    im.plane[2] = f.v.data();
    im.stride[0] = f.w;
    im.stride[1] = im.stride[2] = f.cw();
    return im;
}

// vframe_scale of the whole frame (flags 0: the centre grid, one thread).
struct VframeScale {
    int filter;
    unsigned flags;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        const vframe_image si = image_of(s);
        vframe_image di = image_of(d);
        return vframe_scale(&si, nullptr, &di, filter, flags) == VFRAME_OK;
    }
};

// ImageResizeYV12 of the whole frame (through the imaging library); it
// returns 1 for a resize done.
struct ResizeYv12 {
    IMAGE_INTERPOLATION interp;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        const IMG_PARAM sp = whole(s.w, s.h), dp = whole(d.w, d.h);
        return ImageResizeYV12(sp, s.y.data(), s.u.data(), s.v.data(), s.w, s.cw(), s.cw(), dp,
                               d.y.data(), d.u.data(), d.v.data(), d.w, d.cw(), d.cw(), interp,
                               0) == 1;
    }
};

struct CopyFrame {
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        std::memcpy(d.y.data(), s.y.data(), s.y.size());
        std::memcpy(d.u.data(), s.u.data(), s.u.size());
        std::memcpy(d.v.data(), s.v.data(), s.v.size());
        return true;
    }
};

#if defined(VFRAME_HAVE_LIBYUV)
struct LibyuvScale {
    libyuv::FilterMode mode;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        return libyuv::I420Scale(s.y.data(), s.w, s.u.data(), s.cw(), s.v.data(), s.cw(), s.w, s.h,
                                 d.y.data(), d.w, d.u.data(), d.cw(), d.v.data(), d.cw(), d.w, d.h,
                                 mode) == 0;
    }
};
#endif

#if defined(VFRAME_HAVE_OPENCV)
// cv::resize on each plane; the row's maker sets OpenCV to one thread.
struct OpencvResize {
    int inter;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        const cv::Mat sy(s.h, s.w, CV_8UC1, s.y.data()), su(s.ch(), s.cw(), CV_8UC1, s.u.data()),
            sv(s.ch(), s.cw(), CV_8UC1, s.v.data());
        cv::Mat dy(d.h, d.w, CV_8UC1, d.y.data()), du(d.ch(), d.cw(), CV_8UC1, d.u.data()),
            dv(d.ch(), d.cw(), CV_8UC1, d.v.data());
        cv::resize(sy, dy, dy.size(), 0, 0, inter);
        cv::resize(su, du, du.size(), 0, 0, inter);
        cv::resize(sv, dv, dv.size(), 0, 0, inter);
        return true;
    }
};
inline OpencvResize opencv_resize(int inter) {
    cv::setNumThreads(1);
    return OpencvResize{inter};
}
#endif

#if defined(VFRAME_HAVE_SWSCALE)
// One context for the row's life, made before the clock starts (swscale runs
// it on one thread).
class SwscaleResize {
public:
    SwscaleResize(const Geometry& g, int flags)
        : ctx_(sws_getContext(g.sw, g.sh, AV_PIX_FMT_YUV420P, g.dw, g.dh, AV_PIX_FMT_YUV420P, flags,
                              nullptr, nullptr, nullptr)) {}
    ~SwscaleResize() { sws_freeContext(ctx_); }
    SwscaleResize(const SwscaleResize&) = delete;
    SwscaleResize& operator=(const SwscaleResize&) = delete;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        if (!ctx_) return false;
        const uint8_t* const sp[3] = {s.y.data(), s.u.data(), s.v.data()};
        const int ss[3] = {s.w, s.cw(), s.cw()};
        uint8_t* const dp[3] = {d.y.data(), d.u.data(), d.v.data()};
        const int ds[3] = {d.w, d.cw(), d.cw()};
        return sws_scale(ctx_, sp, ss, 0, s.h, dp, ds) == d.h;
    }

private:
    SwsContext* ctx_;
};
#endif

// Registers "<task>/<impl>" (task with "_cold" appended when cold) timing the
// functor make(g) returns, made when the row runs.
template <class Make>
void add_frame_row(const std::string& task, const char* impl, const Geometry& g, bool cold,
                   Make make) {
    add_ring_row(task, impl, cold, [g, make](benchmark::State& state, bool c) {
        auto call = make(g);
        time_frames(state, g, c, call);
    });
}

}  // namespace vframe_bench

#endif  // VFRAME_BENCH_FRAME_CALLS_H
