// The interleaved chroma plane of a 1920x1080 NV12 frame (960 x 540 U,V
// pairs) on one thread, through the plane loops of each path: split into two
// planes and merged back, the byte swap (NV12 to NV21), the mirror into
// another plane and in place, and the three turns; memcpy of the same bytes
// beside them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ImageApi/pair_planes.h"
#include "bench_common.h"
#include "cpu_path.h"

namespace {

using vframe_bench::kAvx2;
using vframe_bench::kByte;
using vframe_bench::kSse2;
using vframe_bench::kSsse3;

constexpr int kPairs = 960, kRows = 540;

enum class Op { kSplit, kMerge, kSwap, kMirror, kMirrorInPlace, kTurn90, kTurn180, kTurn270 };

std::vector<std::uint8_t> filled(std::size_t n, std::uint32_t seed) {
    vframe_bench::Yv12Frame noise(static_cast<int>(n), 1, seed);
    return noise.y;
}

template <Op kOp, int kPath>
void Pairs1080(benchmark::State& state) {
    vframe_bench::RowPath path(state, kPath);
    if (path.skipped(state)) return;
    const vframe_internal::PairRows k = vframe_internal::pair_rows(vframe_internal::cpu_path());
    const std::size_t bytes = 2 * std::size_t(kPairs) * kRows;
    std::vector<std::uint8_t> src = filled(bytes, 1), dst = filled(bytes, 2);
    std::uint8_t* a = dst.data();
    std::uint8_t* b = dst.data() + bytes / 2;
    const int w = 2 * kPairs;  // stride of the pair planes
    for (auto _ : state) {
        switch (kOp) {
            case Op::kSplit:
                vframe_internal::split_pair_rows(k, src.data(), w, a, kPairs, b, kPairs, kPairs, 0,
                                                 kRows);
                break;
            case Op::kMerge:
                vframe_internal::merge_pair_rows(k, src.data(), kPairs, src.data() + bytes / 2,
                                                 kPairs, dst.data(), w, kPairs, 0, kRows);
                break;
            case Op::kSwap:
                vframe_internal::swap_pair_rows(k, src.data(), w, dst.data(), w, kPairs, 0, kRows);
                break;
            case Op::kMirror:
                vframe_internal::mirror_pair_rows(k, src.data(), w, dst.data(), w, kPairs, 0,
                                                  kRows);
                break;
            case Op::kMirrorInPlace:
                vframe_internal::mirror_pair_rows_in_place(k, dst.data(), w, kPairs, 0, kRows);
                break;
            case Op::kTurn90:  // the destination is 540 pairs x 960 rows
                vframe_internal::turn90_pair_rows(k, src.data(), w, dst.data(), 2 * kRows, kRows,
                                                  kPairs, 0, kPairs);
                break;
            case Op::kTurn180:
                vframe_internal::turn180_pair_rows(k, src.data(), w, dst.data(), w, kPairs, kRows,
                                                   0, kRows);
                break;
            case Op::kTurn270:
                vframe_internal::turn270_pair_rows(k, src.data(), w, dst.data(), 2 * kRows, kRows,
                                                   kPairs, 0, kPairs);
                break;
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

void CopyPairs1080(benchmark::State& state) {
    const std::size_t bytes = 2 * std::size_t(kPairs) * kRows;
    std::vector<std::uint8_t> src = filled(bytes, 1), dst = filled(bytes, 2);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

using Fn = void (*)(benchmark::State&);
template <Op kOp>
struct PathRows {
    static constexpr Fn fns[] = {Pairs1080<kOp, kByte>, Pairs1080<kOp, kSse2>,
                                 Pairs1080<kOp, kSsse3>, Pairs1080<kOp, kAvx2>};
};

// One row per path of each operation.
const bool registered = [] {
    struct Task {
        const char* name;
        const Fn* fns;
    };
    const Task tasks[] = {
        {"NV12_Chroma_Split_1080", PathRows<Op::kSplit>::fns},
        {"NV12_Chroma_Merge_1080", PathRows<Op::kMerge>::fns},
        {"NV12_Chroma_Swap_1080", PathRows<Op::kSwap>::fns},
        {"NV12_Chroma_Mirror_1080", PathRows<Op::kMirror>::fns},
        {"NV12_Chroma_Mirror_1080_InPlace", PathRows<Op::kMirrorInPlace>::fns},
        {"NV12_Chroma_Rotate90_1080", PathRows<Op::kTurn90>::fns},
        {"NV12_Chroma_Rotate180_1080", PathRows<Op::kTurn180>::fns},
        {"NV12_Chroma_Rotate270_1080", PathRows<Op::kTurn270>::fns},
    };
    const char* impls[] = {"vframe-c", "vframe-sse2", "vframe-ssse3", "vframe-avx2"};
    vframe_bench::register_bench("NV12_Chroma_Copy_1080", "memcpy", CopyPairs1080);
    for (const Task& t : tasks)
        for (int p = 0; p < 4; ++p) vframe_bench::register_bench(t.name, impls[p], t.fns[p]);
    return true;
}();

}  // namespace
