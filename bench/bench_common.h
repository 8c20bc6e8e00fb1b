// Frames shared by the benchmarks: a 1920x1080 YV12 frame and its 1280x720
// neighbour, filled with a fixed pseudo-random picture.
#ifndef VFRAME_BENCH_COMMON_H
#define VFRAME_BENCH_COMMON_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cpu_path_scope.h"
#include "vframe_common.h"

namespace vframe_bench {

// An 8-bit plane descriptor of w x h, rows w apart, its region the whole plane.
inline IMG_PARAM whole(int w, int h) {
    IMG_PARAM p{};
    p.width = w;
    p.height = h;
    p.pitch = w;
    p.bit_count = 8;
    p.roi_width = w;
    p.roi_height = h;
    return p;
}

struct Yv12Frame {
    int w, h;
    std::vector<unsigned char> y, u, v;
    Yv12Frame(int w_, int h_, std::uint32_t seed = 1)
        : w(w_), h(h_), y(size_t(w_) * h_), u(size_t((w_ + 1) / 2) * ((h_ + 1) / 2)), v(u.size()) {
        std::mt19937 rng(seed);
        for (auto* p : {&y, &u, &v})
            for (auto& b : *p) b = static_cast<unsigned char>(rng() >> 24);
    }
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    std::int64_t bytes() const { return std::int64_t(y.size() + u.size() + v.size()); }
};

// The library's processor path of one row: kBestPath leaves the detected one,
// a CpuPath value caps it for the row's life. A row whose path this
// processor does not run is skipped.
constexpr int kBestPath = -1;
class RowPath {
public:
    RowPath(benchmark::State& state, int path) {
        if (path < 0) return;
        if (path > static_cast<int>(vframe_internal::detected_cpu_path())) {
            state.SkipWithError("the processor does not run this path");
            return;
        }
        scope_.emplace(static_cast<vframe_test::CpuPath>(path));
    }
    bool skipped(const benchmark::State& state) const { return state.error_occurred(); }

private:
    std::optional<vframe_test::ScopedCpuPath> scope_;
};

constexpr int kByte = static_cast<int>(vframe_test::CpuPath::kByte);
constexpr int kSse2 = static_cast<int>(vframe_test::CpuPath::kSse2);
constexpr int kSsse3 = static_cast<int>(vframe_test::CpuPath::kSsse3);
constexpr int kAvx2 = static_cast<int>(vframe_test::CpuPath::kAvx2);

// Registers one benchmark named "<task>/<impl>". The speed table groups rows by
// task and compares the vframe rows with the peers (libyuv, opencv, swscale)
// and with "memcpy". impl is one of: vframe, vframe_mt (two threads), libyuv,
// opencv, swscale, memcpy (a suffix after a '-' may qualify it, e.g.
// "vframe-sse2").
inline benchmark::internal::Benchmark* register_bench(const char* task, const char* impl,
                                                      void (*fn)(benchmark::State&)) {
    std::string name = std::string(task) + "/" + impl;
    return benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

// The same for a row whose body is a functor (a lambda holding the row's
// parameters), for rows registered from a table.
template <class Fn>
benchmark::internal::Benchmark* register_row(const std::string& task, const std::string& impl,
                                             Fn&& fn) {
    const std::string name = task + "/" + impl;
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn))
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

}  // namespace vframe_bench

#define VFRAME_BENCH_CAT2(a, b) a##b
#define VFRAME_BENCH_CAT(a, b) VFRAME_BENCH_CAT2(a, b)
// VFRAME_BENCH("YV12_Rotate90_1080", "vframe", fn);
#define VFRAME_BENCH(task, impl, fn)                                                   \
    static benchmark::internal::Benchmark* VFRAME_BENCH_CAT(vframe_bench_, __LINE__) = \
        ::vframe_bench::register_bench(task, impl, fn)

#endif  // VFRAME_BENCH_COMMON_H
