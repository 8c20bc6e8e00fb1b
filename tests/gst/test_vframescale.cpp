// vframescale through GStreamer: caps against videoscale's, pictures against
// videoscale's and the library's own resize, passthrough, threads, padded
// buffers and refused caps.
#include <gst/app/gstappsink.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gst_test_util.h"
#include "resize_quality.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "vframe_image.h"

namespace {

using vframe_gst_test::buffer_of;
using vframe_gst_test::caps_text;
using vframe_gst_test::Image;
using vframe_gst_test::image_of;
using vframe_gst_test::Padding;

std::string size_of(const Image& i) {
    return std::to_string(i.width) + "x" + std::to_string(i.height);
}

// The first frame of a pipeline (a launch description) that ends in an
// appsink named sink, as packed planes.
Image first_frame(const std::string& desc) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(desc.c_str(), &error);
    Image out;
    if (error) {
        ADD_FAILURE() << desc << ": " << error->message;
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return out;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // A pipeline that fails never ends its stream: wait a bounded time.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 30 * GST_SECOND);
    if (sample) {
        out = image_of(gst_sample_get_buffer(sample), gst_sample_get_caps(sample));
        gst_sample_unref(sample);
    } else {
        ADD_FAILURE() << "no frame from " << desc;
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return out;
}

// One frame of videotestsrc in I420.
Image test_pattern(const char* pattern, int w, int h) {
    return first_frame(std::string("videotestsrc num-buffers=1 pattern=") + pattern +
                       " ! video/x-raw,format=I420,width=" + std::to_string(w) +
                       ",height=" + std::to_string(h) + " ! appsink name=sink");
}

std::string caps_for(const char* format, const Image& img, const std::string& more = "") {
    return vframe_gst_test::raw_caps(format, img.width, img.height, more);
}

// `element` (a launch description) followed by a capsfilter of `downstream`,
// fed with frames of `input_caps`.
class ElementRun {
public:
    // `setup` runs before the caps are sent (which sends the allocation query).
    ElementRun(const std::string& element, const std::string& input_caps,
               const std::string& downstream,
               const std::function<void(GstHarness*)>& setup = nullptr) {
        const std::string desc =
            element + " name=under_test ! capsfilter caps=\"" + downstream + "\"";
        h_ = gst_harness_new_parse(desc.c_str());
        if (setup) setup(h_);
        gst_harness_set_src_caps_str(h_, input_caps.c_str());
    }
    ~ElementRun() { gst_harness_teardown(h_); }
    ElementRun(const ElementRun&) = delete;
    ElementRun& operator=(const ElementRun&) = delete;

    GstHarness* harness() { return h_; }
    GstElement* element() { return gst_bin_get_by_name(GST_BIN(h_->element), "under_test"); }

    // Pushes the buffer (taking it) and returns the flow result.
    GstFlowReturn push(GstBuffer* buffer) { return gst_harness_push(h_, buffer); }

    // The next output frame, as packed planes.
    Image pull() {
        GstBuffer* out = gst_harness_pull(h_);
        if (!out) {
            ADD_FAILURE() << "no output buffer";
            return {};
        }
        GstCaps* caps = output_caps();
        Image img = image_of(out, caps);
        gst_caps_unref(caps);
        gst_buffer_unref(out);
        return img;
    }

    // The caps the element's output was negotiated to (a reference).
    GstCaps* output_caps() { return gst_pad_get_current_caps(h_->sinkpad); }

private:
    GstHarness* h_;
};

Image resized(const std::string& element, const char* format, const Image& in,
              const std::string& downstream, Padding pad = {}, const std::string& more_caps = "") {
    ElementRun run(element, caps_for(format, in, more_caps), downstream);
    EXPECT_EQ(run.push(buffer_of(in, gst_video_format_from_string(format), pad)), GST_FLOW_OK);
    return run.pull();
}

Image gray(int w, int h) {
    Image img;
    img.allocate(w, h);
    for (std::size_t i = 0; i < img.y.size(); ++i) img.y[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::size_t i = 0; i < img.u.size(); ++i) {
        img.u[i] = static_cast<std::uint8_t>(i * 5 + 11);
        img.v[i] = static_cast<std::uint8_t>(255 - i * 3);
    }
    return img;
}

// Caps ---------------------------------------------------------------------

struct CapsCase {
    const char* input;       // fields added to video/x-raw,format=...,framerate=30/1
    const char* downstream;  // the capsfilter after the element
    int width, height, par_n, par_d;
};

// The sizes and pixel aspect ratios videoscale negotiates for these, checked
// against videoscale by the test as well.
const CapsCase kCapsCases[] = {
    // The downstream size open in one direction: the display aspect is kept
    // by the pixel aspect ratio, the other size by the input's.
    {"width=320,height=240", "video/x-raw,width=640", 640, 240, 1, 2},
    {"width=320,height=240", "video/x-raw,height=100", 320, 100, 5, 12},
    {"width=320,height=240,pixel-aspect-ratio=4/3", "video/x-raw,width=101", 101, 240, 1280, 303},
    {"width=35,height=17", "video/x-raw,height=9", 35, 9, 9, 17},
    // A fixed pixel aspect ratio: the open size keeps the display aspect.
    {"width=320,height=240,pixel-aspect-ratio=4/3", "video/x-raw,pixel-aspect-ratio=1/1", 427, 240,
     1, 1},
    {"width=1366,height=767", "video/x-raw,width=640,pixel-aspect-ratio=1/1", 640, 359, 1, 1},
    {"width=35,height=17", "video/x-raw,width=9,pixel-aspect-ratio=1/1", 9, 4, 1, 1},
    {"width=320,height=240", "video/x-raw,width=[100,200],pixel-aspect-ratio=1/1", 200, 150, 1, 1},
    {"width=320,height=240", "video/x-raw,width=[100,200],height=[50,60],pixel-aspect-ratio=1/1",
     100, 60, 1, 1},
    {"width=320,height=240,pixel-aspect-ratio=2/1", "video/x-raw,pixel-aspect-ratio=[1/1,3/2]", 427,
     240, 3, 2},
    // Both sizes fixed: the pixel aspect ratio adjusted.
    {"width=320,height=240", "video/x-raw,width=100,height=100", 100, 100, 4, 3},
    {"width=1920,height=1080", "video/x-raw,width=1280,height=720", 1280, 720, 1, 1},
    {"width=35,height=17", "video/x-raw,width=17,height=35", 17, 35, 1225, 289},
    {"width=320,height=240", "video/x-raw,width=100,height=100,pixel-aspect-ratio=1/1", 100, 100, 1,
     1},
    // Ranges.
    {"width=320,height=240", "video/x-raw,width=[100,200]", 200, 240, 8, 5},
    {"width=320,height=240", "video/x-raw,height=[50,60]", 320, 60, 1, 4},
    {"width=320,height=240", "video/x-raw,width=[100,200],height=[100,200]", 200, 200, 4, 3},
    {"width=320,height=240", "video/x-raw,height=100,pixel-aspect-ratio=[1/2,2/1]", 267, 100, 1, 2},
    {"width=320,height=240", "video/x-raw,pixel-aspect-ratio=[1/1,2/1],height=[100,200]", 267, 200,
     1, 1},
    {"width=320,height=240", "video/x-raw,width=100,height=[50,60]", 100, 60, 4, 5},
    {"width=1920,height=1080", "video/x-raw,width=[2,720],height=[2,576]", 720, 576, 64, 45},
};

TEST(VframeScaleCaps, NegotiatesAsVideoscaleDoes) {
    for (const char* format : {"I420", "YV12"})
        for (const CapsCase& c : kCapsCases) {
            SCOPED_TRACE(std::string(format) + " " + c.input + " -> " + c.downstream);
            const std::string input =
                std::string("video/x-raw,format=") + format + ",framerate=30/1," + c.input;
            GstCaps* caps[2] = {};
            int i = 0;
            for (const char* element : {"videoscale", "vframescale"}) {
                ElementRun run(element, input, c.downstream);
                GstVideoInfo info;
                GstCaps* in_caps = gst_caps_from_string(input.c_str());
                ASSERT_TRUE(gst_video_info_from_caps(&info, in_caps));
                gst_caps_unref(in_caps);
                Image in = gray(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
                ASSERT_EQ(run.push(buffer_of(in, GST_VIDEO_INFO_FORMAT(&info))), GST_FLOW_OK)
                    << element;
                const Image out = run.pull();
                caps[i++] = run.output_caps();
                EXPECT_EQ(size_of(out), std::to_string(c.width) + "x" + std::to_string(c.height))
                    << element;
            }
            ASSERT_NE(caps[0], nullptr);
            ASSERT_NE(caps[1], nullptr);
            // videoscale converts colours where the output's default
            // colorimetry differs from the input's; vframescale names the
            // input's in its output caps instead. Apart from that the caps
            // are videoscale's.
            GstVideoInfo in_info, out_info;
            GstCaps* in_caps = gst_caps_from_string(input.c_str());
            ASSERT_TRUE(gst_video_info_from_caps(&in_info, in_caps));
            gst_caps_unref(in_caps);
            ASSERT_TRUE(gst_video_info_from_caps(&out_info, caps[1]));
            EXPECT_TRUE(
                gst_video_colorimetry_is_equal(&in_info.colorimetry, &out_info.colorimetry));
            EXPECT_EQ(in_info.chroma_site, out_info.chroma_site);
            GstCaps* ours = gst_caps_copy(caps[1]);
            gst_structure_remove_fields(gst_caps_get_structure(ours, 0), "colorimetry",
                                        "chroma-site", nullptr);
            EXPECT_TRUE(gst_caps_is_equal(caps[0], ours))
                << "videoscale:  " << caps_text(caps[0]) << "\nvframescale: " << caps_text(caps[1]);
            gst_caps_unref(ours);
            GstStructure* s = gst_caps_get_structure(caps[1], 0);
            int n = 1, d = 1;  // none in the caps is 1/1
            gst_structure_get_fraction(s, "pixel-aspect-ratio", &n, &d);
            EXPECT_EQ(std::to_string(n) + "/" + std::to_string(d),
                      std::to_string(c.par_n) + "/" + std::to_string(c.par_d));
            EXPECT_STREQ(gst_structure_get_string(s, "format"), format);
            gst_caps_unref(caps[0]);
            gst_caps_unref(caps[1]);
        }
}

// Pictures -----------------------------------------------------------------

// Where the source has a block of white noise (smpte's lower right corner):
// the first column and row of it, or the size where there is none. Pixels
// that differ from their left and upper neighbours alike are noise; a row or
// column with many of them belongs to the block.
struct NoiseBlock {
    int x = 0, y = 0;
};

NoiseBlock noise_block(const Image& in) {
    const int w = in.width, h = in.height;
    std::vector<int> rows(h, 0), cols(w, 0);
    for (int y = 1; y < h; ++y)
        for (int x = 1; x < w; ++x) {
            const std::uint8_t p = in.y[y * w + x];
            if (p != in.y[y * w + x - 1] && p != in.y[(y - 1) * w + x]) {
                ++rows[y];
                ++cols[x];
            }
        }
    NoiseBlock b{w, h};
    for (int y = 0; y < h && b.y == h; ++y)
        if (rows[y] > w / 8) b.y = y;
    for (int x = 0; x < w && b.x == w; ++x)
        if (cols[x] > h / 8) b.x = x;
    return b;
}

// PSNR of two planes of the same size, leaving out the samples that come
// from the source's noise block (with a margin of two source pixels):
// resamplers of different footprints disagree on white noise whatever their
// quality, and videoscale's bilinear widens its footprint when shrinking.
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w, int h,
            int sw, int sh, NoiseBlock noise) {
    double sum = 0;
    std::size_t n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double sx = (x + 1.0) * sw / w, sy = (y + 1.0) * sh / h;
            if (sx >= noise.x - 2 && sy >= noise.y - 2) continue;
            const double d = static_cast<double>(a[y * w + x]) - b[y * w + x];
            sum += d * d;
            ++n;
        }
    const double mse = n ? sum / static_cast<double>(n) : 0;
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST(VframeScalePicture, BilinearIsCloseToVideoscale) {
    struct Case {
        int sw, sh;
        const char* to;
    };
    // Factors up to 2 (enlarging) and 1.5 (shrinking). Both elements line up
    // the pixel centres of the two sizes in every plane, chroma sited at the
    // centre of each 2x2 block of luma (videoscale's default); what is left
    // is videoscale's bilinear footprint, wider than two samples at sharp
    // edges and wider still when shrinking by more: luma agrees at 38 dB or
    // more, chroma at 34 dB or more (the smallest frame, all edges, lowest).
    const Case cases[] = {{1920, 1080, "video/x-raw,width=1280,height=720"},
                          {640, 480, "video/x-raw,width=1024,height=768"},
                          {1280, 720, "video/x-raw,width=1920,height=1080"},
                          {1366, 767, "video/x-raw,width=640,height=359"},
                          {35, 17, "video/x-raw,width=51,height=25"},
                          {320, 240, "video/x-raw,width=480,height=360"}};
    for (const char* pattern : {"smpte", "ball"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pattern) + " " + std::to_string(c.sw) + "x" +
                         std::to_string(c.sh) + " -> " + c.to);
            const Image in = test_pattern(pattern, c.sw, c.sh);
            // The colorimetry named, so that videoscale converts no colours.
            const std::string colours = ",colorimetry=bt709";
            const std::string to = c.to + colours;
            const Image ours = resized("vframescale method=bilinear", "I420", in, to, {}, colours);
            const Image theirs = resized("videoscale method=bilinear", "I420", in, to, {}, colours);
            ASSERT_EQ(size_of(ours), size_of(theirs));
            const NoiseBlock noise = noise_block(in);
            const NoiseBlock chroma_noise{noise.x / 2, noise.y / 2};
            const double y =
                psnr(ours.y, theirs.y, ours.width, ours.height, in.width, in.height, noise);
            const double u =
                psnr(ours.u, theirs.u, ours.cw(), ours.ch(), in.cw(), in.ch(), chroma_noise);
            const double v =
                psnr(ours.v, theirs.v, ours.cw(), ours.ch(), in.cw(), in.ch(), chroma_noise);
            const NoiseBlock none{in.width, in.height};
            std::printf("%-5s %4dx%-4d -> %-34s PSNR Y %.1f U %.1f V %.1f dB (whole Y %.1f)\n",
                        pattern, c.sw, c.sh, c.to, y, u, v,
                        psnr(ours.y, theirs.y, ours.width, ours.height, in.width, in.height, none));
            EXPECT_GE(y, 36.0) << "Y";
            EXPECT_GE(u, 30.0) << "U";
            EXPECT_GE(v, 30.0) << "V";
        }
}

// Frames with chroma pairs (NV12, NV21, made by videoconvert from the I420
// frames, a lossless reordering) are resized to the same visible samples as
// the I420 frames, by every method, shrinking and enlarging, odd sizes
// included: the pairs are filtered as two channels of their own.
TEST(VframeScalePicture, ChromaPairsGiveThePlanarSamples) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{1366, 767, 1280, 720}, {320, 240, 176, 144}, {35, 17, 64, 49}};
    for (const char* method : {"nearest-neighbour", "bilinear", "area", "cubic", "auto"})
        for (const Case& c : cases)
            for (const char* format : {"NV12", "NV21"}) {
                const std::string source =
                    "videotestsrc num-buffers=1 pattern=ball ! video/x-raw,format=I420,width=" +
                    std::to_string(c.sw) + ",height=" + std::to_string(c.sh) + " ! ";
                const std::string scale = std::string("vframescale method=") + method +
                                          " ! video/x-raw,width=" + std::to_string(c.dw) +
                                          ",height=" + std::to_string(c.dh);
                SCOPED_TRACE(std::string(format) + " " + method + " " + std::to_string(c.sw) + "x" +
                             std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" +
                             std::to_string(c.dh));
                const Image planar = first_frame(source + scale + " ! appsink name=sink");
                const Image pairs =
                    first_frame(source + "videoconvert ! video/x-raw,format=" + format + " ! " +
                                scale + ",format=" + format + " ! appsink name=sink");
                EXPECT_EQ(size_of(pairs), std::to_string(c.dw) + "x" + std::to_string(c.dh));
                EXPECT_TRUE(pairs == planar);
            }
}

