// The interleaved chroma plane of a 1920x1080 NV12 frame (960 x 540 U,V
// pairs) on one thread, through the plane loops of each path: split into two
// planes and merged back, the byte swap (NV12 to NV21), the mirror into
// another plane and in place, and the three turns; memcpy of the same bytes
// beside them. Then whole 1080p frames through the plane calls, NV12 beside
// I420 on the same geometry: the area resize to 720p and the bilinear one from
// 720p, the quarter turn, the mirror in place and the conversions. Each row
// has a cold twin ("_cold": planes and frames from rings larger than the
// last-level cache, frame_calls.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "ImageApi/pair_planes.h"
#include "bench_common.h"
#include "frame_calls.h"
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

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPairBytes = 2 * std::size_t(kPairs) * kRows;

// One operation on the pair plane of src into dst (the mirror in place on dst).
struct PairCall {
    Op op;
    vframe_internal::PairRows k;
    bool operator()(Bytes& src, Bytes& dst) const {
        std::uint8_t* a = dst.data();
        std::uint8_t* b = dst.data() + kPairBytes / 2;
        const int w = 2 * kPairs;  // stride of the pair planes
        switch (op) {
            case Op::kSplit:
                vframe_internal::split_pair_rows(k, src.data(), w, a, kPairs, b, kPairs, kPairs, 0,
                                                 kRows);
                break;
            case Op::kMerge:
                vframe_internal::merge_pair_rows(k, src.data(), kPairs, src.data() + kPairBytes / 2,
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
        return true;
    }
};

struct CopyPairs {
    bool operator()(Bytes& src, Bytes& dst) const {
        std::memcpy(dst.data(), src.data(), kPairBytes);
        benchmark::DoNotOptimize(dst.data());
        return true;
    }
};

// A row on two pair planes on the processor path given (kBestPath for the
// copy); the mirror in place reads and writes one of them.
void add_pair_row(const char* task, const char* impl, bool cold, int path, Op op, bool copy) {
    vframe_bench::add_ring_row(task, impl, cold, [=](benchmark::State& state, bool c) {
        vframe_bench::RowPath row_path(state, path);
        if (row_path.skipped(state)) return;
        const std::int64_t bytes = std::int64_t(kPairBytes);
        const vframe_bench::PerCall per{op == Op::kMirrorInPlace ? bytes : 2 * bytes, bytes, 0};
        if (copy) {
            CopyPairs call;
            vframe_bench::time_ring(state, c, filled(kPairBytes, 1), filled(kPairBytes, 2), per,
                                    call);
            return;
        }
        PairCall call{op, vframe_internal::pair_rows(vframe_internal::cpu_path())};
        vframe_bench::time_ring(state, c, filled(kPairBytes, 1), filled(kPairBytes, 2), per, call);
    });
}

// One row per path of each operation.
void add_pair_rows(bool cold) {
    struct Task {
        const char* name;
        Op op;
    };
    const Task tasks[] = {
        {"NV12_Chroma_Split_1080", Op::kSplit},
        {"NV12_Chroma_Merge_1080", Op::kMerge},
        {"NV12_Chroma_Swap_1080", Op::kSwap},
        {"NV12_Chroma_Mirror_1080", Op::kMirror},
        {"NV12_Chroma_Mirror_1080_InPlace", Op::kMirrorInPlace},
        {"NV12_Chroma_Rotate90_1080", Op::kTurn90},
        {"NV12_Chroma_Rotate180_1080", Op::kTurn180},
        {"NV12_Chroma_Rotate270_1080", Op::kTurn270},
    };
    const char* impls[] = {"vframe-c", "vframe-sse2", "vframe-ssse3", "vframe-avx2"};
    const int paths[] = {kByte, kSse2, kSsse3, kAvx2};
    add_pair_row("NV12_Chroma_Copy_1080", "memcpy", cold, vframe_bench::kBestPath, Op::kSplit,
                 true);
    for (const Task& t : tasks)
        for (int p = 0; p < 4; ++p) add_pair_row(t.name, impls[p], cold, paths[p], t.op, false);
}

// A whole frame of one format in one buffer, as vframe_image_wrap lays it out
// (a copy wraps its own bytes).
struct WrappedFrame {
    int format, w, h;
    std::vector<std::uint8_t> bytes;
    vframe_image image{};
    WrappedFrame(int format_, int w_, int h_, std::uint32_t seed)
        : format(format_),
          w(w_),
          h(h_),
          bytes(
              filled(std::size_t(w_) * h_ + 2 * std::size_t((w_ + 1) / 2) * ((h_ + 1) / 2), seed)) {
        wrap();
    }
    WrappedFrame(const WrappedFrame& o) : format(o.format), w(o.w), h(o.h), bytes(o.bytes) {
        wrap();
    }
    WrappedFrame(WrappedFrame&& o) noexcept
        : format(o.format), w(o.w), h(o.h), bytes(std::move(o.bytes)), image(o.image) {}
    WrappedFrame& operator=(const WrappedFrame&) = delete;
    WrappedFrame& operator=(WrappedFrame&&) = delete;
    void wrap() { vframe_image_wrap(&image, format, w, h, bytes.data(), w); }
};

enum class Call { kArea720, kBilinear1080, kTurn90, kMirrorInPlace, kConvert, kCopy };

// One plane call of a whole frame (the mirror in place on the source), or the
// copy of its bytes.
struct FrameCall {
    Call call;
    bool operator()(WrappedFrame& src, WrappedFrame& dst) {
        int rc = VFRAME_OK;
        switch (call) {
            case Call::kArea720:
                rc = vframe_scale(&src.image, nullptr, &dst.image, VFRAME_FILTER_AREA, 0);
                break;
            case Call::kBilinear1080:
                rc = vframe_scale(&src.image, nullptr, &dst.image, VFRAME_FILTER_BILINEAR, 0);
                break;
            case Call::kTurn90: rc = vframe_rotate(&src.image, &dst.image, 90, 0); break;
            case Call::kMirrorInPlace: rc = vframe_mirror(&src.image, &src.image, 0); break;
            case Call::kConvert: rc = vframe_convert(&src.image, &dst.image, 0); break;
            case Call::kCopy:
                std::memcpy(dst.bytes.data(), src.bytes.data(), src.bytes.size());
                break;
        }
        benchmark::DoNotOptimize(dst.bytes.data());
        return rc == VFRAME_OK;
    }
};

// A row of 1080p frames (the bilinear resize from 1280x720) from format
// `from` into format `to`; counts the source's bytes.
void add_frame_row(const char* task, const char* impl, bool cold, Call kind, int from, int to) {
    vframe_bench::add_ring_row(task, impl, cold, [=](benchmark::State& state, bool c) {
        const bool turn = kind == Call::kTurn90, shrink = kind == Call::kArea720;
        const bool grow = kind == Call::kBilinear1080;  // from 1280x720
        WrappedFrame src(from, grow ? 1280 : 1920, grow ? 720 : 1080, 1);
        WrappedFrame dst(to,
                         shrink ? 1280
                         : turn ? 1080
                                : 1920,
                         shrink ? 720
                         : turn ? 1920
                                : 1080,
                         2);
        const std::int64_t s = std::int64_t(src.bytes.size()), d = std::int64_t(dst.bytes.size());
        const vframe_bench::PerCall per{kind == Call::kMirrorInPlace ? s : s + d, s, 0};
        FrameCall call{kind};
        vframe_bench::time_ring(state, c, std::move(src), std::move(dst), per, call);
    });
}

void add_frame_rows(bool cold) {
    add_frame_row("Image_Resize_1080to720_Area", "vframe-i420", cold, Call::kArea720, VFRAME_I420,
                  VFRAME_I420);
    add_frame_row("Image_Resize_1080to720_Area", "vframe-nv12", cold, Call::kArea720, VFRAME_NV12,
                  VFRAME_NV12);
    add_frame_row("Image_Resize_720to1080_Bilinear", "vframe-i420", cold, Call::kBilinear1080,
                  VFRAME_I420, VFRAME_I420);
    add_frame_row("Image_Resize_720to1080_Bilinear", "vframe-nv12", cold, Call::kBilinear1080,
                  VFRAME_NV12, VFRAME_NV12);
    add_frame_row("Image_Rotate90_1080", "vframe-i420", cold, Call::kTurn90, VFRAME_I420,
                  VFRAME_I420);
    add_frame_row("Image_Rotate90_1080", "vframe-nv12", cold, Call::kTurn90, VFRAME_NV12,
                  VFRAME_NV12);
    add_frame_row("Image_Mirror_1080_InPlace", "vframe-i420", cold, Call::kMirrorInPlace,
                  VFRAME_I420, VFRAME_I420);
    add_frame_row("Image_Mirror_1080_InPlace", "vframe-nv12", cold, Call::kMirrorInPlace,
                  VFRAME_NV12, VFRAME_NV12);
    add_frame_row("Image_Convert_1080", "memcpy", cold, Call::kCopy, VFRAME_I420, VFRAME_I420);
    add_frame_row("Image_Convert_1080", "vframe-i420-to-nv12", cold, Call::kConvert, VFRAME_I420,
                  VFRAME_NV12);
    add_frame_row("Image_Convert_1080", "vframe-nv12-to-i420", cold, Call::kConvert, VFRAME_NV12,
                  VFRAME_I420);
    add_frame_row("Image_Convert_1080", "vframe-nv12-to-nv21", cold, Call::kConvert, VFRAME_NV12,
                  VFRAME_NV21);
}

const bool registered = [] {
    add_pair_rows(false);
    add_frame_rows(false);
    add_pair_rows(true);
    add_frame_rows(true);
    return true;
}();

}  // namespace
