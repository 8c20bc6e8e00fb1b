// The plane calls beside the entry points on the same geometries and frames:
// vframe_scale in the corner grid and in the centre grid against
// Resize_dispatch (1080p to 720p and 4K to 1080p, linear and area; 1080p to
// 960x540 linear; 720p to 1080p linear and cubic; 1080p to 854x480 area;
// 1080p to 720p nearest), vframe_rotate against Rotate_dispatch (90 degrees),
// vframe_mirror and vframe_flip against FlipImageHorz_dispatch and
// FlipImageVert_dispatch, each on the calling thread; and 1080p to 720p
// linear on four threads (rows "_4t", which bench/run_bench.sh runs on four
// processors); 4K to 1080p and to 1600x900 linear on 8 and 16 threads. In each task "vframe" is the
// entry point and "vframe_image-*" the plane call; the frames are packed, so both read and write
// the same bytes. The single-thread resizes have cold twins ("_cold").
#include <benchmark/benchmark.h>

#include "DataProcess_Flip.h"
#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "bench_common.h"
#include "frame_calls.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "vframe_image.h"

#include <string>

namespace {

using vframe_bench::Yv12Frame;

vframe_image yv12_of(Yv12Frame& f) { return vframe_bench::image_of(f, VFRAME_YV12); }

// The calls under test, each with a result: a refused call ends the row with
// an error rather than timing nothing.
enum class Call { kEntry, kCorner, kCentre };

IMAGE_INTERPOLATION entry_interp(int filter) {
    switch (filter) {
        case VFRAME_FILTER_NEAREST: return INTERPOLATION_NEAREST;
        case VFRAME_FILTER_CUBIC: return INTERPOLATION_CONVOLVE;
        case VFRAME_FILTER_AREA: return INTERPOLATION_SUPER;
        default: return INTERPOLATION_BILINEAR;
    }
}

void nothing(void*) {}

// Sets the process-wide count and starts the pool with it, so that the timed
// entry-point calls run that many bands (the call that starts it runs one).
void use_threads(int n) {
    SetThreadCount(n);
    CWorkThreadPool::work_execute(nothing, nullptr, 0);
}

// Times `once` (a call returning a result code) after one untimed call,
// which builds the plans and starts a parallel call's workers; a refused call
// ends the row with its code's text. Counts `bytes` a call.
template <class Call>
void time_calls(benchmark::State& state, Call&& once, std::size_t bytes) {
    if (const int code = once(); code != VFRAME_OK) {
        state.SkipWithError(vframe_strerror(code));
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(once());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

template <int SW, int SH, int DW, int DH, int kFilter, Call kCall, int kThreads = 1>
void Scale(benchmark::State& state) {
    Yv12Frame src(SW, SH), dst(DW, DH, 2);
    const vframe_image s = yv12_of(src);
    vframe_image d = yv12_of(dst);
    const IMG_PARAM S = vframe_bench::whole(SW, SH), D = vframe_bench::whole(DW, DH);
    unsigned flags = kCall == Call::kCorner ? unsigned(VFRAME_GRID_CORNER) : 0u;
    if (kThreads > 1) flags |= VFRAME_THREADS(kThreads);
    if (kCall == Call::kEntry && kThreads > 1) use_threads(kThreads);
    const auto once = [&]() -> int {
        if (kCall == Call::kEntry) {
            Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                            src.v.data(), DW, SW, S, D, entry_interp(kFilter), kThreads > 1);
            return VFRAME_OK;
        }
        return vframe_scale(&s, nullptr, &d, kFilter, flags);
    };
    time_calls(state, once, dst.bytes());
}

template <bool kImage>
void Rotate90(benchmark::State& state) {
    Yv12Frame src(1920, 1080), dst(1080, 1920, 2);
    const vframe_image s = yv12_of(src);
    vframe_image d = yv12_of(dst);
    const auto once = [&]() -> int {
        if (!kImage) {
            Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                            src.v.data(), dst.w, src.w, dst.w, dst.h, 90, 0);
            return VFRAME_OK;
        }
        return vframe_rotate(&s, &d, 90, 0);
    };
    time_calls(state, once, src.bytes());
}

// Left-right mirror (kFlip false) or upside-down flip, into a second frame or
// in place. The entry point's flip works in place only.
template <bool kImage, bool kFlip, bool kInPlace>
void Mirror(benchmark::State& state) {
    Yv12Frame src(1920, 1080), other(1920, 1080, 2);
    Yv12Frame& dst = kInPlace ? src : other;
    const vframe_image s = yv12_of(src);
    vframe_image d = yv12_of(dst);
    const auto once = [&]() -> int {
        if (!kImage) {
            if (kFlip)
                FlipImageVert_dispatch(src.y.data(), src.u.data(), src.v.data(), src.w, src.w,
                                       src.h);
            else
                FlipImageHorz_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), dst.w, dst.w,
                                       dst.h, src.y.data(), src.u.data(), src.v.data());
            return VFRAME_OK;
        }
        return kFlip ? vframe_flip(&s, &d, 0) : vframe_mirror(&s, &d, 0);
    };
    time_calls(state, once, src.bytes());
}

}  // namespace

