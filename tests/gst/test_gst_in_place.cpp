// Both elements hand the library the frames where they lie. This program
// defines the library's plane calls itself: the executable exports them, so
// the plugin's references bind to these ahead of libvframe.so's. Each records
// the images it is given and forwards to the library's own. Padded input
// buffers (a stride of its own for every plane, gaps between the planes) and
// padded output buffers from downstream's pool reach the library as the
// buffers' own plane pointers and strides, U and V by meaning in both plane
// orders or one plane of chroma pairs, and the visible samples come out right.
#include <dlfcn.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gst_test_util.h"
#include "vframe_image.h"

namespace {

struct Call {
    std::string name;
    vframe_image src, dst;
    bool cropped = false;  // vframe_scale with a crop rectangle
    vframe_rect crop{};
};

// The calls that reached the library, in order (the harness runs the
// elements on the test's thread).
std::vector<Call> g_calls;

// The library's own definition of the call, the one after this program's.
template <typename Function>
Function next_definition(const char* name) {
    void* address = dlsym(RTLD_NEXT, name);
    if (!address) std::abort();
    return reinterpret_cast<Function>(address);
}

}  // namespace

extern "C" {

int vframe_scale(const vframe_image* src, const vframe_rect* crop, vframe_image* dst, int filter,
                 unsigned flags) {
    using Scale = int (*)(const vframe_image*, const vframe_rect*, vframe_image*, int, unsigned);
    static const Scale library = next_definition<Scale>("vframe_scale");
    g_calls.push_back({"scale", *src, *dst, crop != nullptr, crop ? *crop : vframe_rect{}});
    return library(src, crop, dst, filter, flags);
}

int vframe_rotate(const vframe_image* src, vframe_image* dst, int degrees, unsigned flags) {
    using Rotate = int (*)(const vframe_image*, vframe_image*, int, unsigned);
    static const Rotate library = next_definition<Rotate>("vframe_rotate");
    g_calls.push_back({"rotate " + std::to_string(degrees), *src, *dst});
    return library(src, dst, degrees, flags);
}

int vframe_mirror(const vframe_image* src, vframe_image* dst, unsigned flags) {
    using Mirror = int (*)(const vframe_image*, vframe_image*, unsigned);
    static const Mirror library = next_definition<Mirror>("vframe_mirror");
    g_calls.push_back({"mirror", *src, *dst});
    return library(src, dst, flags);
}

int vframe_flip(const vframe_image* src, vframe_image* dst, unsigned flags) {
    using Flip = int (*)(const vframe_image*, vframe_image*, unsigned);
    static const Flip library = next_definition<Flip>("vframe_flip");
    g_calls.push_back({"flip", *src, *dst});
    return library(src, dst, flags);
}

}  // extern "C"