// Whatever the size in the templates, the smallest and largest included.
TEST(VframeScalePicture, EqualCapsPassTheBufferThrough) {
    const std::pair<int, int> sizes[] = {{35, 17}, {1, 1}, {1, 64}, {16384, 2}};
    for (const char* format : {"I420", "YV12", "NV12"})
        for (const auto& [w, h] : sizes) {
            const Image in = gray(w, h);
            SCOPED_TRACE(std::string(format) + " " + size_of(in));
            for (const std::string& downstream :
                 {std::string("video/x-raw"),
                  "video/x-raw,width=" + std::to_string(w) + ",height=" + std::to_string(h)}) {
                ElementRun run("vframescale method=cubic", caps_for(format, in), downstream);
                GstBuffer* buffer = buffer_of(in, gst_video_format_from_string(format));
                gst_buffer_ref(buffer);
                ASSERT_EQ(run.push(buffer), GST_FLOW_OK);
                GstBuffer* out = gst_harness_pull(run.harness());
                EXPECT_EQ(out, buffer) << downstream;
                GstElement* e = run.element();
                EXPECT_TRUE(gst_base_transform_is_passthrough(GST_BASE_TRANSFORM(e)));
                gst_object_unref(e);
                gst_buffer_unref(out);
                gst_buffer_unref(buffer);
            }
        }
}

