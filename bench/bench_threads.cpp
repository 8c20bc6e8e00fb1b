// 4K frames on 1, 2 and 8 threads: the parallel resize and rotation, the frame
// copy split the same way (the ceiling of any banded transform), OpenCV's
// resize with its own threading, and the cost of waking the pool's workers.
// Rows named "_mt" need two free processors, "_8t" and "opencv_all" eight
// (bench/run_bench.sh pins each group in its own pass).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "bench_common.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "thread_Parallel/pool_internal.h"

#ifdef VFRAME_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using vframe_bench::whole;

void nothing(void*) {}

// Sets the count and starts the pool with it, so the timed calls run that
// many bands (the call that starts the pool runs one).
void use_threads(int n) {
    SetThreadCount(n);
    CWorkThreadPool::work_execute(nothing, nullptr, 0);
}

template <int Threads>
void Resize4Kto1080(benchmark::State& state) {
    vframe_bench::Yv12Frame src(3840, 2160), dst(1920, 1080, 2);
    const IMG_PARAM S = whole(3840, 2160), D = whole(1920, 1080);
    if (Threads > 1) use_threads(Threads);
    for (auto _ : state) {
        Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), 1920, 3840, S, D, INTERPOLATION_BILINEAR, Threads > 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

template <int Threads>
void Rotate90_4K(benchmark::State& state) {
    vframe_bench::Yv12Frame src(3840, 2160), dst(2160, 3840, 2);
    if (Threads > 1) use_threads(Threads);
    for (auto _ : state) {
        Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), 2160, 3840, 2160, 3840, 90, Threads > 1);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

// One band of a frame copy: rows [k * rows / n, (k + 1) * rows / n) of each plane.
struct CopyBand {
    const vframe_bench::Yv12Frame* src;
    vframe_bench::Yv12Frame* dst;
    int k, n;
};

void copy_band(void* arg) {
    const CopyBand& b = *static_cast<const CopyBand*>(arg);
    auto part = [&](const std::vector<unsigned char>& from, std::vector<unsigned char>& to,
                    int pitch, int rows) {
        const size_t r0 = size_t(rows) * b.k / b.n, r1 = size_t(rows) * (b.k + 1) / b.n;
        std::memcpy(to.data() + r0 * pitch, from.data() + r0 * pitch, (r1 - r0) * pitch);
    };
    part(b.src->y, b.dst->y, b.src->w, b.src->h);
    part(b.src->u, b.dst->u, b.src->cw(), b.src->ch());
    part(b.src->v, b.dst->v, b.src->cw(), b.src->ch());
}

template <int Threads>
void Copy4K(benchmark::State& state) {
    vframe_bench::Yv12Frame src(3840, 2160), dst(3840, 2160, 2);
    use_threads(Threads);
    std::vector<CopyBand> bands;
    for (int k = 0; k < Threads; ++k) bands.push_back({&src, &dst, k, Threads});
    std::vector<void*> args;
    for (CopyBand& b : bands) args.push_back(&b);
    for (auto _ : state) {
        CWorkThreadPool::work_execute(copy_band, args.data(), Threads);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

#ifdef VFRAME_HAVE_OPENCV
// The same job through cv::resize on each plane, with OpenCV's default
// threading (every processor the process may use).
void OpencvResize4Kto1080AllCores(benchmark::State& state) {
    vframe_bench::Yv12Frame src(3840, 2160), dst(1920, 1080, 2);
    cv::setNumThreads(-1);
    cv::Mat sy(2160, 3840, CV_8UC1, src.y.data()), su(1080, 1920, CV_8UC1, src.u.data()),
        sv(1080, 1920, CV_8UC1, src.v.data());
    cv::Mat dy(1080, 1920, CV_8UC1, dst.y.data()), du(540, 960, CV_8UC1, dst.u.data()),
        dv(540, 960, CV_8UC1, dst.v.data());
    for (auto _ : state) {
        cv::resize(sy, dy, dy.size(), 0, 0, cv::INTER_LINEAR);
        cv::resize(su, du, du.size(), 0, 0, cv::INTER_LINEAR);
        cv::resize(sv, dv, dv.size(), 0, 0, cv::INTER_LINEAR);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(1);
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

// A job of 20 us: a short band.
void short_band(void*) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// Batches of short bands back to back; the time above 20 us is the pool's.
// With the spin the workers take the next batch up without a wake-up; with a
// spin of 0 every batch wakes them from their pipe reads.
template <int Threads, bool Spin>
void ShortBatches(benchmark::State& state) {
    use_threads(Threads);
    vframe_internal::set_pool_spin_cap_for_testing(Spin ? -1 : 0);
    std::vector<void*> args(Threads, nullptr);
    CWorkThreadPool::work_execute(short_band, args.data(), Threads);
    for (auto _ : state) CWorkThreadPool::work_execute(short_band, args.data(), Threads);
    vframe_internal::set_pool_spin_cap_for_testing(-1);
}

// A batch of empty jobs after a pause longer than any spin: the full wake-up
// of parked workers (only the batch is timed).
template <int Threads>
void EmptyBatchAfterPause(benchmark::State& state) {
    use_threads(Threads);
    std::vector<void*> args(Threads, nullptr);
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        const auto t0 = std::chrono::steady_clock::now();
        CWorkThreadPool::work_execute(nothing, args.data(), Threads);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}

benchmark::internal::Benchmark* manual(const char* name, void (*fn)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

}  // namespace

VFRAME_BENCH("YV12_Resize_4Kto1080_Linear_Threads", "vframe", Resize4Kto1080<1>);
VFRAME_BENCH("YV12_Resize_4Kto1080_Linear_Threads", "vframe_mt", Resize4Kto1080<2>);
VFRAME_BENCH("YV12_Resize_4Kto1080_Linear_Threads", "vframe_8t", Resize4Kto1080<8>);
#ifdef VFRAME_HAVE_OPENCV
VFRAME_BENCH("YV12_Resize_4Kto1080_Linear_Threads", "opencv_all", OpencvResize4Kto1080AllCores);
#endif
VFRAME_BENCH("YV12_Rotate90_4K_Threads", "vframe", Rotate90_4K<1>);
VFRAME_BENCH("YV12_Rotate90_4K_Threads", "vframe_mt", Rotate90_4K<2>);
VFRAME_BENCH("YV12_Rotate90_4K_Threads", "vframe_8t", Rotate90_4K<8>);
VFRAME_BENCH("YV12_Copy_4K_Threads", "memcpy", Copy4K<1>);
VFRAME_BENCH("YV12_Copy_4K_Threads", "memcpy_mt", Copy4K<2>);
VFRAME_BENCH("YV12_Copy_4K_Threads", "memcpy_8t", Copy4K<8>);
VFRAME_BENCH("Pool_ShortBatches_Spin", "vframe_mt", (ShortBatches<2, true>));
VFRAME_BENCH("Pool_ShortBatches_NoSpin", "vframe_mt", (ShortBatches<2, false>));
VFRAME_BENCH("Pool_ShortBatches_Spin", "vframe_8t", (ShortBatches<8, true>));
VFRAME_BENCH("Pool_ShortBatches_NoSpin", "vframe_8t", (ShortBatches<8, false>));
static benchmark::internal::Benchmark* const pause2 =
    manual("Pool_EmptyBatchAfterPause/vframe_mt", EmptyBatchAfterPause<2>);
static benchmark::internal::Benchmark* const pause8 =
    manual("Pool_EmptyBatchAfterPause/vframe_8t", EmptyBatchAfterPause<8>);
