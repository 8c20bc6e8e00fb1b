// The parallel entry points against their single-thread paths, and the cost
// of one batch on the worker pool. The "vframe_mt" rows need two free
// processors (e.g. taskset -c 6,7).
#include <benchmark/benchmark.h>

#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "bench_common.h"
#include "thread_Parallel/WorkThreadPool.h"

namespace {

using vframe_bench::whole;

// The first parallel call starts the pool and runs one band; start it before
// timing so every measured call runs two bands (also after rows with other
// counts in the same run).
void start_pool() {
    SetThreadCount(2);
    CWorkThreadPool::work_execute([](void*) {}, nullptr, 0);
}

template <int Flag>
void ResizeDispatch1080to720(benchmark::State& state) {
    vframe_bench::Yv12Frame src(1920, 1080), dst(1280, 720, 2);
    const IMG_PARAM S = whole(1920, 1080), D = whole(1280, 720);
    if (Flag == 1) start_pool();
    for (auto _ : state) {
        Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), 1280, 1920, S, D, INTERPOLATION_BILINEAR, Flag);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

template <int Angle, int Flag>
void RotateDispatch1080(benchmark::State& state) {
    vframe_bench::Yv12Frame src(1920, 1080);
    const bool quarter = Angle != 180;
    const int w = quarter ? 1080 : 1920, h = quarter ? 1920 : 1080;
    vframe_bench::Yv12Frame dst(w, h, 2);
    if (Flag == 1) start_pool();
    for (auto _ : state) {
        Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), w, 1920, w, h, Angle, Flag);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

void nothing(void*) {}

void EmptyBatch(benchmark::State& state) {
    start_pool();
    void* args[2] = {nullptr, nullptr};
    for (auto _ : state) CWorkThreadPool::work_execute(nothing, args, 2);
}

}  // namespace

VFRAME_BENCH("YV12_Resize_1080to720_Linear_Dispatch", "vframe", ResizeDispatch1080to720<0>);
VFRAME_BENCH("YV12_Resize_1080to720_Linear_Dispatch", "vframe_mt", ResizeDispatch1080to720<1>);
VFRAME_BENCH("YV12_Rotate90_1080_Dispatch", "vframe", (RotateDispatch1080<90, 0>));
VFRAME_BENCH("YV12_Rotate90_1080_Dispatch", "vframe_mt", (RotateDispatch1080<90, 1>));
VFRAME_BENCH("YV12_Rotate180_1080_Dispatch", "vframe", (RotateDispatch1080<180, 0>));
VFRAME_BENCH("YV12_Rotate180_1080_Dispatch", "vframe_mt", (RotateDispatch1080<180, 1>));
VFRAME_BENCH("Pool_EmptyBatch", "vframe_mt", EmptyBatch);
