// 32-bit bitmap kernels, 1920x1080 -> 1280x720 on one thread: bilinear and
// nearest resize beside libyuv's ARGBScale, the alpha composite and the mask
// stretch. "-sse2" and "-c" rows force the slower paths.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"
#include "plane.h"

#if defined(VFRAME_HAVE_LIBYUV)
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>
#endif

namespace {

constexpr int kSrcW = 1920, kSrcH = 1080, kDstW = 1280, kDstH = 720;

using vframe_test::HeapPlane;

// A packed bitmap of w x h pixels of `bpp` bytes, random bytes.
HeapPlane random_bitmap(int w, int h, int bpp, std::uint32_t seed) {
    HeapPlane p(w * bpp, h, w * bpp);
    p.fill_random(seed);
    return p;
}

IMG_PARAM param(HeapPlane& p, int bpp) {
    const int w = p.width() / bpp, h = p.rows();
    return IMG_PARAM{p.data(), w, h, p.pitch(), 8 * bpp, 0, 0, w, h};
}

using vframe_bench::kBestPath;
using vframe_bench::kByte;
using vframe_bench::kSse2;
using vframe_bench::RowPath;

template <int Path, IMAGE_INTERPOLATION Interp>
void BM_ImageResize(benchmark::State& state) {
    RowPath path(state, Path);
    if (path.skipped(state)) return;
    HeapPlane src = random_bitmap(kSrcW, kSrcH, 4, 1), dst = random_bitmap(kDstW, kDstH, 4, 2);
    IMG_PARAM s = param(src, 4), d = param(dst, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageResize(s, d, Interp));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDstW * kDstH);
}

template <int Path>
void BM_AlphaResize(benchmark::State& state) {
    RowPath path(state, Path);
    if (path.skipped(state)) return;
    HeapPlane src = random_bitmap(kSrcW, kSrcH, 4, 1), dst = random_bitmap(kDstW, kDstH, 4, 2);
    IMG_PARAM s = param(src, 4), d = param(dst, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageAlphaResize(s, d, INTERPOLATION_BILINEAR));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDstW * kDstH);
}

template <int Path>
void BM_StretchMask(benchmark::State& state) {
    RowPath path(state, Path);
    if (path.skipped(state)) return;
    HeapPlane mask = random_bitmap(kSrcW, kSrcH, 1, 1), dst = random_bitmap(kDstW, kDstH, 4, 2);
    IMG_PARAM m = param(mask, 1), d = param(dst, 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageStretchMask(m, d));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDstW * kDstH);
}

#if defined(VFRAME_HAVE_LIBYUV)
template <libyuv::FilterMode Mode>
void BM_ARGBScale(benchmark::State& state) {
    HeapPlane src = random_bitmap(kSrcW, kSrcH, 4, 1), dst = random_bitmap(kDstW, kDstH, 4, 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(libyuv::ARGBScale(src.data(), kSrcW * 4, kSrcW, kSrcH, dst.data(),
                                                   kDstW * 4, kDstW, kDstH, Mode));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDstW * kDstH);
}
#endif

}  // namespace

#define BILINEAR_TASK "ARGB_Resize_1080to720_Bilinear"
#define NEAREST_TASK "ARGB_Resize_1080to720_Nearest"
VFRAME_BENCH(BILINEAR_TASK, "vframe", (BM_ImageResize<kBestPath, INTERPOLATION_BILINEAR>));
VFRAME_BENCH(BILINEAR_TASK, "vframe-sse2", (BM_ImageResize<kSse2, INTERPOLATION_BILINEAR>));
VFRAME_BENCH(BILINEAR_TASK, "vframe-c", (BM_ImageResize<kByte, INTERPOLATION_BILINEAR>));
VFRAME_BENCH(NEAREST_TASK, "vframe", (BM_ImageResize<kBestPath, INTERPOLATION_NEAREST>));
VFRAME_BENCH(NEAREST_TASK, "vframe-sse2", (BM_ImageResize<kSse2, INTERPOLATION_NEAREST>));
VFRAME_BENCH(NEAREST_TASK, "vframe-c", (BM_ImageResize<kByte, INTERPOLATION_NEAREST>));
#if defined(VFRAME_HAVE_LIBYUV)
VFRAME_BENCH(BILINEAR_TASK, "libyuv", BM_ARGBScale<libyuv::kFilterBilinear>);
VFRAME_BENCH(NEAREST_TASK, "libyuv", BM_ARGBScale<libyuv::kFilterNone>);
#endif
VFRAME_BENCH("ARGB_AlphaResize_1080to720", "vframe", (BM_AlphaResize<kBestPath>));
VFRAME_BENCH("ARGB_AlphaResize_1080to720", "vframe-sse2", (BM_AlphaResize<kSse2>));
VFRAME_BENCH("ARGB_AlphaResize_1080to720", "vframe-c", (BM_AlphaResize<kByte>));
VFRAME_BENCH("ARGB_StretchMask_1080to720", "vframe", (BM_StretchMask<kBestPath>));
VFRAME_BENCH("ARGB_StretchMask_1080to720", "vframe-c", (BM_StretchMask<kByte>));