namespace {

using vframe_gst_test::Image;

Image random_image(int w, int h, std::uint32_t seed) {
    Image img;
    img.allocate(w, h);
    std::mt19937 random(seed);
    for (auto* plane : {&img.y, &img.u, &img.v})
        for (auto& sample : *plane) sample = static_cast<std::uint8_t>(random());
    return img;
}

// The library's resize of the packed image, or of its crop (the element's
// bytes for any layout, as test_vframescale shows).
Image library_resize(const Image& in, int w, int h, int filter, const vframe_rect* crop = nullptr) {
    Image src = in, out;
    out.allocate(w, h);
    const vframe_image s = {VFRAME_I420,
                            in.width,
                            in.height,
                            {src.y.data(), src.u.data(), src.v.data()},
                            {in.width, in.cw(), in.cw()}};
    vframe_image d = {
        VFRAME_I420, w, h, {out.y.data(), out.u.data(), out.v.data()}, {w, out.cw(), out.cw()}};
    EXPECT_EQ(vframe_scale(&s, crop, &d, filter, 0), VFRAME_OK);
    return out;
}

// The formats both elements take.
const GstVideoFormat kFormats[] = {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12,
                                   GST_VIDEO_FORMAT_NV12, GST_VIDEO_FORMAT_NV21};

// Which plane of a GstVideoFrame of the format the library's plane[0], [1]
// (and [2]) are: Y, U, V by meaning; Y and the chroma pairs for NV12 and NV21.
std::vector<int> frame_planes(GstVideoFormat format) {
    switch (format) {
        case GST_VIDEO_FORMAT_YV12: return {0, 2, 1};
        case GST_VIDEO_FORMAT_NV12:
        case GST_VIDEO_FORMAT_NV21: return {0, 1};
        default: return {0, 1, 2};
    }
}

// Source sample (x, y) of destination sample (x, y) of a sw x sh plane.
using Mapping = std::function<std::pair<int, int>(int x, int y, int sw, int sh)>;

struct Turn {
    const char* method;  // vframeflip's
    const char* call;    // what reaches the library
    bool quarter;
    Mapping source_of;
};

const Turn kTurns[] = {
    {"clockwise", "rotate 270", true,
     [](int x, int y, int, int sh) { return std::make_pair(y, sh - 1 - x); }},
    {"counterclockwise", "rotate 90", true,
     [](int x, int y, int sw, int) { return std::make_pair(sw - 1 - y, x); }},
    {"rotate-180", "rotate 180", false,
     [](int x, int y, int sw, int sh) { return std::make_pair(sw - 1 - x, sh - 1 - y); }},
    {"horizontal-flip", "mirror", false,
     [](int x, int y, int sw, int) { return std::make_pair(sw - 1 - x, y); }},
    {"vertical-flip", "flip", false,
     [](int x, int y, int, int sh) { return std::make_pair(x, sh - 1 - y); }},
};

Image turned(const Image& in, const Turn& t) {
    Image out;
    out.allocate(t.quarter ? in.height : in.width, t.quarter ? in.width : in.height);
    const std::vector<std::uint8_t>* from[3] = {&in.y, &in.u, &in.v};
    std::vector<std::uint8_t>* to[3] = {&out.y, &out.u, &out.v};
    for (int p = 0; p < 3; ++p) {
        const int sw = p ? in.cw() : in.width, sh = p ? in.ch() : in.height;
        const int dw = p ? out.cw() : out.width, dh = p ? out.ch() : out.height;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                const auto [sx, sy] = t.source_of(x, y, sw, sh);
                (*to[p])[static_cast<std::size_t>(y) * dw + x] =
                    (*from[p])[static_cast<std::size_t>(sy) * sw + sx];
            }
    }
    return out;
}

// An element (a launch description) between a harness's pads, downstream
// offering a pool of padded buffers, fed padded buffers of one format.
class PaddedRun {
public:
    PaddedRun(const std::string& description, const Image& in, GstVideoFormat format) {
        offer_.align.padding_top = 2;
        offer_.align.padding_left = 6;
        offer_.align.padding_right = 26;
        offer_.align.padding_bottom = 4;
        for (auto& a : offer_.align.stride_align) a = 63;
        h_ = gst_harness_new_parse(description.c_str());
        gst_pad_add_probe(h_->sinkpad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
                          vframe_gst_test::offer_pool, &offer_, nullptr);
        gst_harness_set_src_caps_str(
            h_, vframe_gst_test::raw_caps(gst_video_format_to_string(format), in.width, in.height)
                    .c_str());
        // Strides beyond the rows, each plane its own, and planes apart.
        input_ = vframe_gst_test::buffer_of(in, format, {29, 15, 64, 22});
    }
    ~PaddedRun() {
        if (output_) gst_buffer_unref(output_);
        gst_buffer_unref(input_);
        gst_harness_teardown(h_);
    }
    PaddedRun(const PaddedRun&) = delete;
    PaddedRun& operator=(const PaddedRun&) = delete;

    // Pushes the input (keeping a reference) and pulls the output.
    bool run() {
        g_calls.clear();
        if (gst_harness_push(h_, gst_buffer_ref(input_)) != GST_FLOW_OK) return false;
        output_ = gst_harness_pull(h_);
        return output_ != nullptr && offer_.used;
    }

