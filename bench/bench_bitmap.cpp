// 32-bit bitmap kernels, 1920x1080 -> 1280x720 on one thread: bilinear and
// nearest resize beside libyuv's ARGBScale, the alpha composite and the mask
// stretch. "-sse2" and "-c" rows force the slower paths. Each row has a cold
// twin ("_cold": bitmaps from rings larger than the last-level cache), and
// ARGB_Copy_1080_cold is the cold copy of the source bitmap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "ImageResize/ImageResize.h"
#include "bench_common.h"
#include "frame_calls.h"
#include "plane.h"

#if defined(VFRAME_HAVE_LIBYUV)
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>
#endif

namespace {

// Both axes shrink by 3:2, as 1920 / 1280 = 1080 / 720 = 1.5.
constexpr int kSrcW = 1920, kSrcH = 1080, kDstW = 1280, kDstH = 720;

using vframe_test::HeapPlane;

// A packed bitmap of w x h pixels of `bpp` bytes, random bytes.
HeapPlane random_bitmap(int w, int h, int bpp, std::uint32_t seed) {
    HeapPlane p(w * bpp, h, w * bpp);
    p.fill_random(seed);
    return p;
}

IMG_PARAM param(HeapPlane& p, int bpp) {
    const int w = p.width() / bpp, h = p.rows();
    return IMG_PARAM{p.data(), w, h, p.pitch(), 8 * bpp, 0, 0, w, h};
}

using vframe_bench::kBestPath;
using vframe_bench::kByte;
using vframe_bench::kSse2;

struct Resize {
    IMAGE_INTERPOLATION interp;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        IMG_PARAM in = param(s, 4), out = param(d, 4);
        benchmark::DoNotOptimize(ImageResize(in, out, interp));
        return true;
    }
};

struct AlphaResize {
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        IMG_PARAM in = param(s, 4), out = param(d, 4);
        benchmark::DoNotOptimize(ImageAlphaResize(in, out, INTERPOLATION_BILINEAR));
        return true;
    }
};

// The source is an 8-bit mask.
struct StretchMask {
    bool operator()(HeapPlane& m, HeapPlane& d) const {
        IMG_PARAM in = param(m, 1), out = param(d, 4);
        benchmark::DoNotOptimize(ImageStretchMask(in, out));
        return true;
    }
};

#if defined(VFRAME_HAVE_LIBYUV)
struct ArgbScale {
    libyuv::FilterMode mode;
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        return libyuv::ARGBScale(s.data(), kSrcW * 4, kSrcW, kSrcH, d.data(), kDstW * 4, kDstW,
                                 kDstH, mode) == 0;
    }
};
#endif

// The copy of the source bitmap, the floor of a row of its size.
struct Copy {
    bool operator()(HeapPlane& s, HeapPlane& d) const {
        std::memcpy(d.data(), s.data(), s.size());
        return true;
    }
};

// A row from a source of src_bpp bytes a pixel (kSrcW x kSrcH) to a 32-bit
// bitmap of dw x dh, on the processor path given; counts destination pixels.
template <class Call>
void add_bitmap_row(const char* task, const char* impl, bool cold, int path, int src_bpp, int dw,
                    int dh, Call call) {
    vframe_bench::add_ring_row(task, impl, cold, [=](benchmark::State& state, bool c) {
        vframe_bench::RowPath row_path(state, path);
        if (row_path.skipped(state)) return;
        HeapPlane src = random_bitmap(kSrcW, kSrcH, src_bpp, 1), dst = random_bitmap(dw, dh, 4, 2);
        const vframe_bench::PerCall per{std::int64_t(src.size() + dst.size()), 0,
                                        std::int64_t(dw) * dh};
        auto once = call;
        vframe_bench::time_ring(state, c, std::move(src), std::move(dst), per, once);
    });
}

template <class Call>
void add_resize_row(const char* task, const char* impl, bool cold, int path, Call call) {
    add_bitmap_row(task, impl, cold, path, 4, kDstW, kDstH, call);
}

#define BILINEAR_TASK "ARGB_Resize_1080to720_Bilinear"
#define NEAREST_TASK "ARGB_Resize_1080to720_Nearest"
void add_rows(bool cold) {
    const Resize bilinear{INTERPOLATION_BILINEAR}, nearest{INTERPOLATION_NEAREST};
    add_resize_row(BILINEAR_TASK, "vframe", cold, kBestPath, bilinear);
    add_resize_row(BILINEAR_TASK, "vframe-sse2", cold, kSse2, bilinear);
    add_resize_row(BILINEAR_TASK, "vframe-c", cold, kByte, bilinear);
    add_resize_row(NEAREST_TASK, "vframe", cold, kBestPath, nearest);
    add_resize_row(NEAREST_TASK, "vframe-sse2", cold, kSse2, nearest);
    add_resize_row(NEAREST_TASK, "vframe-c", cold, kByte, nearest);
#if defined(VFRAME_HAVE_LIBYUV)
    add_resize_row(BILINEAR_TASK, "libyuv", cold, kBestPath, ArgbScale{libyuv::kFilterBilinear});
    add_resize_row(NEAREST_TASK, "libyuv", cold, kBestPath, ArgbScale{libyuv::kFilterNone});
#endif
    const char* alpha = "ARGB_AlphaResize_1080to720";
    add_resize_row(alpha, "vframe", cold, kBestPath, AlphaResize{});
    add_resize_row(alpha, "vframe-sse2", cold, kSse2, AlphaResize{});
    add_resize_row(alpha, "vframe-c", cold, kByte, AlphaResize{});
    const char* mask = "ARGB_StretchMask_1080to720";
    add_bitmap_row(mask, "vframe", cold, kBestPath, 1, kDstW, kDstH, StretchMask{});
    add_bitmap_row(mask, "vframe-c", cold, kByte, 1, kDstW, kDstH, StretchMask{});
    // A cold copy of the 1080p bitmap beside the cold rows (the YV12 copies
    // are a third of its bytes).
    if (cold) add_bitmap_row("ARGB_Copy_1080", "memcpy", cold, kBestPath, 4, kSrcW, kSrcH, Copy{});
}
#undef BILINEAR_TASK
#undef NEAREST_TASK

const bool registered = [] {
    add_rows(false);
    add_rows(true);
    return true;
}();

}  // namespace
