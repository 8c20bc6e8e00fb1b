// memcpy of a whole 1920x1080 YV12 frame: the floor every transform is measured against.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_common.h"

static void CopyFrame1080(benchmark::State& state) {
    vframe_bench::Yv12Frame src(1920, 1080), dst(1920, 1080, 2);
    for (auto _ : state) {
        std::memcpy(dst.y.data(), src.y.data(), src.y.size());
        std::memcpy(dst.u.data(), src.u.data(), src.u.size());
        std::memcpy(dst.v.data(), src.v.data(), src.v.size());
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
VFRAME_BENCH("YV12_Copy_1080", "memcpy", CopyFrame1080);