    // The input's planes as its video meta places them, in the library's
    // order (Y, U, V by meaning; Y and the chroma pairs).
    void expect_input_planes(const vframe_image& image, GstVideoFormat format) {
        const GstVideoMeta* meta = gst_buffer_get_video_meta(input_);
        ASSERT_NE(meta, nullptr);
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(input_, &map, GST_MAP_READ));
        const std::vector<int> planes = frame_planes(format);
        for (std::size_t p = 0; p < planes.size(); ++p) {
            SCOPED_TRACE("input plane " + std::to_string(p));
            EXPECT_EQ(image.plane[p], map.data + meta->offset[planes[p]]);
            EXPECT_EQ(image.stride[p], meta->stride[planes[p]]);
        }
        gst_buffer_unmap(input_, &map);
    }

    // The output's planes where the output frame maps them, in the library's
    // order.
    void expect_output_planes(const vframe_image& image) {
        GstCaps* caps = gst_pad_get_current_caps(h_->sinkpad);
        GstVideoInfo info;
        ASSERT_TRUE(gst_video_info_from_caps(&info, caps));
        gst_caps_unref(caps);
        GstVideoFrame frame;
        ASSERT_TRUE(gst_video_frame_map(&frame, &info, output_, GST_MAP_READ));
        const std::vector<int> planes = frame_planes(GST_VIDEO_INFO_FORMAT(&info));
        for (std::size_t p = 0; p < planes.size(); ++p) {
            SCOPED_TRACE("output plane " + std::to_string(p));
            EXPECT_EQ(image.plane[p], GST_VIDEO_FRAME_PLANE_DATA(&frame, planes[p]));
            EXPECT_EQ(image.stride[p], GST_VIDEO_FRAME_PLANE_STRIDE(&frame, planes[p]));
        }
        // The pool's buffers really are padded.
        EXPECT_GT(image.stride[0], GST_VIDEO_FRAME_WIDTH(&frame) + 26);
        gst_video_frame_unmap(&frame);
    }

    Image output() {
        GstCaps* caps = gst_pad_get_current_caps(h_->sinkpad);
        Image img = vframe_gst_test::image_of(output_, caps);
        gst_caps_unref(caps);
        return img;
    }

private:
    vframe_gst_test::PoolOffer offer_;  // outlives the harness that may ask it
    GstHarness* h_ = nullptr;
    GstBuffer* input_ = nullptr;
    GstBuffer* output_ = nullptr;
};

TEST(InPlace, VframescaleResizesPaddedFramesWhereTheyLie) {
    const struct {
        int sw, sh, dw, dh;
        const char* method;
        int filter;
    } cases[] = {{1366, 767, 853, 480, "area", VFRAME_FILTER_AREA},
                 {35, 17, 100, 51, "bilinear", VFRAME_FILTER_BILINEAR},
                 {64, 48, 33, 21, "cubic", VFRAME_FILTER_CUBIC}};
    for (const auto& c : cases)
        for (const GstVideoFormat format : kFormats) {
            const std::string to =
                "video/x-raw,width=" + std::to_string(c.dw) + ",height=" + std::to_string(c.dh);
            SCOPED_TRACE(std::string(gst_video_format_to_string(format)) + " " + c.method + " " +
                         std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + to);
            const Image in = random_image(c.sw, c.sh, 7);
            const Image expected = library_resize(in, c.dw, c.dh, c.filter);
            PaddedRun run(
                std::string("vframescale method=") + c.method + " ! capsfilter caps=\"" + to + "\"",
                in, format);
            ASSERT_TRUE(run.run());
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].name, "scale");
            run.expect_input_planes(g_calls[0].src, format);
            run.expect_output_planes(g_calls[0].dst);
            EXPECT_TRUE(run.output() == expected);
        }
}

TEST(InPlace, VframeflipTurnsAndMirrorsPaddedFramesWhereTheyLie) {
    for (const Turn& t : kTurns)
        for (const GstVideoFormat format : kFormats)
            for (const auto& [w, h] : {std::pair{35, 17}, std::pair{64, 48}}) {
                SCOPED_TRACE(std::string(gst_video_format_to_string(format)) + " " + t.method +
                             " " + std::to_string(w) + "x" + std::to_string(h));
                const Image in = random_image(w, h, 11);
                PaddedRun run(std::string("vframeflip method=") + t.method, in, format);
                ASSERT_TRUE(run.run());
                ASSERT_EQ(g_calls.size(), 1u);
                EXPECT_EQ(g_calls[0].name, t.call);
                run.expect_input_planes(g_calls[0].src, format);
                run.expect_output_planes(g_calls[0].dst);
                EXPECT_TRUE(run.output() == turned(in, t));
            }
}