// The library's resize of a packed image, every plane at its exact size.
Image library_resize(const Image& in, int w, int h, int filter, unsigned flags = 0) {
    Image out;
    out.allocate(w, h);
    Image src = in;
    const vframe_image s = {VFRAME_I420,
                            in.width,
                            in.height,
                            {src.y.data(), src.u.data(), src.v.data()},
                            {in.width, in.cw(), in.cw()}};
    vframe_image d = {
        VFRAME_I420, w, h, {out.y.data(), out.u.data(), out.v.data()}, {w, out.cw(), out.cw()}};
    EXPECT_EQ(vframe_scale(&s, nullptr, &d, filter, flags), VFRAME_OK);
    return out;
}

TEST(VframeScalePicture, EveryMethodReachesTheLibrary) {
    struct Method {
        const char* name;
        int shrink, grow;  // the library's interpolation value for each direction
    };
    const Method methods[] = {
        {"nearest", 1, 1}, {"bilinear", 2, 2}, {"cubic", 3, 3}, {"area", 4, 4}, {"auto", 4, 2}};
    struct Size {
        int sw, sh, dw, dh;
        bool shrink;  // in both directions
    };
    const Size sizes[] = {{640, 480, 200, 150, true},
                          {1366, 767, 35, 17, true},
                          {35, 17, 100, 51, false},
                          {320, 240, 150, 480, false}};
    for (const Size& z : sizes) {
        const Image in = test_pattern("smpte", z.sw, z.sh);
        const std::string to =
            "video/x-raw,width=" + std::to_string(z.dw) + ",height=" + std::to_string(z.dh);
        std::vector<Image> outputs;
        for (const Method& m : methods) {
            SCOPED_TRACE(std::string(m.name) + " " + size_of(in) + " -> " + to);
            const Image out = resized(std::string("vframescale method=") + m.name, "YV12", in, to);
            EXPECT_TRUE(out == library_resize(in, z.dw, z.dh, z.shrink ? m.shrink : m.grow));
            outputs.push_back(out);
        }
        // The four methods give four different pictures (growing in both
        // directions the library's area resize is its bilinear one).
        const std::size_t n = z.dw > z.sw && z.dh > z.sh ? 3 : 4;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b)
                EXPECT_FALSE(outputs[a] == outputs[b])
                    << methods[a].name << " and " << methods[b].name << " " << to;
    }
}

