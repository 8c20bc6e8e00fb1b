// memcpy of a whole YV12 frame (1920x1080, 3840x2160, 7680x4320): the floor every
// transform of that size is measured against.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_common.h"
#include "frame_ring.h"

namespace {

void copy_frame(vframe_bench::Yv12Frame& dst, const vframe_bench::Yv12Frame& src) {
    std::memcpy(dst.y.data(), src.y.data(), src.y.size());
    std::memcpy(dst.u.data(), src.u.data(), src.u.size());
    std::memcpy(dst.v.data(), src.v.data(), src.v.size());
}

}  // namespace

template <int W, int H>
void CopyFrame(benchmark::State& state) {
    vframe_bench::Yv12Frame src(W, H), dst(W, H, 2);
    for (auto _ : state) {
        copy_frame(dst, src);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
VFRAME_BENCH("YV12_Copy_1080", "memcpy", (CopyFrame<1920, 1080>));
VFRAME_BENCH("YV12_Copy_4K", "memcpy", (CopyFrame<3840, 2160>));
VFRAME_BENCH("YV12_Copy_8K", "memcpy", (CopyFrame<7680, 4320>));

// The same copy between frames out of cache: each call takes the next source
// and destination of a ring larger than the last-level cache.
template <int W, int H>
void CopyFrameCold(benchmark::State& state) {
    const vframe_bench::Yv12Frame one(W, H);
    const int n = vframe_bench::ring_length(2 * one.bytes());
    vframe_bench::Ring<vframe_bench::Yv12Frame> src(n, one), dst(n, W, H, 2);
    for (auto _ : state) {
        copy_frame(dst.next(), src.next());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
    state.counters["ring"] = n;
}
VFRAME_BENCH("YV12_Copy_1080_cold", "memcpy", (CopyFrameCold<1920, 1080>));
VFRAME_BENCH("YV12_Copy_4K_cold", "memcpy", (CopyFrameCold<3840, 2160>));
