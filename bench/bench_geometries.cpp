// Whole-frame I420 resizes at the geometries hosts run, bilinear and area, on
// the calling thread: vframe_scale on the plane calls' centre grid beside
// libyuv's I420Scale, OpenCV's cv::resize on each plane (one thread) and
// swscale (its context made once), each warm (the same two frames call after
// call) and cold (each call takes the next source and destination of a ring
// larger than the last-level cache, bench/frame_ring.h).
//
// Tasks are "Scale_<source height>to<width>x<height>_<Linear|Area>", the cold
// twin with "_cold" appended. In a Linear task the peers are libyuv
// (kFilterBilinear), opencv (INTER_LINEAR) and swscale (SWS_BILINEAR); in an
// Area task libyuv-box (kFilterBox), opencv-area (INTER_AREA) and swscale-area
// (SWS_AREA), enlargements included. Where the entry points' corner grid
// decimates (2:1 and 3:1 shrinks, one source sample per output), a Linear task
// also has vframe_image-corner and libyuv-point (kFilterNone), to be read
// against each other and left out of the fastest peer. The 720p copies
// (YV12_Copy_720, YV12_Copy_720_cold) are the memcpy of the 720p sources.
#include <benchmark/benchmark.h>

#include <string>

#include "frame_calls.h"

namespace {

using vframe_bench::Geometry;

struct Shape {
    const char* name;
    Geometry g;
    bool decimates;  // a 2:1 or 3:1 shrink of both axes
};

const Shape kShapes[] = {
    {"1080to854x480", {1920, 1080, 854, 480}, false},
    {"2160to1600x900", {3840, 2160, 1600, 900}, false},
    {"1080to1366x768", {1920, 1080, 1366, 768}, false},
    {"1080to1280x720", {1920, 1080, 1280, 720}, false},
    {"1080to3840x2160", {1920, 1080, 3840, 2160}, false},
    {"720to1920x1080", {1280, 720, 1920, 1080}, false},
    {"2160to1920x1080", {3840, 2160, 1920, 1080}, true},
    {"2160to1280x720", {3840, 2160, 1280, 720}, true},
};

void add_shape(const Shape& shape, bool area, bool cold) {
    using namespace vframe_bench;
    const std::string task = std::string("Scale_") + shape.name + (area ? "_Area" : "_Linear");
    const Geometry& g = shape.g;
    const int filter = area ? VFRAME_FILTER_AREA : VFRAME_FILTER_BILINEAR;
    add_frame_row(task, "vframe_image-centre", g, cold, [filter](const Geometry&) {
        return VframeScale{filter, 0u};
    });
    const bool point = shape.decimates && !area;
    if (point)
        add_frame_row(task, "vframe_image-corner", g, cold, [](const Geometry&) {
            return VframeScale{VFRAME_FILTER_BILINEAR, unsigned(VFRAME_GRID_CORNER)};
        });
#if defined(VFRAME_HAVE_LIBYUV)
    const libyuv::FilterMode mode = area ? libyuv::kFilterBox : libyuv::kFilterBilinear;
    add_frame_row(task, area ? "libyuv-box" : "libyuv", g, cold,
                  [mode](const Geometry&) { return LibyuvScale{mode}; });
    if (point)
        add_frame_row(task, "libyuv-point", g, cold,
                      [](const Geometry&) { return LibyuvScale{libyuv::kFilterNone}; });
#endif
#if defined(VFRAME_HAVE_OPENCV)
    const int inter = area ? cv::INTER_AREA : cv::INTER_LINEAR;
    add_frame_row(task, area ? "opencv-area" : "opencv", g, cold,
                  [inter](const Geometry&) { return opencv_resize(inter); });
#endif
#if defined(VFRAME_HAVE_SWSCALE)
    const int flags = area ? SWS_AREA : SWS_BILINEAR;
    add_frame_row(task, area ? "swscale-area" : "swscale", g, cold,
                  [flags](const Geometry& geo) { return SwscaleResize(geo, flags); });
#endif
}

const bool kRegistered = [] {
    for (const bool cold : {false, true}) {
        for (const Shape& shape : kShapes)
            for (const bool area : {false, true}) add_shape(shape, area, cold);
        vframe_bench::add_frame_row("YV12_Copy_720", "memcpy", Geometry{1280, 720, 1280, 720}, cold,
                                    [](const Geometry&) { return vframe_bench::CopyFrame{}; });
    }
    return true;
}();

}  // namespace