TEST(VframeScalePicture, MethodChangesApplyFromTheNextFrame) {
    const Image in = test_pattern("smpte", 320, 240);
    ElementRun run("vframescale method=bilinear", caps_for("I420", in),
                   "video/x-raw,width=200,height=150");
    GstElement* e = run.element();
    const struct {
        const char* method;
        int interpolation;
    } steps[] = {{"bilinear", 2}, {"nearest", 1}, {"area", 4}, {"auto", 4}, {"cubic", 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.method);
        gst_util_set_object_arg(G_OBJECT(e), "method", step.method);
        ASSERT_EQ(run.push(buffer_of(in, GST_VIDEO_FORMAT_I420)), GST_FLOW_OK);
        EXPECT_TRUE(run.pull() == library_resize(in, 200, 150, step.interpolation));
    }
    gst_object_unref(e);
}

// grid=centre (the default) and grid=corner are the library's two mappings.
// Nearest, bilinear and cubic differ between them; area, whose edges lie on
// the pixel edges in either grid, differs only along an axis that grows
// (where it is bilinear). A change applies from the next frame.
TEST(VframeScalePicture, GridChoosesTheLibrarysMapping) {
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{640, 480, 200, 150}, {35, 17, 100, 51}, {1366, 767, 853, 480}};
    const struct {
        const char* name;
        int filter;
    } methods[] = {{"nearest", VFRAME_FILTER_NEAREST},
                   {"bilinear", VFRAME_FILTER_BILINEAR},
                   {"cubic", VFRAME_FILTER_CUBIC},
                   {"area", VFRAME_FILTER_AREA}};
    for (const Size& z : sizes) {
        const Image in = test_pattern("smpte", z.sw, z.sh);
        const std::string to =
            "video/x-raw,width=" + std::to_string(z.dw) + ",height=" + std::to_string(z.dh);
        for (const auto& m : methods) {
            SCOPED_TRACE(std::string(m.name) + " " + size_of(in) + " -> " + to);
            const std::string element = std::string("vframescale method=") + m.name;
            const Image centre = resized(element, "I420", in, to);
            const Image corner = resized(element + " grid=corner", "I420", in, to);
            EXPECT_TRUE(centre == library_resize(in, z.dw, z.dh, m.filter));
            EXPECT_TRUE(resized(element + " grid=centre", "I420", in, to) == centre);
            EXPECT_TRUE(corner == library_resize(in, z.dw, z.dh, m.filter, VFRAME_GRID_CORNER));
            const bool shrinks = z.dw < z.sw && z.dh < z.sh;
            EXPECT_EQ(centre == corner, m.filter == VFRAME_FILTER_AREA && shrinks);
        }
    }
    const Image in = test_pattern("smpte", 320, 240);
    ElementRun run("vframescale method=bilinear", caps_for("YV12", in),
                   "video/x-raw,width=200,height=150");
    GstElement* e = run.element();
    const struct {
        const char* grid;
        unsigned flags;
    } steps[] = {{"corner", VFRAME_GRID_CORNER}, {"centre", 0}, {"corner", VFRAME_GRID_CORNER}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.grid);
        gst_util_set_object_arg(G_OBJECT(e), "grid", step.grid);
        ASSERT_EQ(run.push(buffer_of(in, GST_VIDEO_FORMAT_YV12)), GST_FLOW_OK);
        EXPECT_TRUE(run.pull() == library_resize(in, 200, 150, VFRAME_FILTER_BILINEAR, step.flags));
    }
    gst_object_unref(e);
}

