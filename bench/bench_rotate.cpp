// Right-angle rotation of a 1920x1080 and a 3840x2160 YV12 frame on one
// thread: vframe's paths (the entry point "vframe", the plane call
// vframe_rotate "vframe_image") beside libyuv's I420Rotate and OpenCV's
// cv::rotate on each plane. Angles are vframe's (counter-clockwise); the peers
// are asked for the same turn. Rows "..._cold" take each call's frames from a
// ring larger than the last-level cache (frame_ring.h).
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "DataProcess_Rotate.h"
#include "bench_common.h"
#include "frame_calls.h"
#include "frame_ring.h"
#include "vframe_image.h"

#ifdef VFRAME_HAVE_LIBYUV
#include <libyuv/rotate.h>
#endif
#ifdef VFRAME_HAVE_OPENCV
#include <opencv2/core.hpp>
#endif

namespace {

using vframe_bench::image_of;

using vframe_bench::Yv12Frame;

using vframe_bench::kAvx2;
using vframe_bench::kBestPath;
using vframe_bench::kByte;
using vframe_bench::kSse2;
using vframe_bench::kSsse3;

// Source W x H; the destination is H x W for a quarter turn.
template <int Angle, int P, int W = 1920, int H = 1080>
void VframeRotate(benchmark::State& state) {
    const bool quarter = Angle != 180;
    Yv12Frame src(W, H), dst(quarter ? H : W, quarter ? W : H, 2);
    vframe_bench::RowPath path(state, P);
    if (path.skipped(state)) return;
    for (auto _ : state) {
        Rotate_dispatch_SThread(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), dst.w, src.w, dst.w, dst.h, Angle);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

#ifdef VFRAME_HAVE_LIBYUV
// libyuv counts its angles clockwise.
template <libyuv::RotationMode Mode, int W = 1920, int H = 1080>
void LibyuvRotate(benchmark::State& state) {
    const bool quarter = Mode != libyuv::kRotate180;
    Yv12Frame src(W, H), dst(quarter ? H : W, quarter ? W : H, 2);
    for (auto _ : state) {
        libyuv::I420Rotate(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                           dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(),
                           src.w, src.h, Mode);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

// A packed YV12 frame in one buffer that starts on a 2 MiB boundary and spans
// whole 2 MiB units, offered to the kernel for 2 MiB pages (MADV_HUGEPAGE) or
// kept on 4 KiB pages (MADV_NOHUGEPAGE), so that the two differ in nothing
// else. The picture is a Yv12Frame's.
class AlignedFrame {
public:
    struct PlaneAt {
        unsigned char* p;
        unsigned char* data() const { return p; }
    };
    int w, h;
    PlaneAt y{}, u{}, v{};

    AlignedFrame(const Yv12Frame& f, bool huge) : w(f.w), h(f.h), huge_(huge) {
        allocate();
        std::memcpy(y.p, f.y.data(), f.y.size());
        std::memcpy(u.p, f.u.data(), f.u.size());
        std::memcpy(v.p, f.v.data(), f.v.size());
    }
    AlignedFrame(const AlignedFrame& o) : w(o.w), h(o.h), huge_(o.huge_) {
        allocate();
        std::memcpy(base_, o.base_, static_cast<std::size_t>(bytes()));
    }
    AlignedFrame& operator=(const AlignedFrame&) = delete;
    ~AlignedFrame() { std::free(base_); }
    int cw() const { return (w + 1) / 2; }
    int ch() const { return (h + 1) / 2; }
    std::int64_t bytes() const { return std::int64_t(w) * h + 2 * std::int64_t(cw()) * ch(); }
    bool ok() const { return base_ != nullptr; }

private:
    static constexpr std::size_t kUnit = std::size_t(2) << 20;
    void allocate() {
        const std::size_t n = (static_cast<std::size_t>(bytes()) + kUnit - 1) / kUnit * kUnit;
        base_ = static_cast<unsigned char*>(std::aligned_alloc(kUnit, n));
        if (!base_) throw std::bad_alloc();
        madvise(base_, n, huge_ ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
        y.p = base_;
        u.p = y.p + std::size_t(w) * h;
        v.p = u.p + std::size_t(cw()) * ch();
    }
    bool huge_;
    unsigned char* base_ = nullptr;
};

// The process's anonymous memory on 2 MiB pages, in KiB (0 where unknown).
long huge_page_kib() {
    std::ifstream f("/proc/self/smaps_rollup");
    for (std::string key; f >> key;) {
        long v = 0;
        if (key == "AnonHugePages:" && (f >> v)) return v;
        f.ignore(1 << 20, '\n');
    }
    return 0;
}

enum class Impl { kEntry, kImage, kLibyuv };

// One turn of src into dst by Angle degrees counter-clockwise through impl;
// false where the call refused.
template <int Angle, Impl I, class Frame>
bool turn_frame(Frame& dst, Frame& src) {
    if (I == Impl::kEntry) {
        Rotate_dispatch_SThread(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), dst.w, src.w, dst.w, dst.h, Angle);
        return true;
    }
    if (I == Impl::kImage) {
        const vframe_image s = image_of(src);
        vframe_image d = image_of(dst);
        return vframe_rotate(&s, &d, Angle, 0) == VFRAME_OK;
    }
#ifdef VFRAME_HAVE_LIBYUV
    // libyuv counts its angles clockwise.
    const libyuv::RotationMode mode = Angle == 90    ? libyuv::kRotate270
                                      : Angle == 180 ? libyuv::kRotate180
                                                     : libyuv::kRotate90;
    return libyuv::I420Rotate(src.y.data(), src.w, src.u.data(), src.cw(), src.v.data(), src.cw(),
                              dst.y.data(), dst.w, dst.u.data(), dst.cw(), dst.v.data(), dst.cw(),
                              src.w, src.h, mode) == 0;
#else
    return false;
#endif
}

// The plane call on the same frame over and over (warm).
template <int Angle, int W, int H>
void ImageRotate(benchmark::State& state) {
    const bool quarter = Angle != 180;
    Yv12Frame src(W, H), dst(quarter ? H : W, quarter ? W : H, 2);
    if (!turn_frame<Angle, Impl::kImage>(dst, src)) return state.SkipWithError("refused");
    for (auto _ : state) {
        benchmark::DoNotOptimize(turn_frame<Angle, Impl::kImage>(dst, src));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.bytes());
}

// Each call turns the next source of a ring into the next destination, so
// both are out of cache.
template <int Angle, Impl I, int W, int H>
void RotateCold(benchmark::State& state) {
    const bool quarter = Angle != 180;
    const Yv12Frame one(W, H);
    const int n = vframe_bench::ring_length(2 * one.bytes());
    vframe_bench::Ring<Yv12Frame> src(n, one), dst(n, quarter ? H : W, quarter ? W : H, 2);
    if (!turn_frame<Angle, I>(dst[0], src[0])) return state.SkipWithError("refused");
    for (auto _ : state) {
        benchmark::DoNotOptimize(turn_frame<Angle, I>(dst.next(), src.next()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
    state.counters["ring"] = n;
}

// The cold turn on frames of one buffer each, on 2 MiB pages (kHuge) or on
// 4 KiB pages; "huge_kib" is how much of the rings the kernel gave 2 MiB
// pages (the process's AnonHugePages before and after they were built).
template <int Angle, Impl I, int W, int H, bool kHuge>
void RotateColdPages(benchmark::State& state) {
    const bool quarter = Angle != 180;
    const Yv12Frame one(W, H), other(quarter ? H : W, quarter ? W : H, 2);
    const int n = vframe_bench::ring_length(2 * one.bytes());
    const long before = huge_page_kib();
    vframe_bench::Ring<AlignedFrame> src(n, one, kHuge), dst(n, other, kHuge);
    const long huge = huge_page_kib() - before;
    if (!turn_frame<Angle, I>(dst[0], src[0])) return state.SkipWithError("refused");
    for (auto _ : state) {
        benchmark::DoNotOptimize(turn_frame<Angle, I>(dst.next(), src.next()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
    state.counters["ring"] = n;
    state.counters["huge_kib"] = static_cast<double>(huge);
}

// The cold frame copy on the same buffers.
template <int W, int H, bool kHuge>
void CopyColdPages(benchmark::State& state) {
    const Yv12Frame one(W, H);
    const int n = vframe_bench::ring_length(2 * one.bytes());
    const long before = huge_page_kib();
    vframe_bench::Ring<AlignedFrame> src(n, one, kHuge), dst(n, one, kHuge);
    const long huge = huge_page_kib() - before;
    for (auto _ : state) {
        AlignedFrame& d = dst.next();
        std::memcpy(d.y.p, src.next().y.p, static_cast<std::size_t>(one.bytes()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
    state.counters["huge_kib"] = static_cast<double>(huge);
}

// The cold quarter turn into destination rows padded to a multiple of 64
// bytes (every destination row starts on a cache line), on 4 KiB pages.
template <int Angle, int W, int H, int Pd>
void RotateColdPadded(benchmark::State& state) {
    const Yv12Frame one(W, H), other(Pd, W, 2);
    const int n = vframe_bench::ring_length(2 * one.bytes());
    vframe_bench::Ring<AlignedFrame> src(n, one, false), dst(n, other, false);
    for (auto _ : state) {
        AlignedFrame& d = dst.next();
        AlignedFrame& s = src.next();
        Rotate_dispatch_SThread(d.y.p, d.u.p, d.v.p, s.y.p, s.u.p, s.v.p, Pd, W, H, W, Angle);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * one.bytes());
}

#ifdef VFRAME_HAVE_OPENCV
template <int Code>
void OpencvRotate(benchmark::State& state) {
    cv::setNumThreads(1);
    const bool quarter = Code != cv::ROTATE_180;
    Yv12Frame src(1920, 1080), dst(quarter ? 1080 : 1920, quarter ? 1920 : 1080, 2);
    cv::Mat sy(src.h, src.w, CV_8UC1, src.y.data()), su(src.ch(), src.cw(), CV_8UC1, src.u.data()),
        sv(src.ch(), src.cw(), CV_8UC1, src.v.data());
    cv::Mat dy(dst.h, dst.w, CV_8UC1, dst.y.data()), du(dst.ch(), dst.cw(), CV_8UC1, dst.u.data()),
        dv(dst.ch(), dst.cw(), CV_8UC1, dst.v.data());
    for (auto _ : state) {
        cv::rotate(sy, dy, Code);  // dy keeps its buffer: same size and type
        cv::rotate(su, du, Code);
        cv::rotate(sv, dv, Code);
        benchmark::DoNotOptimize(dst.y.data());
        benchmark::ClobberMemory();
    }
    if (dy.data != dst.y.data()) state.SkipWithError("cv::rotate reallocated its output");
    state.SetBytesProcessed(state.iterations() * src.bytes());
}
#endif

}  // namespace

// The extra parentheses are needed: without them the preprocessor would split the template
// arguments at the comma into separate macro arguments.
VFRAME_BENCH("YV12_Rotate90_1080", "vframe", (VframeRotate<90, kBestPath>));
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-avx2", (VframeRotate<90, kAvx2>));
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-sse2", (VframeRotate<90, kSse2>));
VFRAME_BENCH("YV12_Rotate90_1080", "vframe-c", (VframeRotate<90, kByte>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe", (VframeRotate<180, kBestPath>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-avx2", (VframeRotate<180, kAvx2>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-ssse3", (VframeRotate<180, kSsse3>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-sse2", (VframeRotate<180, kSse2>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe-c", (VframeRotate<180, kByte>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe", (VframeRotate<270, kBestPath>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-avx2", (VframeRotate<270, kAvx2>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-sse2", (VframeRotate<270, kSse2>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe-c", (VframeRotate<270, kByte>));
#ifdef VFRAME_HAVE_LIBYUV
// vframe's 90 is counter-clockwise, which is 270 clockwise, so the two quarter-turn modes are
// swapped here; 180 is the same either way.
VFRAME_BENCH("YV12_Rotate90_1080", "libyuv", (LibyuvRotate<libyuv::kRotate270>));
VFRAME_BENCH("YV12_Rotate180_1080", "libyuv", (LibyuvRotate<libyuv::kRotate180>));
VFRAME_BENCH("YV12_Rotate270_1080", "libyuv", (LibyuvRotate<libyuv::kRotate90>));
#endif
#ifdef VFRAME_HAVE_OPENCV
// OpenCV's codes name their direction, so 90 maps to COUNTERCLOCKWISE and 270 to CLOCKWISE.
VFRAME_BENCH("YV12_Rotate90_1080", "opencv", (OpencvRotate<cv::ROTATE_90_COUNTERCLOCKWISE>));
VFRAME_BENCH("YV12_Rotate180_1080", "opencv", (OpencvRotate<cv::ROTATE_180>));
VFRAME_BENCH("YV12_Rotate270_1080", "opencv", (OpencvRotate<cv::ROTATE_90_CLOCKWISE>));
#endif

// The same templates with W and H overridden. A 3840 x 2160 frame has four times the pixels of a
// 1080p one, about 12.4 MB against 3.1 MB over the three planes.
VFRAME_BENCH("YV12_Rotate90_4K", "vframe", (VframeRotate<90, kBestPath, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate90_4K", "vframe-sse2", (VframeRotate<90, kSse2, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate180_4K", "vframe", (VframeRotate<180, kBestPath, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate270_4K", "vframe", (VframeRotate<270, kBestPath, 3840, 2160>));
#ifdef VFRAME_HAVE_LIBYUV
// Modes are swapped for the quarter turns just as in the 1080p rows.
VFRAME_BENCH("YV12_Rotate90_4K", "libyuv", (LibyuvRotate<libyuv::kRotate270, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate180_4K", "libyuv", (LibyuvRotate<libyuv::kRotate180, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate270_4K", "libyuv", (LibyuvRotate<libyuv::kRotate90, 3840, 2160>));
#endif

VFRAME_BENCH("YV12_Rotate90_1080", "vframe_image", (ImageRotate<90, 1920, 1080>));
VFRAME_BENCH("YV12_Rotate180_1080", "vframe_image", (ImageRotate<180, 1920, 1080>));
VFRAME_BENCH("YV12_Rotate270_1080", "vframe_image", (ImageRotate<270, 1920, 1080>));
VFRAME_BENCH("YV12_Rotate90_4K", "vframe_image", (ImageRotate<90, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate180_4K", "vframe_image", (ImageRotate<180, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate270_4K", "vframe_image", (ImageRotate<270, 3840, 2160>));

// Out of cache: the entry point, the plane call and libyuv on the same rings.
namespace {

template <int Angle, int W, int H>
bool cold_rows(const char* task) {
    vframe_bench::register_bench(task, "vframe", RotateCold<Angle, Impl::kEntry, W, H>);
    vframe_bench::register_bench(task, "vframe_image", RotateCold<Angle, Impl::kImage, W, H>);
    return true;
}

const bool kColdRows = cold_rows<90, 1920, 1080>("YV12_Rotate90_1080_cold") &&
                       cold_rows<180, 1920, 1080>("YV12_Rotate180_1080_cold") &&
                       cold_rows<270, 1920, 1080>("YV12_Rotate270_1080_cold") &&
                       cold_rows<90, 3840, 2160>("YV12_Rotate90_4K_cold") &&
                       cold_rows<180, 3840, 2160>("YV12_Rotate180_4K_cold") &&
                       cold_rows<270, 3840, 2160>("YV12_Rotate270_4K_cold");

}  // namespace

#ifdef VFRAME_HAVE_LIBYUV
VFRAME_BENCH("YV12_Rotate90_1080_cold", "libyuv", (RotateCold<90, Impl::kLibyuv, 1920, 1080>));
VFRAME_BENCH("YV12_Rotate180_1080_cold", "libyuv", (RotateCold<180, Impl::kLibyuv, 1920, 1080>));
VFRAME_BENCH("YV12_Rotate270_1080_cold", "libyuv", (RotateCold<270, Impl::kLibyuv, 1920, 1080>));
VFRAME_BENCH("YV12_Rotate90_4K_cold", "libyuv", (RotateCold<90, Impl::kLibyuv, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate180_4K_cold", "libyuv", (RotateCold<180, Impl::kLibyuv, 3840, 2160>));
VFRAME_BENCH("YV12_Rotate270_4K_cold", "libyuv", (RotateCold<270, Impl::kLibyuv, 3840, 2160>));
#endif

// The cold 4K turns with every frame on 2 MiB pages ("_cold_huge") beside the
// same buffers on 4 KiB pages ("_cold_4k"), and the frame copy on both.
VFRAME_BENCH("YV12_Copy_4K_cold_huge", "memcpy", (CopyColdPages<3840, 2160, true>));
VFRAME_BENCH("YV12_Copy_4K_cold_4k", "memcpy", (CopyColdPages<3840, 2160, false>));
VFRAME_BENCH("YV12_Rotate90_4K_cold_huge", "vframe",
             (RotateColdPages<90, Impl::kEntry, 3840, 2160, true>));
VFRAME_BENCH("YV12_Rotate90_4K_cold_4k", "vframe",
             (RotateColdPages<90, Impl::kEntry, 3840, 2160, false>));
VFRAME_BENCH("YV12_Rotate270_4K_cold_huge", "vframe",
             (RotateColdPages<270, Impl::kEntry, 3840, 2160, true>));
VFRAME_BENCH("YV12_Rotate270_4K_cold_4k", "vframe",
             (RotateColdPages<270, Impl::kEntry, 3840, 2160, false>));
VFRAME_BENCH("YV12_Rotate90_1080_cold_huge", "vframe",
             (RotateColdPages<90, Impl::kEntry, 1920, 1080, true>));
VFRAME_BENCH("YV12_Rotate90_1080_cold_4k", "vframe",
             (RotateColdPages<90, Impl::kEntry, 1920, 1080, false>));
VFRAME_BENCH("YV12_Rotate90_1080_cold_pad64", "vframe", (RotateColdPadded<90, 1920, 1080, 1152>));
VFRAME_BENCH("YV12_Rotate270_1080_cold_pad64", "vframe", (RotateColdPadded<270, 1920, 1080, 1152>));
VFRAME_BENCH("YV12_Rotate90_4K_cold_pad64", "vframe", (RotateColdPadded<90, 3840, 2160, 2176>));
VFRAME_BENCH("YV12_Rotate270_4K_cold_pad64", "vframe", (RotateColdPadded<270, 3840, 2160, 2176>));
#ifdef VFRAME_HAVE_LIBYUV
VFRAME_BENCH("YV12_Rotate90_4K_cold_huge", "libyuv",
             (RotateColdPages<90, Impl::kLibyuv, 3840, 2160, true>));
VFRAME_BENCH("YV12_Rotate90_4K_cold_4k", "libyuv",
             (RotateColdPages<90, Impl::kLibyuv, 3840, 2160, false>));
#endif
