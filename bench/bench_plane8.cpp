// 8-bit plane and chroma-plane resizes, 1920x1080 -> 1280x720, single-threaded,
// beside libyuv's ScalePlane on the same planes.
#include <benchmark/benchmark.h>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"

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

// Times one luma resize per iteration with the given filter. The three bilinear rows and the
// nearest row share it, so they differ only in filter and row path.
void resize_plane8(benchmark::State& state, IMAGE_INTERPOLATION interp) {
    Yv12Frame src(1920, 1080), dst(1280, 720, 2);
    const IMG_PARAM s = plane_desc(src.y.data(), src.w, src.h, src.w);
    IMG_PARAM d = plane_desc(dst.y.data(), dst.w, dst.h, dst.w);
    for (auto _ : state) {
        // Using the result and then clobbering memory keeps the compiler from dropping the call or
        // the pixel writes it makes.
        benchmark::DoNotOptimize(ImageResize8(s, d, interp));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.y.size()));
}

void Plane8Bilinear(benchmark::State& state) { resize_plane8(state, INTERPOLATION_BILINEAR); }

// The same resize on the SSE2 and byte-at-a-time row kernels.
void Plane8BilinearSse2(benchmark::State& state) {
    // A named local, so it is still alive while resize_plane8 runs; if the path is reported as
    // skipped, no resize is timed.
    vframe_bench::RowPath path(state, vframe_bench::kSse2);
    if (!path.skipped(state)) resize_plane8(state, INTERPOLATION_BILINEAR);
}
void Plane8BilinearBytes(benchmark::State& state) {
    vframe_bench::RowPath path(state, vframe_bench::kByte);
    resize_plane8(state, INTERPOLATION_BILINEAR);
}
void Plane8Nearest(benchmark::State& state) { resize_plane8(state, INTERPOLATION_NEAREST); }

// The four-sample mean kernel on top-down planes (no peer computes it).
void Plane8Simulate(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1280, 720, 2);
    const IMG_PARAM s = plane_desc(src.y.data(), src.w, src.h, src.w);
    IMG_PARAM d = plane_desc(dst.y.data(), dst.w, dst.h, dst.w);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DIB_ResizeBiLinerY_Simulate(s, d));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.y.size()));
}

// Chroma regions are given in luma units: the luma frame's regions, the chroma
// planes' pointers and pitches.
void UvBilinear(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1280, 720, 2);
    // Width and height stay 1920 x 1080 while the pitch is the chroma one, 960. Passing src.cw()
    // as the width too would break the luma-unit rule above.
    const IMG_PARAM s = plane_desc(src.u.data(), src.w, src.h, src.cw());
    IMG_PARAM d = plane_desc(dst.u.data(), dst.w, dst.h, dst.cw());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageResizeUV(s, d, INTERPOLATION_BILINEAR));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.u.size()));
}

// Rows with the same first string are the ones to compare; the second string tells the
// implementations apart. A new row for an existing task has to repeat its first string exactly.
VFRAME_BENCH("Plane8_Resize_1080to720_Bilinear", "vframe", Plane8Bilinear);
VFRAME_BENCH("Plane8_Resize_1080to720_Bilinear", "vframe-sse2", Plane8BilinearSse2);
VFRAME_BENCH("Plane8_Resize_1080to720_Bilinear", "vframe-bytes", Plane8BilinearBytes);
VFRAME_BENCH("Plane8_Resize_1080to720_Nearest", "vframe", Plane8Nearest);
VFRAME_BENCH("Plane8_Simulate_1080to720", "vframe", Plane8Simulate);
VFRAME_BENCH("UV_Resize_1080to720_Bilinear", "vframe", UvBilinear);

#ifdef VFRAME_HAVE_LIBYUV
// Scales one plane with libyuv, luma or U. ScalePlane knows nothing of luma units, so for chroma
// it gets the real plane size: 960 x 540 to 640 x 360.
void libyuv_plane(benchmark::State& state, bool chroma, libyuv::FilterMode mode) {
    Yv12Frame src(1920, 1080), dst(1280, 720, 2);
    const unsigned char* in = chroma ? src.u.data() : src.y.data();
    unsigned char* out = chroma ? dst.u.data() : dst.y.data();
    const int sw = chroma ? src.cw() : src.w, sh = chroma ? src.ch() : src.h;
    const int dw = chroma ? dst.cw() : dst.w, dh = chroma ? dst.ch() : dst.h;
    for (auto _ : state) {
        // The width appears twice on each side, first as stride and then as width, because the
        // planes are packed without padding.
        libyuv::ScalePlane(in, sw, sw, sh, out, dw, dw, dh, mode);
        benchmark::ClobberMemory();
    }
    // Counts source bytes like the vframe rows, so the throughputs compare directly. The cast
    // comes first so that the product is formed in 64 bits.
    state.SetBytesProcessed(state.iterations() * std::int64_t(sw) * sh);
}

void LibyuvPlaneBilinear(benchmark::State& s) { libyuv_plane(s, false, libyuv::kFilterBilinear); }
void LibyuvPlaneNearest(benchmark::State& s) { libyuv_plane(s, false, libyuv::kFilterNone); }
void LibyuvUvBilinear(benchmark::State& s) { libyuv_plane(s, true, libyuv::kFilterBilinear); }

VFRAME_BENCH("Plane8_Resize_1080to720_Bilinear", "libyuv", LibyuvPlaneBilinear);
VFRAME_BENCH("Plane8_Resize_1080to720_Nearest", "libyuv", LibyuvPlaneNearest);
VFRAME_BENCH("UV_Resize_1080to720_Bilinear", "libyuv", LibyuvUvBilinear);
#endif

}  // namespace
