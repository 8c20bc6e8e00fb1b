// The parallel entry points against their single-thread paths, and the cost
// of one batch on the worker pool: the hand-off of the plane calls'
// batches (run_jobs_at_once) on 2, 4, 8 and 15 threads, empty and of short
// jobs, back to back and after a pause of 1 ms that parks the workers. The
// "vframe_mt" rows need two free processors (e.g. taskset -c 6,7), "_4t"
// four, "_8t" eight and "_16t" (15 threads) every processor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "bench_common.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "thread_Parallel/pool_internal.h"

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

// A job of about 5 us of arithmetic: a small band.
void small_job(void* p) {
    unsigned x = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)) | 1u;
    for (int i = 0; i < 4000; ++i) x = x * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(x);
}

// One batch of n jobs through run_jobs_at_once, as the plane calls hand their
// bands over. Back to back, or each after a pause of 1 ms (longer than any
// spin of the workers: they are parked in their reads), only the batch timed.
template <int N, bool Small, bool Parked>
void Handoff(benchmark::State& state) {
    std::vector<void*> args(N, nullptr);
    void (*job)(void*) = Small ? small_job : nothing;
    vframe_internal::run_jobs_at_once(job, args.data(), N);  // starts the workers
    for (auto _ : state) {
        if (Parked) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto t0 = std::chrono::steady_clock::now();
            vframe_internal::run_jobs_at_once(job, args.data(), N);
            const auto t1 = std::chrono::steady_clock::now();
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        } else {
            vframe_internal::run_jobs_at_once(job, args.data(), N);
        }
    }
}

// The small jobs of a batch one after another on the calling thread.
template <int N>
void SmallJobsHere(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < N; ++i) small_job(nullptr);
}

template <int N, bool Small, bool Parked>
bool handoff_row(const char* impl) {
    const char* task = Small ? (Parked ? "Pool_Handoff_Small_Parked" : "Pool_Handoff_Small")
                             : (Parked ? "Pool_Handoff_Empty_Parked" : "Pool_Handoff_Empty");
    if (!Parked) {
        vframe_bench::register_bench(task, impl, Handoff<N, Small, Parked>);
        return true;
    }
    benchmark::RegisterBenchmark((std::string(task) + "/" + impl).c_str(),
                                 Handoff<N, Small, Parked>)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(400);  // each one sleeps 1 ms first
    return true;
}

template <int N>
bool handoff_rows(const char* impl) {
    return handoff_row<N, false, false>(impl) && handoff_row<N, false, true>(impl) &&
           handoff_row<N, true, false>(impl) && handoff_row<N, true, true>(impl);
}

const bool kHandoffRows = handoff_rows<2>("vframe_mt") && handoff_rows<4>("vframe_4t") &&
                          handoff_rows<8>("vframe_8t") && handoff_rows<15>("vframe_16t");

}  // namespace

VFRAME_BENCH("Pool_Handoff_Small", "vframe", SmallJobsHere<1>);
VFRAME_BENCH("YV12_Resize_1080to720_Linear_Dispatch", "vframe", ResizeDispatch1080to720<0>);
VFRAME_BENCH("YV12_Resize_1080to720_Linear_Dispatch", "vframe_mt", ResizeDispatch1080to720<1>);
VFRAME_BENCH("YV12_Rotate90_1080_Dispatch", "vframe", (RotateDispatch1080<90, 0>));
VFRAME_BENCH("YV12_Rotate90_1080_Dispatch", "vframe_mt", (RotateDispatch1080<90, 1>));
VFRAME_BENCH("YV12_Rotate180_1080_Dispatch", "vframe", (RotateDispatch1080<180, 0>));
VFRAME_BENCH("YV12_Rotate180_1080_Dispatch", "vframe_mt", (RotateDispatch1080<180, 1>));
VFRAME_BENCH("Pool_EmptyBatch", "vframe_mt", EmptyBatch);
