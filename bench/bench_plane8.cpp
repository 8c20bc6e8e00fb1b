// 8-bit plane and chroma-plane resizes, 1920x1080 -> 1280x720, single-threaded,
// beside libyuv's ScalePlane on the same planes; each row warm and cold
// ("_cold": the planes of YV12 frames from rings larger than the last-level
// cache, frame_calls.h).
#include <benchmark/benchmark.h>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"
#include "frame_calls.h"

#ifdef VFRAME_HAVE_LIBYUV
#include <libyuv/scale.h>
#endif

namespace {

using vframe_bench::Yv12Frame;

// Describes a whole plane: the region starts at 0,0 and spans w x h. The pitch is a separate
// argument because UvBilinear passes one that differs from w. The descriptor holds a bare pointer,
// so the frame that owns the pixels has to outlive it.
IMG_PARAM plane_desc(unsigned char* data, int w, int h, int pitch) {
    return IMG_PARAM{data, w, h, pitch, 8, 0, 0, w, h};
}

IMG_PARAM luma_desc(Yv12Frame& f) { return plane_desc(f.y.data(), f.w, f.h, f.w); }

// Chroma regions are given in luma units: the luma frame's regions, the chroma
// planes' pointers and pitches.
IMG_PARAM chroma_desc(Yv12Frame& f) { return plane_desc(f.u.data(), f.w, f.h, f.cw()); }

struct Resize8 {
    IMAGE_INTERPOLATION interp;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        IMG_PARAM out = luma_desc(d);
        benchmark::DoNotOptimize(ImageResize8(luma_desc(s), out, interp));
        return true;
    }
};

// The four-sample mean kernel on top-down planes (no peer computes it).
struct Simulate {
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        IMG_PARAM out = luma_desc(d);
        benchmark::DoNotOptimize(DIB_ResizeBiLinerY_Simulate(luma_desc(s), out));
        return true;
    }
};

struct ResizeUv {
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        IMG_PARAM out = chroma_desc(d);
        benchmark::DoNotOptimize(ImageResizeUV(chroma_desc(s), out, INTERPOLATION_BILINEAR));
        return true;
    }
};

#ifdef VFRAME_HAVE_LIBYUV
struct LibyuvPlane {
    bool chroma;
    libyuv::FilterMode mode;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        const unsigned char* in = chroma ? s.u.data() : s.y.data();
        unsigned char* out = chroma ? d.u.data() : d.y.data();
        const int sw = chroma ? s.cw() : s.w, sh = chroma ? s.ch() : s.h;
        const int dw = chroma ? d.cw() : d.w, dh = chroma ? d.ch() : d.h;
        libyuv::ScalePlane(in, sw, sw, sh, out, dw, dw, dh, mode);
        return true;
    }
};
#endif

// A row on the luma (or chroma) planes of 1080p and 720p frames, on the
// processor path given; counts the source plane's bytes.
template <class Call>
void add_plane_row(const char* task, const char* impl, bool cold, bool chroma, int path,
                   Call call) {
    vframe_bench::add_ring_row(task, impl, cold, [=](benchmark::State& state, bool c) {
        vframe_bench::RowPath row_path(state, path);
        if (row_path.skipped(state)) return;
        Yv12Frame src(1920, 1080), dst(1280, 720, 2);
        const std::int64_t s = std::int64_t(chroma ? src.u.size() : src.y.size());
        const std::int64_t d = std::int64_t(chroma ? dst.u.size() : dst.y.size());
        auto once = call;
        vframe_bench::time_ring(state, c, std::move(src), std::move(dst), {s + d, s, 0}, once);
    });
}

void add_rows(bool cold) {
    using vframe_bench::kBestPath;
    const char* bilinear = "Plane8_Resize_1080to720_Bilinear";
    const char* nearest = "Plane8_Resize_1080to720_Nearest";
    const char* uv = "UV_Resize_1080to720_Bilinear";
    add_plane_row(bilinear, "vframe", cold, false, kBestPath, Resize8{INTERPOLATION_BILINEAR});
    // The same resize on the SSE2 and byte-at-a-time row kernels.
    add_plane_row(bilinear, "vframe-sse2", cold, false, vframe_bench::kSse2,
                  Resize8{INTERPOLATION_BILINEAR});
    add_plane_row(bilinear, "vframe-bytes", cold, false, vframe_bench::kByte,
                  Resize8{INTERPOLATION_BILINEAR});
    add_plane_row(nearest, "vframe", cold, false, kBestPath, Resize8{INTERPOLATION_NEAREST});
    add_plane_row("Plane8_Simulate_1080to720", "vframe", cold, false, kBestPath, Simulate{});
    add_plane_row(uv, "vframe", cold, true, kBestPath, ResizeUv{});
#ifdef VFRAME_HAVE_LIBYUV
    add_plane_row(bilinear, "libyuv", cold, false, kBestPath,
                  LibyuvPlane{false, libyuv::kFilterBilinear});
    add_plane_row(nearest, "libyuv", cold, false, kBestPath,
                  LibyuvPlane{false, libyuv::kFilterNone});
    add_plane_row(uv, "libyuv", cold, true, kBestPath, LibyuvPlane{true, libyuv::kFilterBilinear});
#endif
}

const bool registered = [] {
    add_rows(false);
    add_rows(true);
    return true;
}();

}  // namespace
