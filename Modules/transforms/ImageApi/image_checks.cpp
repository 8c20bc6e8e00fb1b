/*
 * Turns an image description into planes, decodes a flags word into a thread count, and tests
 * planes for shared bytes. The overlap test builds each plane's byte range from what check_image
 * filled in, so that check must have passed first. No sample is read or written here.
 */
#include "image_checks.h"

#include "../entry_checks.h"
#include "../thread_Parallel/WorkThreadPool.h"

namespace vframe_internal {

namespace {

// [begin, end) of a plane checked by check_image.
struct Span {
    std::uintptr_t begin, end;
};

// Padding after the last row is left out: 3 rows of 8 bytes at stride 10 span 2 * 10 + 8 = 28
// bytes. A height of 0 would wrap the unsigned product.
Span span_of(const ImagePlane& p) {
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p.data);
    const std::uintptr_t bytes =
        static_cast<std::uintptr_t>(p.height - 1) * static_cast<std::uintptr_t>(p.stride) +
        static_cast<std::uintptr_t>(p.width);
    return Span{begin, begin + bytes};
}

bool meet(const Span& a, const Span& b) { return a.begin < b.end && b.begin < a.end; }

}  // namespace

int check_image(const vframe_image* image, ImagePlanes* out) {
    if (!image) return VFRAME_EINVAL;
    if (image->format < VFRAME_I420 || image->format > VFRAME_NV21) return VFRAME_EINVAL;
    const int w = image->width, h = image->height;
    if (w < 1 || w > kMaxImageSide || h < 1 || h > kMaxImageSide) return VFRAME_ERANGE;
    const bool pairs = interleaved_format(image->format);
    ImagePlanes planes{};
    planes.count = pairs ? 2 : 3;
    for (int p = 0; p < planes.count; ++p) {
        ImagePlane& q = planes.plane[p];
        q.data = image->plane[p];
        q.stride = image->stride[p];
        // Odd sides round up: w = 5 gives 3 chroma samples, so a row of pairs takes 6 bytes and
        // needs a stride of at least 6, more than the luma row.
        q.width = p == 0 ? w : (pairs ? 2 : 1) * half_up(w);
        q.height = p == 0 ? h : half_up(h);
        if (!q.data || q.stride < q.width) return VFRAME_EINVAL;
    }
    // A second pass, so that a null pointer or short stride in any plane is reported before a span
    // fault in an earlier one.
    for (int p = 0; p < planes.count; ++p) {
        const ImagePlane& q = planes.plane[p];
        // (height - 1) * stride + width bytes, formed without overflow.
        if (q.height > 1 &&
            q.stride > (kMaxPlaneSpan - q.width) / static_cast<std::int64_t>(q.height - 1))
            return VFRAME_ERANGE;
        const std::int64_t span = static_cast<std::int64_t>(q.height - 1) * q.stride + q.width;
        // Keeps begin + bytes in span_of from wrapping, which would upset the comparisons in meet.
        if (reinterpret_cast<std::uintptr_t>(q.data) >
            UINTPTR_MAX - static_cast<std::uintptr_t>(span))
            return VFRAME_ERANGE;
    }
    *out = planes;
    return VFRAME_OK;
}

int threads_of_flags(unsigned flags) {
    constexpr unsigned kLowFlags = VFRAME_GRID_CORNER | VFRAME_PARALLEL;
    if (flags & 0xffu & ~kLowFlags) return 0;
    const unsigned count = flags >> 8;
    const bool parallel = (flags & VFRAME_PARALLEL) != 0;
    if (count > static_cast<unsigned>(kMaxImageThreads) || (count != 0 && !parallel)) return 0;
    if (!parallel) return 1;
    return count != 0 ? static_cast<int>(count) : GetThreadCount();
}

bool same_planes(const ImagePlanes& a, const ImagePlanes& b) {
    if (a.count != b.count) return false;
    for (int p = 0; p < a.count; ++p)
        if (a.plane[p].data != b.plane[p].data || a.plane[p].stride != b.plane[p].stride)
            return false;
    return true;
}

int check_overlap(const ImagePlanes& src, const ImagePlanes& dst, bool in_place) {
    for (int p = 0; p < dst.count; ++p) {
        const Span d = span_of(dst.plane[p]);
        for (int q = 0; q < src.count; ++q)
            if (!in_place && meet(d, span_of(src.plane[q]))) return VFRAME_EOVERLAP;
        // Starting at p + 1 compares each pair of destination planes once, also when in_place
        // skips the source test.
        for (int q = p + 1; q < dst.count; ++q)
            if (meet(d, span_of(dst.plane[q]))) return VFRAME_EOVERLAP;
    }
    return VFRAME_OK;
}

}  // namespace vframe_internal
