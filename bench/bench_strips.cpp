// Strip and tile sweep of the two-pass YV12 resize at 4K, 8K and wider: the same
// whole-frame ImageResizeYV12 with strips of `rows` destination rows and
// column tiles of `cols` destination columns (rows 0 and cols 0: the library's
// own choice; cols -1: no tiles), to pick the strip shape the library uses.
// Named Sweep_* so that bench/run_bench.sh leaves these rows out of its table:
//   taskset -c N build-bench/bench/vframe_bench --benchmark_filter=Sweep_
#include <benchmark/benchmark.h>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"

// Internal hook of the stand-in (present when the benchmark links its static
// build); the sweep is skipped without it.
namespace zt_internal {
void set_strip_shape_for_testing(int rows, int cols) __attribute__((weak));
}

namespace {

using vframe_bench::Yv12Frame;

template <int SW, int SH, int DW, int DH, IMAGE_INTERPOLATION kInterp>
void StripSweep(benchmark::State& state) {
    if (!zt_internal::set_strip_shape_for_testing) {
        state.SkipWithError("needs the imaging stand-in's static build");
        return;
    }
    zt_internal::set_strip_shape_for_testing(static_cast<int>(state.range(0)),
                                             static_cast<int>(state.range(1)));
    Yv12Frame src(SW, SH), dst(DW, DH, 2);
    const IMG_PARAM s{nullptr, SW, SH, SW, 8, 0, 0, SW, SH},
        d{nullptr, DW, DH, DW, 8, 0, 0, DW, DH};
    for (auto _ : state) {
        ImageResizeYV12(s, src.y.data(), src.u.data(), src.v.data(), src.w, src.cw(), src.cw(), d,
                        dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.cw(), dst.cw(),
                        kInterp, 0);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    zt_internal::set_strip_shape_for_testing(0, 0);
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

// rows x cols: no tiles, the library's choice, then every pair of the sweep.
void Shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rows", "cols"});
    b->Args({0, -1});
    b->Args({0, 0});
    for (int cols : {256, 512, 1024, 2048})
        for (int rows : {8, 32, 128, 100000}) b->Args({rows, cols});
}

#define STRIP_SWEEP(task, SW, SH, DW, DH, interp)                                     \
    static benchmark::internal::Benchmark* VFRAME_BENCH_CAT(strip_sweep_, __LINE__) = \
        ::vframe_bench::register_bench("Sweep_" task, "vframe",                       \
                                       (StripSweep<SW, SH, DW, DH, interp>))          \
            ->Apply(Shapes)

STRIP_SWEEP("2160to1080_Cubic", 3840, 2160, 1920, 1080, INTERPOLATION_CONVOLVE);
STRIP_SWEEP("1080to2160_Cubic", 1920, 1080, 3840, 2160, INTERPOLATION_CONVOLVE);
STRIP_SWEEP("2160to1440_Cubic", 3840, 2160, 2560, 1440, INTERPOLATION_CONVOLVE);
STRIP_SWEEP("4320to2160_Cubic", 7680, 4320, 3840, 2160, INTERPOLATION_CONVOLVE);
STRIP_SWEEP("4320to2880_Cubic", 7680, 4320, 5120, 2880, INTERPOLATION_CONVOLVE);
// A plane far wider than 8K (32768 columns), 3:2.
STRIP_SWEEP("W32768_540to360_Cubic", 32768, 540, 21844, 360, INTERPOLATION_CONVOLVE);
// Linear at ratios without a ratio row (2.4:1 down, 3:4 up): both filter passes run.
STRIP_SWEEP("2160to900_Linear", 3840, 2160, 1600, 900, INTERPOLATION_BILINEAR);
STRIP_SWEEP("1620to2160_Linear", 2880, 1620, 3840, 2160, INTERPOLATION_BILINEAR);

}  // namespace
