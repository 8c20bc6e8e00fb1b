// 4K frames on 1, 2 and 8 threads: the parallel resize and rotation, the frame
// copy split the same way (the ceiling of any banded transform; also out of
// cache), OpenCV's resize with its own threading, and the cost of waking the
// pool's workers; the plane calls' thread rows and the sweep of band counts
// (below). Rows named "_mt" need two free processors, "_4t" four, "_8t" and
// "opencv_all" eight, "_16t" and "opencv_16t" every processor
// (bench/run_bench.sh pins each group in its own pass).
#include <benchmark/benchmark.h>

#include <sched.h>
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
#include "ImageApi/image_bands.h"
#include "frame_calls.h"
#include "frame_ring.h"
#include "vframe_image.h"

#include <cstdlib>
#include <string>

#ifdef VFRAME_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using vframe_bench::image_of;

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

// The same copy between frames out of cache (a ring larger than the
// last-level cache), the bands on the plane calls' batches: the floor of a
// banded transform of frames just written by a decoder.
template <int Threads>
void Copy4KCold(benchmark::State& state) {
    const vframe_bench::Yv12Frame one(3840, 2160);
    const int n = vframe_bench::ring_length(2 * one.bytes(), Threads > 1);
    vframe_bench::Ring<vframe_bench::Yv12Frame> src(n, one), dst(n, 3840, 2160, 2);
    std::vector<CopyBand> bands(Threads);
    std::vector<void*> args;
    for (CopyBand& b : bands) args.push_back(&b);
    for (auto _ : state) {
        vframe_bench::Yv12Frame& s = src.next();
        vframe_bench::Yv12Frame& d = dst.next();
        for (int k = 0; k < Threads; ++k) bands[k] = CopyBand{&s, &d, k, Threads};
        vframe_internal::run_jobs_at_once(copy_band, args.data(), Threads);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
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

// ---- what a band must hold ---------------------------------------------------
// The plane calls on S x S frames (S = 16 .. 1024) cut into a given number of
// bands (1: the call on the calling thread; 0: the bands the call chooses,
// VFRAME_THREADS(8)), back to back or each after 1 ms (parked workers). The
// sizes where b bands first beat one give the work a band must hold to repay
// its hand-off. Registered only with BENCH_BAND_SWEEP=1 in the environment:
// several hundred rows, on eight processors (taskset -c 0-7).
enum class Kind { kLinear, kArea, kTurn, kMirror, kFlip, kConvert };

// A packed frame in one buffer, for the layout conversion's NV12 side.
struct PackedFrame {
    std::vector<unsigned char> bytes;
    vframe_image im{};
    PackedFrame(int w, int h, int format)
        : bytes(size_t(w) * h + size_t(2) * ((w + 1) / 2) * ((h + 1) / 2)) {
        vframe_image_wrap(&im, format, w, h, bytes.data(), w);
    }
};

template <Kind K>
void BandSweep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int bands = static_cast<int>(state.range(1));
    const bool parked = state.range(2) != 0;
    const bool turn = K == Kind::kTurn;
    const bool scale = K == Kind::kLinear || K == Kind::kArea;
    const int dw = scale ? side / 2 : side, dh = scale ? side / 2 : side;
    vframe_bench::Yv12Frame src(side, side), dst(turn ? dh : dw, turn ? dw : dh, 2);
    const vframe_image s = image_of(src);
    vframe_image d = image_of(dst);
    PackedFrame nv12(side, side, VFRAME_NV12);
    const unsigned flags = bands == 0 ? VFRAME_THREADS(8) : bands > 1 ? VFRAME_THREADS(bands) : 0u;
    vframe_internal::set_image_band_work_for_testing(bands == 0 ? -1 : 0);
    const auto once = [&]() -> int {
        switch (K) {
            case Kind::kLinear: return vframe_scale(&s, nullptr, &d, VFRAME_FILTER_BILINEAR, flags);
            case Kind::kArea: return vframe_scale(&s, nullptr, &d, VFRAME_FILTER_AREA, flags);
            case Kind::kTurn: return vframe_rotate(&s, &d, 90, flags);
            case Kind::kMirror: return vframe_mirror(&s, &d, flags);
            case Kind::kFlip: return vframe_flip(&s, &d, flags);
            case Kind::kConvert: return vframe_convert(&s, &nv12.im, flags);
        }
        return VFRAME_EINVAL;
    };
    if (once() != VFRAME_OK) {
        state.SkipWithError("refused");
        return;
    }
    for (auto _ : state) {
        if (parked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(once());
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    vframe_internal::set_image_band_work_for_testing(-1);
}

template <Kind K>
void register_sweep(const char* name) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(
            (std::string("Image_BandSweep_") + name + "/vframe_8t").c_str(), BandSweep<K>)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime();
    for (int side : {16, 32, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048, 3072})
        for (int bands : {1, 2, 4, 8, 0})
            for (int parked : {0, 1}) b->Args({side, bands, parked});
    b->Iterations(300);  // a parked row sleeps 1 ms before each call
}

const bool kSweepRows = [] {
    const char* on = std::getenv("BENCH_BAND_SWEEP");
    if (!on || std::atoi(on) == 0) return false;
    register_sweep<Kind::kLinear>("Linear");
    register_sweep<Kind::kArea>("Area");
    register_sweep<Kind::kTurn>("Rotate90");
    register_sweep<Kind::kMirror>("Mirror");
    register_sweep<Kind::kFlip>("Flip");
    register_sweep<Kind::kConvert>("ConvertNV12");
    return true;
}();

// ---- the plane calls on every core ---------------------------------------------
// vframe_scale about pixel centres, 4K to 1080p and to 1600x900, bilinear and
// area, on 1, 2, 4, 8 and every processor the process may use (rows
// vframe_image, _mt, _4t, _8t, _16t), warm (the same two frames) and cold (a
// ring of frames larger than the last-level cache, tasks "..._cold"), beside
// cv::resize on each plane with OpenCV's own threads (opencv_all on the eight
// processors of the _8t pass, opencv_16t on all of them).
int all_processors() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

void scale_threads(benchmark::State& state, int sw, int sh, int dw, int dh, int filter, bool cold,
                   int threads) {
    using vframe_bench::Yv12Frame;
    if (threads < 0) threads = all_processors();
    const Yv12Frame one(sw, sh);
    const int n =
        cold ? vframe_bench::ring_length(one.bytes() + Yv12Frame(dw, dh).bytes(), threads > 1) : 1;
    vframe_bench::Ring<Yv12Frame> src(n, one), dst(n, dw, dh, 2);
    const unsigned flags = threads > 1 ? VFRAME_THREADS(threads) : 0u;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const vframe_image s = image_of(src[i]);
        vframe_image d = image_of(dst[i]);
        if (vframe_scale(&s, nullptr, &d, filter, flags) != VFRAME_OK) {
            state.SkipWithError("refused");
            return;
        }
    }
    for (auto _ : state) {
        const vframe_image s = image_of(src.next());
        vframe_image d = image_of(dst.next());
        benchmark::DoNotOptimize(vframe_scale(&s, nullptr, &d, filter, flags));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
}

#ifdef VFRAME_HAVE_OPENCV
void opencv_threads(benchmark::State& state, int sw, int sh, int dw, int dh, int filter,
                    bool cold) {
    using vframe_bench::Yv12Frame;
    const Yv12Frame one(sw, sh);
    const int n =
        cold ? vframe_bench::ring_length(one.bytes() + Yv12Frame(dw, dh).bytes(), true) : 1;
    vframe_bench::Ring<Yv12Frame> src(n, one), dst(n, dw, dh, 2);
    const int interp = filter == VFRAME_FILTER_AREA ? cv::INTER_AREA : cv::INTER_LINEAR;
    cv::setNumThreads(-1);
    const auto once = [&](Yv12Frame& s, Yv12Frame& d) {
        cv::resize(cv::Mat(sh, sw, CV_8UC1, s.y.data()), cv::Mat(dh, dw, CV_8UC1, d.y.data()),
                   cv::Size(dw, dh), 0, 0, interp);
        cv::resize(cv::Mat(s.ch(), s.cw(), CV_8UC1, s.u.data()),
                   cv::Mat(d.ch(), d.cw(), CV_8UC1, d.u.data()), cv::Size(d.cw(), d.ch()), 0, 0,
                   interp);
        cv::resize(cv::Mat(s.ch(), s.cw(), CV_8UC1, s.v.data()),
                   cv::Mat(d.ch(), d.cw(), CV_8UC1, d.v.data()), cv::Size(d.cw(), d.ch()), 0, 0,
                   interp);
    };
    for (std::size_t i = 0; i < src.size(); ++i) once(src[i], dst[i]);
    for (auto _ : state) {
        once(src.next(), dst.next());
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(1);
    state.SetBytesProcessed(state.iterations() * one.bytes());
}
#endif

const bool kScaleThreadRows = [] {
    struct Geometry {
        const char* name;
        int sw, sh, dw, dh, filter;
    };
    const Geometry geometries[] = {
        {"Image_Threads_2160to1080_Linear", 3840, 2160, 1920, 1080, VFRAME_FILTER_BILINEAR},
        {"Image_Threads_2160to900_Linear", 3840, 2160, 1600, 900, VFRAME_FILTER_BILINEAR},
        {"Image_Threads_2160to1080_Area", 3840, 2160, 1920, 1080, VFRAME_FILTER_AREA},
        {"Image_Threads_2160to900_Area", 3840, 2160, 1600, 900, VFRAME_FILTER_AREA},
    };
    const struct {
        const char* impl;
        int threads;
    } counts[] = {{"vframe_image", 1},
                  {"vframe_image_mt", 2},
                  {"vframe_image_4t", 4},
                  {"vframe_image_8t", 8},
                  {"vframe_image_16t", -1}};
    for (const Geometry& g : geometries)
        for (bool cold : {false, true}) {
            const std::string task = std::string(g.name) + (cold ? "_cold" : "");
            for (const auto& c : counts)
                benchmark::RegisterBenchmark((task + "/" + c.impl).c_str(), scale_threads, g.sw,
                                             g.sh, g.dw, g.dh, g.filter, cold, c.threads)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
#ifdef VFRAME_HAVE_OPENCV
            for (const char* impl : {"opencv_all", "opencv_16t"})
                benchmark::RegisterBenchmark((task + "/" + impl).c_str(), opencv_threads, g.sw,
                                             g.sh, g.dw, g.dh, g.filter, cold)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
#endif
        }
    return true;
}();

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
VFRAME_BENCH("YV12_Copy_4K_Threads_cold", "memcpy", Copy4KCold<1>);
VFRAME_BENCH("YV12_Copy_4K_Threads_cold", "memcpy_4t", Copy4KCold<4>);
VFRAME_BENCH("YV12_Copy_4K_Threads_cold", "memcpy_8t", Copy4KCold<8>);
VFRAME_BENCH("Pool_ShortBatches_Spin", "vframe_mt", (ShortBatches<2, true>));
VFRAME_BENCH("Pool_ShortBatches_NoSpin", "vframe_mt", (ShortBatches<2, false>));
VFRAME_BENCH("Pool_ShortBatches_Spin", "vframe_8t", (ShortBatches<8, true>));
VFRAME_BENCH("Pool_ShortBatches_NoSpin", "vframe_8t", (ShortBatches<8, false>));
static benchmark::internal::Benchmark* const pause2 =
    manual("Pool_EmptyBatchAfterPause/vframe_mt", EmptyBatchAfterPause<2>);
static benchmark::internal::Benchmark* const pause8 =
    manual("Pool_EmptyBatchAfterPause/vframe_8t", EmptyBatchAfterPause<8>);
