// Frames shared by the benchmarks: a 1920x1080 YV12 frame and its 1280x720
// neighbour, filled with a fixed pseudo-random picture.
#ifndef VFRAME_BENCH_COMMON_H
#define VFRAME_BENCH_COMMON_H

#include <cstdint>
#include <random>
#include <vector>

namespace vframe_bench {

struct Yv12Frame {
    int w, h;
    std::vector<unsigned char> y, u, v;
    Yv12Frame(int w_, int h_, std::uint32_t seed = 1)
        : w(w_), h(h_), y(size_t(w_) * h_), u(size_t((w_ + 1) / 2) * ((h_ + 1) / 2)),
          v(u.size()) {
        std::mt19937 rng(seed);
        for (auto* p : {&y, &u, &v})
            for (auto& b : *p) b = static_cast<unsigned char>(rng() >> 24);
    }
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    std::int64_t bytes() const { return std::int64_t(y.size() + u.size() + v.size()); }
};

}  // namespace vframe_bench

#endif  // VFRAME_BENCH_COMMON_H