// A transpose is a quarter turn and then a flip or mirror of the output in
// place: two calls, the second on the output's own planes, nothing between.
TEST(InPlace, VframeflipTransposesInTwoPassesOverTheOutput) {
    const struct {
        const char* method;
        const char* second;
        Mapping source_of;
    } cases[] = {{"upper-left-diagonal", "flip",
                  [](int x, int y, int, int) { return std::make_pair(y, x); }},
                 {"upper-right-diagonal", "mirror", [](int x, int y, int sw, int sh) {
                      return std::make_pair(sw - 1 - y, sh - 1 - x);
                  }}};
    for (const auto& c : cases)
        for (const GstVideoFormat format : kFormats) {
            SCOPED_TRACE(std::string(gst_video_format_to_string(format)) + " " + c.method);
            const Image in = random_image(35, 17, 13);
            PaddedRun run(std::string("vframeflip method=") + c.method, in, format);
            ASSERT_TRUE(run.run());
            ASSERT_EQ(g_calls.size(), 2u);
            EXPECT_EQ(g_calls[0].name, "rotate 90");
            EXPECT_EQ(g_calls[1].name, c.second);
            run.expect_input_planes(g_calls[0].src, format);
            run.expect_output_planes(g_calls[0].dst);
            run.expect_output_planes(g_calls[1].src);
            run.expect_output_planes(g_calls[1].dst);
            EXPECT_TRUE(run.output() == turned(in, {c.method, "", true, c.source_of}));
        }
}

// A buffer with a crop meta (the caps give the crop's size, the video meta
// the whole frame's): vframescale resizes the crop rectangle from the
// buffer's own planes, through the library's crop, and the crop meta does not
// reach the output.
TEST(InPlace, VframescaleResizesACropMetaWithoutACopy) {
    const Image full = random_image(64, 48, 17);
    for (const GstVideoFormat format : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_NV12})
        for (const vframe_rect crop :
             {vframe_rect{5, 3, 35, 21}, vframe_rect{0, 0, 64, 47}, vframe_rect{63, 47, 1, 1}}) {
            SCOPED_TRACE(std::string(gst_video_format_to_string(format)) + " " +
                         std::to_string(crop.x) + "," + std::to_string(crop.y) + " " +
                         std::to_string(crop.width) + "x" + std::to_string(crop.height));
            GstHarness* h = gst_harness_new_parse(
                "vframescale method=bilinear ! capsfilter caps=\"video/x-raw,width=20,height=12\"");
            gst_harness_set_src_caps_str(
                h, vframe_gst_test::raw_caps(gst_video_format_to_string(format), crop.width,
                                             crop.height)
                       .c_str());
            GstBuffer* input = vframe_gst_test::buffer_of(full, format, {29, 15, 64, 22});
            GstVideoCropMeta* meta = gst_buffer_add_video_crop_meta(input);
            meta->x = crop.x;
            meta->y = crop.y;
            meta->width = crop.width;
            meta->height = crop.height;
            g_calls.clear();
            ASSERT_EQ(gst_harness_push(h, gst_buffer_ref(input)), GST_FLOW_OK);
            GstBuffer* output = gst_harness_pull(h);
            ASSERT_NE(output, nullptr);
            ASSERT_EQ(g_calls.size(), 1u);
            const Call& call = g_calls[0];
            ASSERT_TRUE(call.cropped);
            EXPECT_EQ(call.crop.x, crop.x);
            EXPECT_EQ(call.crop.y, crop.y);
            EXPECT_EQ(call.crop.width, crop.width);
            EXPECT_EQ(call.crop.height, crop.height);
            const GstVideoMeta* video = gst_buffer_get_video_meta(input);
            GstMapInfo map;
            ASSERT_TRUE(gst_buffer_map(input, &map, GST_MAP_READ));
            EXPECT_EQ(call.src.width, 64);
            EXPECT_EQ(call.src.height, 48);
            for (guint p = 0; p < video->n_planes; ++p) {
                EXPECT_EQ(call.src.plane[p], map.data + video->offset[p]) << p;
                EXPECT_EQ(call.src.stride[p], video->stride[p]) << p;
            }
            gst_buffer_unmap(input, &map);
            EXPECT_EQ(gst_buffer_get_video_crop_meta(output), nullptr);
            GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
            EXPECT_TRUE(vframe_gst_test::image_of(output, caps) ==
                        library_resize(full, 20, 12, VFRAME_FILTER_BILINEAR, &crop));
            gst_caps_unref(caps);
            gst_buffer_unref(output);
            gst_buffer_unref(input);
            gst_harness_teardown(h);
        }
}

}  // namespace