// FFmpeg's area scaler (scale=W:H:flags=area) on a 1920x1080 frame of its
// testsrc2: vframescale's area resize agrees at 60 dB or more on every plane,
// at odd and tiny sizes too, where each chroma plane has its own exact size;
// where FFmpeg's rounding strays from the exact mean, the element keeps to
// the exact mean (resize_quality.h).
TEST(VframeScalePicture, AreaAgreesWithFFmpegOnEveryPlane) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    char folder[] = "/tmp/vframescale-ffmpeg-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder, src = dir + "/src.yuv", theirs = dir + "/theirs.yuv";
    auto read_all = [](const std::string& path) {
        std::vector<std::uint8_t> bytes;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::uint8_t buffer[65536];
            std::size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
        }
        return bytes;
    };
    const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
    ASSERT_EQ(std::system((ffmpeg +
                           "-f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v 1 "
                           "-pix_fmt yuv420p -f rawvideo '" +
                           src + "'")
                              .c_str()),
              0);
    Image in;
    in.allocate(1920, 1080);
    const std::vector<std::uint8_t> raw = read_all(src);
    ASSERT_EQ(raw.size(), in.y.size() + 2 * in.u.size());
    std::copy_n(raw.begin(), in.y.size(), in.y.begin());
    std::copy_n(raw.begin() + in.y.size(), in.u.size(), in.u.begin());
    std::copy_n(raw.begin() + in.y.size() + in.u.size(), in.v.size(), in.v.begin());
    const std::pair<int, int> sizes[] = {{853, 480}, {854, 480}, {3, 3}};
    for (const auto& [w, h] : sizes) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        ASSERT_EQ(std::system((ffmpeg + "-f rawvideo -pix_fmt yuv420p -s 1920x1080 -i '" + src +
                               "' -vf scale=" + std::to_string(w) + ":" + std::to_string(h) +
                               ":flags=area -f rawvideo -pix_fmt yuv420p '" + theirs + "'")
                                  .c_str()),
                  0);
        const Image ours =
            resized("vframescale method=area", "I420", in,
                    "video/x-raw,width=" + std::to_string(w) + ",height=" + std::to_string(h));
        const std::vector<std::uint8_t> reference = read_all(theirs);
        ASSERT_EQ(reference.size(), ours.y.size() + 2 * ours.u.size());
        std::vector<std::uint8_t> packed = ours.y;
        packed.insert(packed.end(), ours.u.begin(), ours.u.end());
        packed.insert(packed.end(), ours.v.begin(), ours.v.end());
        vframe_test::expect_area_like_ffmpeg("vframescale method=area", raw.data(), 1920, 1080,
                                             packed.data(), reference.data(), w, h);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(VframeScalePicture, SizesAtTheLimitsAreResizedWhole) {
    // The smallest frames (chroma of one sample), the widest and the
    // highest: every output byte is the library's, the last chroma column
    // and row of odd sizes included.
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{2, 2, 3, 3}, {3, 3, 2, 2},     {2, 2, 64, 48},      {64, 48, 2, 2},
                          {5, 3, 9, 5}, {16384, 2, 2, 2}, {2, 16384, 3, 8192}, {16, 16, 16384, 4}};
    for (const Size& z : sizes)
        for (const char* method : {"nearest", "bilinear"}) {
            const Image in = gray(z.sw, z.sh);
            const std::string to =
                "video/x-raw,width=" + std::to_string(z.dw) + ",height=" + std::to_string(z.dh);
            SCOPED_TRACE(std::string(method) + " " + size_of(in) + " -> " + to);
            const Image out = resized(std::string("vframescale method=") + method, "I420", in, to);
            EXPECT_TRUE(out == library_resize(in, z.dw, z.dh, method[0] == 'n' ? 1 : 2));
        }
}