namespace {

using vframe_bench::Geometry;

// Resize_dispatch of the whole frame on the calling thread.
struct EntryScale {
    int filter;
    bool operator()(Yv12Frame& s, Yv12Frame& d) const {
        const IMG_PARAM S = vframe_bench::whole(s.w, s.h), D = vframe_bench::whole(d.w, d.h);
        Resize_dispatch(d.y.data(), d.u.data(), d.v.data(), s.y.data(), s.u.data(), s.v.data(), d.w,
                        s.w, S, D, entry_interp(filter), false);
        return true;
    }
};

// One geometry and filter: the entry point, then the plane call in both grids,
// warm and cold ("_cold": frames from rings larger than the last-level cache).
bool scale_rows(const char* geometry, Geometry g, int filter) {
    using vframe_bench::add_frame_row;
    using vframe_bench::VframeScale;
    const std::string task = std::string("Image_Scale_") + geometry;
    for (const bool cold : {false, true}) {
        add_frame_row(task, "vframe", g, cold,
                      [filter](const Geometry&) { return EntryScale{filter}; });
        add_frame_row(task, "vframe_image-corner", g, cold, [filter](const Geometry&) {
            return VframeScale{filter, unsigned(VFRAME_GRID_CORNER)};
        });
        add_frame_row(task, "vframe_image-centre", g, cold, [filter](const Geometry&) {
            return VframeScale{filter, 0u};
        });
    }
    return true;
}

const Geometry k1080to720{1920, 1080, 1280, 720}, k2160to1080{3840, 2160, 1920, 1080};
const bool kScaleRows =
    scale_rows("1080to720_Linear", k1080to720, VFRAME_FILTER_BILINEAR) &&
    scale_rows("1080to720_Area", k1080to720, VFRAME_FILTER_AREA) &&
    scale_rows("1080to720_Nearest", k1080to720, VFRAME_FILTER_NEAREST) &&
    scale_rows("2160to1080_Linear", k2160to1080, VFRAME_FILTER_BILINEAR) &&
    scale_rows("2160to1080_Area", k2160to1080, VFRAME_FILTER_AREA) &&
    scale_rows("1080to540_Linear", {1920, 1080, 960, 540}, VFRAME_FILTER_BILINEAR) &&
    scale_rows("720to1080_Linear", {1280, 720, 1920, 1080}, VFRAME_FILTER_BILINEAR) &&
    scale_rows("720to1080_Cubic", {1280, 720, 1920, 1080}, VFRAME_FILTER_CUBIC) &&
    scale_rows("1080to854x480_Area", {1920, 1080, 854, 480}, VFRAME_FILTER_AREA);

}  // namespace

// Four threads: the entry point with the process-wide count at 4, the plane
// call with VFRAME_THREADS(4).
VFRAME_BENCH("Image_Scale_1080to720_Linear", "vframe_4t",
             (Scale<1920, 1080, 1280, 720, VFRAME_FILTER_BILINEAR, Call::kEntry, 4>));
VFRAME_BENCH("Image_Scale_1080to720_Linear", "vframe_image-corner_4t",
             (Scale<1920, 1080, 1280, 720, VFRAME_FILTER_BILINEAR, Call::kCorner, 4>));
VFRAME_BENCH("Image_Scale_1080to720_Linear", "vframe_image-centre_4t",
             (Scale<1920, 1080, 1280, 720, VFRAME_FILTER_BILINEAR, Call::kCentre, 4>));

// 4K to 1080p and to 1600x900 bilinear about pixel centres on 8 and 16
// threads (rows "_8t", "_16t"): bands of a whole frame each, whose rows plans
// the imaging library shares.
VFRAME_BENCH("Image_Scale_2160to1080_Linear", "vframe_image-centre_8t",
             (Scale<3840, 2160, 1920, 1080, VFRAME_FILTER_BILINEAR, Call::kCentre, 8>));
VFRAME_BENCH("Image_Scale_2160to1080_Linear", "vframe_image-centre_16t",
             (Scale<3840, 2160, 1920, 1080, VFRAME_FILTER_BILINEAR, Call::kCentre, 16>));
VFRAME_BENCH("Image_Scale_2160to900_Linear", "vframe_image-centre",
             (Scale<3840, 2160, 1600, 900, VFRAME_FILTER_BILINEAR, Call::kCentre>));
VFRAME_BENCH("Image_Scale_2160to900_Linear", "vframe_image-centre_8t",
             (Scale<3840, 2160, 1600, 900, VFRAME_FILTER_BILINEAR, Call::kCentre, 8>));
VFRAME_BENCH("Image_Scale_2160to900_Linear", "vframe_image-centre_16t",
             (Scale<3840, 2160, 1600, 900, VFRAME_FILTER_BILINEAR, Call::kCentre, 16>));

VFRAME_BENCH("Image_Rotate90_1080", "vframe", Rotate90<false>);
VFRAME_BENCH("Image_Rotate90_1080", "vframe_image", Rotate90<true>);
VFRAME_BENCH("Image_Mirror_1080", "vframe", (Mirror<false, false, false>));
VFRAME_BENCH("Image_Mirror_1080", "vframe_image", (Mirror<true, false, false>));
VFRAME_BENCH("Image_Mirror_1080_InPlace", "vframe", (Mirror<false, false, true>));
VFRAME_BENCH("Image_Mirror_1080_InPlace", "vframe_image", (Mirror<true, false, true>));
VFRAME_BENCH("Image_Flip_1080_InPlace", "vframe", (Mirror<false, true, true>));
VFRAME_BENCH("Image_Flip_1080_InPlace", "vframe_image", (Mirror<true, true, true>));
VFRAME_BENCH("Image_Flip_1080", "vframe_image", (Mirror<true, true, false>));
