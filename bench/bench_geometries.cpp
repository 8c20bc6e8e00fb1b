// Whole-frame I420 resizes at the geometries hosts run, bilinear and area, on
// the calling thread: vframe_scale on the plane calls' centre grid beside
// libyuv's I420Scale, OpenCV's cv::resize on each plane (one thread) and
// swscale (its context made once), each warm (the same two frames call after
// call) and cold (each call takes the next source and destination of a ring
// larger than the last-level cache, bench/frame_ring.h).
//
// Tasks are "Scale_<source height>to<width>x<height>_<Linear|Area>", the cold
// twin with "_cold" appended. In a Linear task the peers are libyuv
// (kFilterBilinear), opencv (INTER_LINEAR) and swscale (SWS_BILINEAR); in an
// Area task libyuv-box (kFilterBox), opencv-area (INTER_AREA) and swscale-area
// (SWS_AREA), enlargements included. Where the entry points' corner grid
// decimates (2:1 and 3:1 shrinks, one source sample per output), a Linear task
// also has vframe_image-corner and libyuv-point (kFilterNone), to be read
// against each other and left out of the fastest peer. The 720p copies
// (YV12_Copy_720, YV12_Copy_720_cold) are the memcpy of the 720p sources.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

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

namespace {

using vframe_bench::Ring;
using vframe_bench::Yv12Frame;

struct Geometry {
    const char* name;
    int sw, sh, dw, dh;
    bool decimates;  // a 2:1 or 3:1 shrink of both axes
};

const Geometry kGeometries[] = {
    {"1080to854x480", 1920, 1080, 854, 480, false},
    {"2160to1600x900", 3840, 2160, 1600, 900, false},
    {"1080to1366x768", 1920, 1080, 1366, 768, false},
    {"1080to1280x720", 1920, 1080, 1280, 720, false},
    {"1080to3840x2160", 1920, 1080, 3840, 2160, false},
    {"720to1920x1080", 1280, 720, 1920, 1080, false},
    {"2160to1920x1080", 3840, 2160, 1920, 1080, true},
    {"2160to1280x720", 3840, 2160, 1280, 720, true},
};

// The source and destination frames of a row: one of each warm, a ring of
// each cold. Times `call` (a functor on a source and a destination, true when
// the call was done) after one untimed call that builds plans and scratch; a
// call refused there ends the row with an error.
template <class Call>
void time_frames(benchmark::State& state, const Geometry& g, bool cold, Call& call) {
    const std::int64_t bytes = Yv12Frame(g.sw, g.sh).bytes() + Yv12Frame(g.dw, g.dh).bytes();
    const int n = cold ? vframe_bench::ring_length(bytes) : 1;
    Ring<Yv12Frame> src(n, g.sw, g.sh, 1u), dst(n, g.dw, g.dh, 2u);
    if (!call(src[0], dst[0])) {
        state.SkipWithError("the call was refused");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(src.next(), dst.next()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * dst[0].bytes());
    state.counters["ring"] = n;
}

vframe_image i420_of(Yv12Frame& f) {
    vframe_image im{};
    im.format = VFRAME_I420;
    im.width = f.w;
    im.height = f.h;
    im.plane[0] = f.y.data();
    im.plane[1] = f.u.data();
    im.plane[2] = f.v.data();
    im.stride[0] = f.w;
    im.stride[1] = im.stride[2] = f.cw();
    return im;
}

struct VframeScale {
    int filter;
    unsigned flags;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        const vframe_image si = i420_of(s);
        vframe_image di = i420_of(d);
        return vframe_scale(&si, nullptr, &di, filter, flags) == VFRAME_OK;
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
#endif

#if defined(VFRAME_HAVE_SWSCALE)
// One context for the row's life (swscale runs it on one thread).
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

// Registers "<task>/<impl>" for a functor made by make(geometry) when the row runs.
template <class Make>
void add_row(const std::string& task, const char* impl, const Geometry& g, bool cold, Make make) {
    vframe_bench::register_row(task, impl, [g, cold, make](benchmark::State& state) {
        auto call = make(g);
        time_frames(state, g, cold, call);
    });
}

void add_geometry(const Geometry& g, bool area, bool cold) {
    const std::string task =
        std::string("Scale_") + g.name + (area ? "_Area" : "_Linear") + (cold ? "_cold" : "");
    const int filter = area ? VFRAME_FILTER_AREA : VFRAME_FILTER_BILINEAR;
    add_row(task, "vframe_image-centre", g, cold, [filter](const Geometry&) {
        return VframeScale{filter, 0u};
    });
    const bool point = g.decimates && !area;
    if (point)
        add_row(task, "vframe_image-corner", g, cold, [](const Geometry&) {
            return VframeScale{VFRAME_FILTER_BILINEAR, unsigned(VFRAME_GRID_CORNER)};
        });
#if defined(VFRAME_HAVE_LIBYUV)
    const libyuv::FilterMode mode = area ? libyuv::kFilterBox : libyuv::kFilterBilinear;
    add_row(task, area ? "libyuv-box" : "libyuv", g, cold,
            [mode](const Geometry&) { return LibyuvScale{mode}; });
    if (point)
        add_row(task, "libyuv-point", g, cold,
                [](const Geometry&) { return LibyuvScale{libyuv::kFilterNone}; });
#endif
#if defined(VFRAME_HAVE_OPENCV)
    const int inter = area ? cv::INTER_AREA : cv::INTER_LINEAR;
    add_row(task, area ? "opencv-area" : "opencv", g, cold, [inter](const Geometry&) {
        cv::setNumThreads(1);
        return OpencvResize{inter};
    });
#endif
#if defined(VFRAME_HAVE_SWSCALE)
    const int flags = area ? SWS_AREA : SWS_BILINEAR;
    add_row(task, area ? "swscale-area" : "swscale", g, cold,
            [flags](const Geometry& geo) { return SwscaleResize(geo, flags); });
#endif
}

// The copy of a 720p frame, warm and cold, beside the 1080p, 4K and 8K copies.
struct CopyFrame {
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        std::memcpy(d.y.data(), s.y.data(), s.y.size());
        std::memcpy(d.u.data(), s.u.data(), s.u.size());
        std::memcpy(d.v.data(), s.v.data(), s.v.size());
        return true;
    }
};

const bool kRegistered = [] {
    for (const bool cold : {false, true}) {
        for (const Geometry& g : kGeometries)
            for (const bool area : {false, true}) add_geometry(g, area, cold);
        const Geometry copy{"720", 1280, 720, 1280, 720, false};
        add_row(cold ? "YV12_Copy_720_cold" : "YV12_Copy_720", "memcpy", copy, cold,
                [](const Geometry&) { return CopyFrame{}; });
    }
    return true;
}();

}  // namespace