TEST(VframeScalePicture, ThreadsGiveTheSingleThreadBytes) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{1920, 1080, 1280, 720}, {1366, 767, 640, 359}, {35, 17, 100, 51}};
    for (const Case& c : cases) {
        const Image in = test_pattern("ball", c.sw, c.sh);
        const std::string to =
            "video/x-raw,width=" + std::to_string(c.dw) + ",height=" + std::to_string(c.dh);
        for (const char* method : {"bilinear", "area"}) {
            const std::string one = std::string("vframescale method=") + method;
            const Image expected = resized(one + " threads=1", "I420", in, to);
            for (int threads : {2, 3, 4}) {
                SCOPED_TRACE(one + " threads=" + std::to_string(threads) + " " + to);
                const int process_count = GetThreadCount();
                ElementRun run(one + " threads=" + std::to_string(threads), caps_for("I420", in),
                               to);
                for (int frame = 0; frame < 3; ++frame) {
                    ASSERT_EQ(run.push(buffer_of(in, GST_VIDEO_FORMAT_I420)), GST_FLOW_OK);
                    EXPECT_TRUE(run.pull() == expected) << "frame " << frame;
                }
                // The count is the element's own: the process-wide one is
                // left alone.
                EXPECT_EQ(GetThreadCount(), process_count);
            }
        }
    }
}

