// The interleaved chroma plane of a 1920x1080 NV12 frame (960 x 540 U,V
// pairs) on one thread, through the plane loops of each path: split into two
// planes and merged back, the byte swap (NV12 to NV21), the mirror into
// another plane and in place, and the three turns; memcpy of the same bytes
// beside them. Then whole 1080p frames through the plane calls, NV12 beside
// I420 on the same geometry: the area resize to 720p and the bilinear one from
// 720p, the quarter turn, the
// mirror in place and the conversions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ImageApi/pair_planes.h"
#include "bench_common.h"
#include "cpu_path.h"
#include "vframe_image.h"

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

// A whole frame of one format in one buffer, as vframe_image_wrap lays it out.
struct WrappedFrame {
    std::vector<std::uint8_t> bytes;
    vframe_image image{};
    WrappedFrame(int format, int w, int h, std::uint32_t seed)
        : bytes(filled(std::size_t(w) * h + 2 * std::size_t((w + 1) / 2) * ((h + 1) / 2), seed)) {
        vframe_image_wrap(&image, format, w, h, bytes.data(), w);
    }
};

enum class Call { kArea720, kBilinear1080, kTurn90, kMirrorInPlace, kConvert };

template <Call kCall, int kFrom, int kTo>
void Frame1080(benchmark::State& state) {
    const bool turn = kCall == Call::kTurn90, shrink = kCall == Call::kArea720;
    const bool grow = kCall == Call::kBilinear1080;  // from 1280x720
    WrappedFrame src(kFrom, grow ? 1280 : 1920, grow ? 720 : 1080, 1);
    WrappedFrame dst(kTo, shrink ? 1280 : turn ? 1080 : 1920, shrink ? 720 : turn ? 1920 : 1080, 2);
    for (auto _ : state) {
        int rc = VFRAME_OK;
        switch (kCall) {
            case Call::kArea720:
                rc = vframe_scale(&src.image, nullptr, &dst.image, VFRAME_FILTER_AREA, 0);
                break;
            case Call::kBilinear1080:
                rc = vframe_scale(&src.image, nullptr, &dst.image, VFRAME_FILTER_BILINEAR, 0);
                break;
            case Call::kTurn90: rc = vframe_rotate(&src.image, &dst.image, 90, 0); break;
            case Call::kMirrorInPlace: rc = vframe_mirror(&src.image, &src.image, 0); break;
            case Call::kConvert: rc = vframe_convert(&src.image, &dst.image, 0); break;
        }
        if (rc != VFRAME_OK) state.SkipWithError(vframe_strerror(rc));
        benchmark::DoNotOptimize(dst.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.bytes.size()));
}

void CopyFrame1080(benchmark::State& state) {
    WrappedFrame src(VFRAME_I420, 1920, 1080, 1), dst(VFRAME_I420, 1920, 1080, 2);
    for (auto _ : state) {
        std::memcpy(dst.bytes.data(), src.bytes.data(), src.bytes.size());
        benchmark::DoNotOptimize(dst.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(src.bytes.size()));
}

VFRAME_BENCH("Image_Resize_1080to720_Area", "vframe-i420",
             (Frame1080<Call::kArea720, VFRAME_I420, VFRAME_I420>));
VFRAME_BENCH("Image_Resize_1080to720_Area", "vframe-nv12",
             (Frame1080<Call::kArea720, VFRAME_NV12, VFRAME_NV12>));
VFRAME_BENCH("Image_Resize_720to1080_Bilinear", "vframe-i420",
             (Frame1080<Call::kBilinear1080, VFRAME_I420, VFRAME_I420>));
VFRAME_BENCH("Image_Resize_720to1080_Bilinear", "vframe-nv12",
             (Frame1080<Call::kBilinear1080, VFRAME_NV12, VFRAME_NV12>));
VFRAME_BENCH("Image_Rotate90_1080", "vframe-i420",
             (Frame1080<Call::kTurn90, VFRAME_I420, VFRAME_I420>));
VFRAME_BENCH("Image_Rotate90_1080", "vframe-nv12",
             (Frame1080<Call::kTurn90, VFRAME_NV12, VFRAME_NV12>));
VFRAME_BENCH("Image_Mirror_1080_InPlace", "vframe-i420",
             (Frame1080<Call::kMirrorInPlace, VFRAME_I420, VFRAME_I420>));
VFRAME_BENCH("Image_Mirror_1080_InPlace", "vframe-nv12",
             (Frame1080<Call::kMirrorInPlace, VFRAME_NV12, VFRAME_NV12>));
VFRAME_BENCH("Image_Convert_1080", "memcpy", CopyFrame1080);
VFRAME_BENCH("Image_Convert_1080", "vframe-i420-to-nv12",
             (Frame1080<Call::kConvert, VFRAME_I420, VFRAME_NV12>));
VFRAME_BENCH("Image_Convert_1080", "vframe-nv12-to-i420",
             (Frame1080<Call::kConvert, VFRAME_NV12, VFRAME_I420>));
VFRAME_BENCH("Image_Convert_1080", "vframe-nv12-to-nv21",
             (Frame1080<Call::kConvert, VFRAME_NV12, VFRAME_NV21>));

}  // namespace