// Padded buffers -----------------------------------------------------------

TEST(VframeScalePadding, PaddedInputGivesThePackedBytes) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{640, 480, 200, 150}, {35, 17, 100, 51}, {1366, 767, 640, 359}};
    const Padding pads[] = {
        {0, 0, 0},     // packed
        {28, 14, 0},   // chroma strides half the Y stride
        {29, 15, 64},  // the same for an odd Y stride, planes apart
        {12, 40, 0},   // chroma strides beyond half the Y stride
        {1, 0, 4096},  // Y stride only, planes a page apart
    };
    for (const Case& c : cases)
        for (const char* format : {"I420", "YV12"}) {
            const Image in = test_pattern("smpte", c.sw, c.sh);
            const std::string to =
                "video/x-raw,width=" + std::to_string(c.dw) + ",height=" + std::to_string(c.dh);
            const Image packed = resized("vframescale method=cubic", format, in, to);
            for (const Padding& p : pads) {
                SCOPED_TRACE(std::string(format) + " " + size_of(in) + " -> " + to + " padding " +
                             std::to_string(p.y_extra) + "/" + std::to_string(p.chroma_extra) +
                             "/" + std::to_string(p.gap));
                EXPECT_TRUE(resized("vframescale method=cubic", format, in, to, p) == packed);
            }
        }
}

TEST(VframeScalePadding, PaddedOutputPoolGivesThePackedBytes) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{640, 480, 200, 150}, {35, 17, 100, 51}, {320, 240, 1366, 767}};
    struct Align {
        guint right;
        guint stride_align;  // for every plane, a mask: 63 aligns to 64
    };
    const Align aligns[] = {{0, 63}, {0, 127}, {24, 0}, {7, 15}};
    for (const Case& c : cases)
        for (const char* format : {"I420", "YV12"}) {
            const Image in = test_pattern("ball", c.sw, c.sh);
            const std::string to =
                "video/x-raw,width=" + std::to_string(c.dw) + ",height=" + std::to_string(c.dh);
            const Image packed = resized("vframescale method=bilinear", format, in, to);
            for (const Align& a : aligns) {
                SCOPED_TRACE(std::string(format) + " " + size_of(in) + " -> " + to +
                             " padding right " + std::to_string(a.right) + " stride mask " +
                             std::to_string(a.stride_align));
                // Padded strides, given by a video meta.
                vframe_gst_test::PoolOffer offer;
                offer.align.padding_right = a.right;
                for (guint& s : offer.align.stride_align) s = a.stride_align;
                ElementRun run("vframescale method=bilinear", caps_for(format, in), to,
                               [&offer](GstHarness* h) {
                                   gst_pad_add_probe(h->sinkpad,
                                                     GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
                                                     vframe_gst_test::offer_pool, &offer, nullptr);
                               });
                ASSERT_EQ(run.push(buffer_of(in, gst_video_format_from_string(format))),
                          GST_FLOW_OK);
                GstBuffer* out = gst_harness_pull(run.harness());
                ASSERT_NE(out, nullptr);
                EXPECT_TRUE(offer.used);
                // The output really is padded: its video meta has a Y stride
                // beyond the width.
                GstVideoMeta* meta = gst_buffer_get_video_meta(out);
                ASSERT_NE(meta, nullptr);
                EXPECT_GT(meta->stride[0], c.dw);
                GstCaps* caps = run.output_caps();
                EXPECT_TRUE(image_of(out, caps) == packed);
                gst_caps_unref(caps);
                gst_buffer_unref(out);
            }
        }
}

// Refused caps ---------------------------------------------------------------

struct Outcome {
    bool error = false;
    std::string source;  // the element that posted the error
    std::string text;    // message and debug text
};

Outcome play(const std::string& desc) {
    Outcome o;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(desc.c_str(), &error);
    if (!pipeline) {
        ADD_FAILURE() << desc << ": " << error->message;
        g_error_free(error);
        return o;
    }
    // A pipeline can parse with a recoverable error (elements it could not
    // link yet); it still runs, and its bus tells the outcome.
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    if (!msg) {
        ADD_FAILURE() << desc << ": neither an error nor the end of the stream";
    } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
        o.error = true;
        o.source = GST_OBJECT_NAME(GST_MESSAGE_SRC(msg));
        o.text = vframe_gst_test::message_text(msg);
    }
    if (msg) gst_message_unref(msg);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return o;
}

TEST(VframeScaleRefusal, BadCapsFailNegotiationAtTheSource) {
    struct Case {
        const char* input;       // caps of the source
        const char* downstream;  // caps after the element
        const char* source;      // element that reports it
        const char* text;        // part of its message
    };
    const Case cases[] = {
        // A format the library does not take is not offered: the element
        // cannot be linked to the capsfilter, and the source says so.
        {"video/x-raw,format=RGB,width=64,height=48", "video/x-raw", "src", "not-linked"},
        {"video/x-raw,format=I420,width=64,height=48", "video/x-raw,format=RGB", "src",
         "not-linked"},
        {"video/x-raw,format=NV16,width=64,height=48", "video/x-raw,format=NV16", "src",
         "not-linked"},
        // No conversion between the formats it takes: both pads have one.
        {"video/x-raw,format=NV12,width=64,height=48", "video/x-raw,format=I420", "src",
         "not-linked"},
        // Sizes beyond the templates' 16384 on either side: not offered either.
        {"video/x-raw,format=YV12,width=16385,height=4", "video/x-raw,width=64", "src",
         "not-linked"},
        {"video/x-raw,format=I420,width=64,height=48", "video/x-raw,width=64,height=20000", "src",
         "not-linked"},
    };
    for (const Case& c : cases) {
        const std::string desc = std::string("videotestsrc name=src num-buffers=2 ! ") + c.input +
                                 " ! vframescale name=under_test ! " + c.downstream + " ! fakesink";
        SCOPED_TRACE(desc);
        const Outcome o = play(desc);
        EXPECT_TRUE(o.error);
        EXPECT_EQ(o.source, c.source) << o.text;
        EXPECT_NE(o.text.find(c.text), std::string::npos) << o.text;
    }
}

TEST(VframeScaleRefusal, CapsOfNoSizeAreRefused) {
    // Caps the video library cannot read at all, pushed straight at the
    // element: refused, nothing processed.
    for (const char* caps : {"video/x-raw,format=I420,width=0,height=48,framerate=30/1",
                             "video/x-raw,format=I420,height=48,framerate=30/1",
                             "video/x-raw,format=BGRx,width=64,height=48,framerate=30/1"}) {
        SCOPED_TRACE(caps);
        GstHarness* h = gst_harness_new("vframescale");
        gst_harness_set_src_caps_str(h, caps);
        EXPECT_EQ(gst_harness_push(h, gst_buffer_new_allocate(nullptr, 64 * 48 * 4, nullptr)),
                  GST_FLOW_NOT_NEGOTIATED);
        EXPECT_EQ(gst_harness_buffers_received(h), 0u);
        gst_harness_teardown(h);
    }
}

}  // namespace
