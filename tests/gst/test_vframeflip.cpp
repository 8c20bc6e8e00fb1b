// vframeflip against videoflip: the same input frames through both elements
// give the same visible samples and the same output caps, for every method, on
// even, odd and tiny sizes, with default and padded strides on either side;
// the worker pool gives the same bytes; bad caps fail negotiation with a
// message.
#include <glib/gstdio.h>
#include <gst/app/gstappsink.h>
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

#include "gst_test_util.h"
#include "thread_Parallel/WorkThreadPool.h"

namespace {

using vframe_gst_test::caps_text;

struct Method {
    const char* nick;       // vframeflip's method (videoflip's method nick)
    const char* direction;  // videoflip's video-direction for it
    bool quarter_turn;      // width and height exchanged (the transposes too)
};

// videoflip is driven by video-direction: its deprecated method property set
// before the first caps is not applied by this GStreamer version.
const Method kMethods[] = {
    {"clockwise", "90r", true},
    {"rotate-180", "180", false},
    {"counterclockwise", "90l", true},
    {"horizontal-flip", "horiz", false},
    {"vertical-flip", "vert", false},
    {"upper-left-diagonal", "ul-lr", true},
    {"upper-right-diagonal", "ur-ll", true},
};

struct Size {
    int width, height;
};

// The odd sizes exercise chroma rounding, since 4:2:0 planes halve each side and round up: 35x17
// has 18x9 chroma, 1366x767 has 683x384, and 1x1 still has one sample in each chroma plane.
const Size kSizes[] = {{1920, 1080}, {1366, 767}, {35, 17}, {1, 1}, {2, 3}};

std::string size_name(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

GstCaps* video_caps(GstVideoFormat format, Size s, const char* extra = "") {
    const std::string text =
        vframe_gst_test::raw_caps(gst_video_format_to_string(format), s.width, s.height, extra);
    return gst_caps_from_string(text.c_str());
}

// A frame of random bytes (padding included) from a fixed seed. Padded: the
// planes start off the buffer's start with gaps between them, and each plane
// has a stride of its own that follows neither the width nor the Y stride.
GstBuffer* make_frame(GstVideoFormat format, Size s, bool padded, std::uint32_t seed) {
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, s.width, s.height);
    gsize offset[GST_VIDEO_MAX_PLANES] = {};
    gint stride[GST_VIDEO_MAX_PLANES] = {};
    gsize size = 0;
    for (guint p = 0; p < GST_VIDEO_INFO_N_PLANES(&info); ++p) {
        if (padded) {
            // Component p lies in plane p or has its size (YV12's U): the row's
            // bytes, twice the samples for the chroma pairs of NV12 and NV21.
            const int row =
                GST_VIDEO_INFO_COMP_WIDTH(&info, p) * GST_VIDEO_INFO_COMP_PSTRIDE(&info, p);
            stride[p] = row + 37 + 14 * static_cast<int>(p);
            offset[p] = size + 48 + 16 * p;
            size = offset[p] + static_cast<gsize>(stride[p]) * GST_VIDEO_INFO_COMP_HEIGHT(&info, p);
        } else {
            stride[p] = GST_VIDEO_INFO_PLANE_STRIDE(&info, p);
            offset[p] = GST_VIDEO_INFO_PLANE_OFFSET(&info, p);
        }
    }
    if (!padded) size = GST_VIDEO_INFO_SIZE(&info);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::mt19937 random(seed);
    for (gsize i = 0; i < size; ++i) map.data[i] = static_cast<guint8>(random());
    gst_buffer_unmap(buffer, &map);
    if (padded)
        gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, s.width, s.height,
                                       GST_VIDEO_INFO_N_PLANES(&info), offset, stride);
    return buffer;
}

// One element between a harness's pads, with a bus for its messages.
GstHarness* harness_of(const char* factory,
                       const std::vector<std::pair<const char*, std::string>>& props) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    EXPECT_NE(element, nullptr) << factory;
    for (const auto& [name, value] : props)
        gst_util_set_object_arg(G_OBJECT(element), name, value.c_str());
    GstHarness* h = gst_harness_new_with_element(element, "sink", "src");
    gst_object_unref(element);
    return h;
}

class Element {
public:
    // padded_output: downstream offers a pool of buffers with padding around
    // the picture and 64-byte aligned strides.
    explicit Element(const char* factory,
                     const std::vector<std::pair<const char*, std::string>>& props,
                     bool padded_output = false)
        : run_(harness_of(factory, props)) {
        if (padded_output) {
            offer_.align.padding_top = 2;
            offer_.align.padding_left = 6;
            offer_.align.padding_right = 26;
            offer_.align.padding_bottom = 4;
            for (auto& a : offer_.align.stride_align) a = 63;
            gst_pad_add_probe(harness()->sinkpad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
                              vframe_gst_test::offer_pool, &offer_, nullptr);
        }
    }

    GstHarness* harness() { return run_.harness(); }
    GstElement* element() { return harness()->element; }
    void set_caps(GstCaps* caps) { gst_harness_set_src_caps(harness(), caps); }  // takes caps
    void tag(const char* orientation, GstTagScope scope = GST_TAG_SCOPE_STREAM) {
        GstTagList* tags = gst_tag_list_new(GST_TAG_IMAGE_ORIENTATION, orientation, nullptr);
        gst_tag_list_set_scope(tags, scope);
        gst_harness_push_event(harness(), gst_event_new_tag(tags));
    }
    GstFlowReturn push(GstBuffer* buffer) {
        return gst_harness_push(harness(), buffer);
    }  // takes it
    GstBuffer* pull() { return gst_harness_pull(harness()); }
    // The caps of the output, or null before any.
    GstCaps* output_caps() { return gst_pad_get_current_caps(harness()->sinkpad); }
    // The text of the first message of the type on the bus, "" if none.
    std::string message(GstMessageType type) { return run_.message(type); }

private:
    vframe_gst_test::PoolOffer offer_;  // outlives the harness that may ask it
    vframe_gst_test::BusHarness run_;
};

// The visible samples of two frames agree, component by component.
testing::AssertionResult same_samples(GstBuffer* expected, GstCaps* expected_caps,
                                      GstBuffer* actual, GstCaps* actual_caps) {
    if (!expected || !actual) return testing::AssertionFailure() << "no output frame";
    GstVideoInfo ei, ai;
    if (!gst_video_info_from_caps(&ei, expected_caps) ||
        !gst_video_info_from_caps(&ai, actual_caps))
        return testing::AssertionFailure() << "output caps are not video caps";
    GstVideoFrame e, a;
    if (!gst_video_frame_map(&e, &ei, expected, GST_MAP_READ))
        return testing::AssertionFailure() << "cannot map the reference frame";
    if (!gst_video_frame_map(&a, &ai, actual, GST_MAP_READ)) {
        gst_video_frame_unmap(&e);
        return testing::AssertionFailure() << "cannot map the frame";
    }
    testing::AssertionResult result = testing::AssertionSuccess();
    for (int c = 0; c < 3 && result; ++c) {
        const int w = GST_VIDEO_FRAME_COMP_WIDTH(&e, c), h = GST_VIDEO_FRAME_COMP_HEIGHT(&e, c);
        if (w != GST_VIDEO_FRAME_COMP_WIDTH(&a, c) || h != GST_VIDEO_FRAME_COMP_HEIGHT(&a, c)) {
            result = testing::AssertionFailure()
                     << "component " << c << " is " << GST_VIDEO_FRAME_COMP_WIDTH(&a, c) << "x"
                     << GST_VIDEO_FRAME_COMP_HEIGHT(&a, c) << ", not " << w << "x" << h;
            break;
        }
        const auto* ep = static_cast<const guint8*>(GST_VIDEO_FRAME_COMP_DATA(&e, c));
        const auto* ap = static_cast<const guint8*>(GST_VIDEO_FRAME_COMP_DATA(&a, c));
        const int es = GST_VIDEO_FRAME_COMP_STRIDE(&e, c), as = GST_VIDEO_FRAME_COMP_STRIDE(&a, c);
        // Samples pstride bytes apart: 2 for the chroma pairs of NV12 and NV21.
        const int ek = GST_VIDEO_FRAME_COMP_PSTRIDE(&e, c),
                  ak = GST_VIDEO_FRAME_COMP_PSTRIDE(&a, c);
        for (int y = 0; y < h && result; ++y)
            for (int x = 0; x < w; ++x)
                if (ep[y * es + x * ek] != ap[y * as + x * ak]) {
                    result = testing::AssertionFailure()
                             << "component " << c << " row " << y << " column " << x << ": "
                             << int(ap[y * as + x * ak]) << ", videoflip "
                             << int(ep[y * es + x * ek]);
                    break;
                }
    }
    gst_video_frame_unmap(&a);
    gst_video_frame_unmap(&e);
    return result;
}

// Pushes the frames through both elements (after the tag, if any) and
// compares each output frame and the output caps.
void expect_same_output(Element& ours, Element& reference, GstCaps* caps,
                        const std::vector<GstBuffer*>& frames, const char* tag = nullptr) {
    // Setting caps consumes a reference, so each element gets an extra one and the caller still
    // owns its own.
    ours.set_caps(gst_caps_ref(caps));
    reference.set_caps(gst_caps_ref(caps));
    // The tag follows the caps but precedes the first buffer, so even frame 0 has to come out in
    // the tagged orientation.
    if (tag) {
        ours.tag(tag);
        reference.tag(tag);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Pushing consumes a reference. The one kept in frames leaves the buffer shared and
        // therefore not writable, so neither element may change in place the input the other one
        // reads.
        ASSERT_EQ(ours.push(gst_buffer_ref(frames[i])), GST_FLOW_OK) << "frame " << i;
        ASSERT_EQ(reference.push(gst_buffer_ref(frames[i])), GST_FLOW_OK) << "frame " << i;
        GstBuffer* a = ours.pull();
        GstBuffer* e = reference.pull();
        // The caps are fetched anew after each pull, because the output caps are settled when a
        // buffer goes through and may change between frames.
        GstCaps* ac = ours.output_caps();
        GstCaps* ec = reference.output_caps();
        ASSERT_NE(ac, nullptr);
        ASSERT_NE(ec, nullptr);
        // Equality covers every field, so a lost framerate or an aspect ratio left unturned fails
        // even when the samples agree.
        EXPECT_TRUE(gst_caps_is_equal(ac, ec))
            << "caps " << caps_text(ac) << ", videoflip " << caps_text(ec);
        EXPECT_TRUE(same_samples(e, ec, a, ac)) << "frame " << i;
        gst_caps_unref(ac);
        gst_caps_unref(ec);
        if (a) gst_buffer_unref(a);
        if (e) gst_buffer_unref(e);
    }
}

// The output frame's Y stride: shows whether the padded pool was used.
int output_stride(Element& run, GstBuffer* buffer) {
    GstCaps* caps = run.output_caps();
    GstVideoInfo info;
    gst_video_info_from_caps(&info, caps);
    gst_caps_unref(caps);
    GstVideoFrame frame;
    // A frame that cannot be mapped gives -1, which is below any expected stride and so fails the
    // caller's comparison.
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return -1;
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    gst_video_frame_unmap(&frame);
    return stride;
}

TEST(VframeFlip, MethodNicksAndValuesAreVideoflips) {
    GstElement* ours = gst_element_factory_make("vframeflip", nullptr);
    GstElement* theirs = gst_element_factory_make("videoflip", nullptr);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    auto enum_of = [](GstElement* e) {
        GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(e), "method");
        return G_PARAM_SPEC_ENUM(property)->enum_class;
    };
    auto values_of = [](GEnumClass* e) {
        std::vector<std::pair<int, std::string>> values;
        for (guint i = 0; i < e->n_values; ++i)
            values.emplace_back(e->values[i].value, e->values[i].value_nick);
        return values;
    };
    EXPECT_EQ(values_of(enum_of(ours)), values_of(enum_of(theirs)));
    gst_object_unref(ours);
    gst_object_unref(theirs);
}

struct FlipCase {
    Method method;
    GstVideoFormat format;
    Size size;
};

// GoogleTest finds this by its name and parameter types and uses it to print the case instead of a
// dump of its bytes.
void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.method.nick << " " << gst_video_format_to_string(c.format) << " " << size_name(c.size);
}

// Holds no state: every case builds its own elements, so no negotiated caps or pool carry over
// from one to the next.
class VframeFlipMatches : public testing::TestWithParam<FlipCase> {};

// Every combination of default and padded strides on the input and output.
TEST_P(VframeFlipMatches, VideoflipOnDefaultAndPaddedFrames) {
    const FlipCase& c = GetParam();
    for (const bool padded_in : {false, true})
        for (const bool padded_out : {false, true}) {
            SCOPED_TRACE(std::string(padded_in ? "padded" : "default") + " input, " +
                         (padded_out ? "padded" : "default") + " output");
            // Both elements are offered the same kind of pool, so the reference also runs with
            // padded output.
            Element ours("vframeflip", {{"method", c.method.nick}}, padded_out);
            Element reference("videoflip", {{"video-direction", c.method.direction}}, padded_out);
            // Two seeds give two different pictures, so an element that repeated its first output
            // would fail on frame 1.
            std::vector<GstBuffer*> frames = {make_frame(c.format, c.size, padded_in, 1),
                                              make_frame(c.format, c.size, padded_in, 2)};
            GstCaps* caps = video_caps(c.format, c.size);
            expect_same_output(ours, reference, caps, frames);
            if (padded_out) {
                // The pool's padding reached the element: strides beyond the default.
                GstBuffer* probe = make_frame(c.format, c.size, padded_in, 3);
                // The caps are still in force from the comparison, so one more buffer is enough.
                // The push takes it, hence no unref for probe.
                ASSERT_EQ(ours.push(probe), GST_FLOW_OK);
                GstBuffer* out = ours.pull();
                const int out_width = c.method.quarter_turn ? c.size.height : c.size.width;
                // For 35x17 turned clockwise the output is 17 wide and the bound is 17 + 26 + 6 =
                // 49, while the default stride would be 20. Passing shows that the proposed pool
                // was really used.
                EXPECT_GE(output_stride(ours, out), out_width + 26 + 6);
                gst_buffer_unref(out);
            }
            gst_caps_unref(caps);
            for (GstBuffer* b : frames) gst_buffer_unref(b);
        }
}

// Five methods, two formats and five sizes make 50 cases, each of which the test runs with four
// combinations of strides.
std::vector<FlipCase> flip_cases() {
    std::vector<FlipCase> cases;
    for (const Method& m : kMethods)
        for (const GstVideoFormat f : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12})
            for (const Size s : kSizes) cases.push_back({m, f, s});
    return cases;
}

std::string flip_case_name(const testing::TestParamInfo<FlipCase>& info) {
    std::string name = std::string(info.param.method.nick) + "_" +
                       gst_video_format_to_string(info.param.format) + "_" +
                       size_name(info.param.size);
    // Test names may hold only letters, digits and underscores, so the hyphens of the nicks are
    // replaced: rotate-180 on I420 at 35x17 becomes rotate_180_I420_35x17.
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, VframeFlipMatches, testing::ValuesIn(flip_cases()),
                         flip_case_name);

// automatic follows the image-orientation tag like videoflip with
// video-direction=auto, including the renegotiation a quarter turn needs.
TEST(VframeFlip, AutomaticFollowsTheOrientationTag) {
    for (const char* orientation :
         {"rotate-0", "rotate-90", "rotate-180", "rotate-270", "flip-rotate-0", "flip-rotate-90",
          "flip-rotate-180", "flip-rotate-270"})
        for (const Size s : {Size{35, 17}, Size{1366, 767}}) {
            SCOPED_TRACE(std::string(orientation) + " " + size_name(s));
            Element ours("vframeflip", {{"method", "automatic"}});
            Element reference("videoflip", {{"video-direction", "auto"}});
            std::vector<GstBuffer*> frames = {make_frame(GST_VIDEO_FORMAT_I420, s, true, 4)};
            GstCaps* caps = video_caps(GST_VIDEO_FORMAT_I420, s);
            expect_same_output(ours, reference, caps, frames, orientation);
            gst_caps_unref(caps);
            gst_buffer_unref(frames[0]);
        }
}

// Tags in sequence, global and stream scoped, and a new stream: as in
// videoflip the last orientation given counts, whatever its scope; each frame
// and its caps match videoflip's.
TEST(VframeFlip, AutomaticFollowsTagsInSequence) {
    const Size s{35, 17};
    Element ours("vframeflip", {{"method", "automatic"}});
    Element reference("videoflip", {{"video-direction", "auto"}});
    GstCaps* caps = video_caps(GST_VIDEO_FORMAT_I420, s);
    ours.set_caps(gst_caps_ref(caps));
    reference.set_caps(gst_caps_ref(caps));
    gst_caps_unref(caps);
    // The scopes alternate, so a global tag has to override a stream tag and the reverse. The null
    // entry stands for a new stream-start without any tag.
    const std::pair<const char*, GstTagScope> tags[] = {
        {"rotate-90", GST_TAG_SCOPE_GLOBAL},  {"rotate-180", GST_TAG_SCOPE_STREAM},
        {"rotate-270", GST_TAG_SCOPE_GLOBAL}, {"flip-rotate-0", GST_TAG_SCOPE_STREAM},
        {"rotate-270", GST_TAG_SCOPE_STREAM}, {nullptr, GST_TAG_SCOPE_STREAM}};
    // Checked against fixed numbers at the end, besides the comparison with videoflip: from 35x17,
    // rotate-90 and rotate-270 give 17x35, while rotate-180 and flip-rotate-0 keep 35x17.
    std::vector<std::pair<int, int>> sizes;
    for (const auto& [orientation, scope] : tags) {
        SCOPED_TRACE(orientation ? std::string(orientation) +
                                       (scope == GST_TAG_SCOPE_GLOBAL ? " global" : " stream")
                                 : std::string("stream-start"));
        if (orientation) {
            ours.tag(orientation, scope);
            reference.tag(orientation, scope);
        } else {
            gst_harness_push_event(ours.harness(), gst_event_new_stream_start("second"));
            gst_harness_push_event(reference.harness(), gst_event_new_stream_start("second"));
        }
        GstBuffer* in = make_frame(GST_VIDEO_FORMAT_I420, s, false, 5);
        ASSERT_EQ(ours.push(gst_buffer_ref(in)), GST_FLOW_OK);
        // The last push gives away the test's own reference, so in must not be used after it.
        ASSERT_EQ(reference.push(in), GST_FLOW_OK);
        GstBuffer* a = ours.pull();
        GstBuffer* e = reference.pull();
        GstCaps* ac = ours.output_caps();
        GstCaps* ec = reference.output_caps();
        EXPECT_TRUE(gst_caps_is_equal(ac, ec)) << caps_text(ac) << ", videoflip " << caps_text(ec);
        EXPECT_TRUE(same_samples(e, ec, a, ac));
        int w = 0, h = 0;
        gst_structure_get_int(gst_caps_get_structure(ac, 0), "width", &w);
        gst_structure_get_int(gst_caps_get_structure(ac, 0), "height", &h);
        sizes.emplace_back(w, h);
        gst_caps_unref(ac);
        gst_caps_unref(ec);
        gst_buffer_unref(a);
        gst_buffer_unref(e);
    }
    // The new stream keeps the last orientation.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                         {17, 35}, {35, 17}, {17, 35}, {35, 17}, {17, 35}, {17, 35}}));
}

// The nick of an element's enum property.
std::string enum_nick(GstElement* element, const char* property) {
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), property);
    GValue v = G_VALUE_INIT;
    g_value_init(&v, G_PARAM_SPEC_VALUE_TYPE(pspec));
    g_object_get_property(G_OBJECT(element), property, &v);
    const GEnumValue* e =
        g_enum_get_value(G_PARAM_SPEC_ENUM(pspec)->enum_class, g_value_get_enum(&v));
    g_value_unset(&v);
    return e ? e->value_nick : "?";
}

// video-direction (GstVideoDirection) takes every direction, the transposes
// included, with the same frames and caps as videoflip's, planar and with
// chroma pairs (which turn as pairs), on even, odd and
// tiny frames; method reads back the same setting.
TEST(VframeFlip, VideoDirectionMatchesVideoflip) {
    const Method identity = {"none", "identity", false};
    std::vector<Method> directions = {identity};
    directions.insert(directions.end(), std::begin(kMethods), std::end(kMethods));
    ASSERT_EQ(directions.size(), 8u);
    for (const GstVideoFormat f : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_NV12})
        for (const Method& m : directions)
            for (const Size s : {Size{1366, 767}, Size{35, 17}, Size{2, 3}}) {
                SCOPED_TRACE(std::string(gst_video_format_to_string(f)) + " " + m.direction + " " +
                             size_name(s));
                Element ours("vframeflip", {{"video-direction", m.direction}});
                Element reference("videoflip", {{"video-direction", m.direction}});
                EXPECT_EQ(enum_nick(ours.element(), "method"), m.nick);
                std::vector<GstBuffer*> frames = {make_frame(f, s, true, 6),
                                                  make_frame(f, s, false, 7)};
                GstCaps* caps = video_caps(f, s);
                expect_same_output(ours, reference, caps, frames);
                gst_caps_unref(caps);
                for (GstBuffer* b : frames) gst_buffer_unref(b);
            }
}

// Quarter turns exchange width and height and invert the pixel aspect ratio,
// as videoflip does; other methods keep the caps.
TEST(VframeFlip, OutputCapsAsVideoflips) {
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.nick);
        Element ours("vframeflip", {{"method", m.nick}});
        Element reference("videoflip", {{"video-direction", m.direction}});
        GstCaps* caps = video_caps(GST_VIDEO_FORMAT_I420, {35, 17}, ",pixel-aspect-ratio=4/3");
        std::vector<GstBuffer*> frames = {make_frame(GST_VIDEO_FORMAT_I420, {35, 17}, false, 8)};
        // Agreement with videoflip comes first; the literal caps below then pin the result itself,
        // so the two elements being wrong in the same way would not pass.
        expect_same_output(ours, reference, caps, frames);
        GstCaps* out = ours.output_caps();
        // Both branches yield a reference the test owns, the second by adding one to caps, so a
        // single unref below fits either.
        GstCaps* expected =
            m.quarter_turn ? video_caps(GST_VIDEO_FORMAT_I420, {17, 35}, ",pixel-aspect-ratio=3/4")
                           : gst_caps_ref(caps);
        EXPECT_TRUE(gst_caps_is_equal(out, expected)) << caps_text(out);
        gst_caps_unref(expected);
        gst_caps_unref(out);
        gst_caps_unref(caps);
        gst_buffer_unref(frames[0]);
    }
}

// Asked upstream, a quarter turn answers with the exchanged size downstream
// takes.
TEST(VframeFlip, CapsQueryExchangesTheSizeForQuarterTurns) {
    for (const Method& m : kMethods) {
        SCOPED_TRACE(m.nick);
        Element run("vframeflip", {{"method", m.nick}});
        // Restricting what downstream takes is the whole setup: no frame is pushed, so the answer
        // has to come from the element's caps handling alone.
        gst_harness_set_sink_caps_str(run.harness(),
                                      "video/x-raw,format=I420,width=18,height=36,"
                                      "pixel-aspect-ratio=2/1");
        GstCaps* caps = gst_pad_peer_query_caps(run.harness()->srcpad, nullptr);
        GstCaps* expected = gst_caps_from_string(
            m.quarter_turn ? "video/x-raw,format=I420,width=36,height=18,pixel-aspect-ratio=1/2"
                           : "video/x-raw,format=I420,width=18,height=36,pixel-aspect-ratio=2/1");
        // A subset is enough, since the answer may be narrower or carry more fields than the
        // expected caps. An empty answer is a subset of anything, so the next check rules it out.
        EXPECT_TRUE(gst_caps_is_subset(caps, expected)) << caps_text(caps);
        EXPECT_FALSE(gst_caps_is_empty(caps));
        gst_caps_unref(expected);
        gst_caps_unref(caps);
    }
}

// threads > 1 turns and mirrors on the worker pool: the same bytes as
// videoflip, frame after frame, with the element's own count (the
// process-wide one is left alone).
TEST(VframeFlip, WorkerPoolGivesTheSameBytes) {
    for (const Method& m : kMethods) {
        for (const Size s : {Size{1920, 1080}, Size{1366, 767}, Size{35, 17}}) {
            SCOPED_TRACE(std::string(m.nick) + " " + size_name(s));
            const int process_count = GetThreadCount();
            Element ours("vframeflip", {{"method", m.nick}, {"n-threads", "4"}});
            Element reference("videoflip", {{"video-direction", m.direction}});
            std::vector<GstBuffer*> frames;
            for (std::uint32_t i = 0; i < 4; ++i)
                frames.push_back(make_frame(GST_VIDEO_FORMAT_YV12, s, i % 2 == 1, 10 + i));
            GstCaps* caps = video_caps(GST_VIDEO_FORMAT_YV12, s);
            expect_same_output(ours, reference, caps, frames);
            EXPECT_EQ(GetThreadCount(), process_count);
            gst_caps_unref(caps);
            for (GstBuffer* b : frames) gst_buffer_unref(b);
        }
    }
}

// A method set while frames flow takes effect at the next frame: new caps
// into and out of quarter turns, passthrough into and out of none, and the
// changes that keep the caps (every change, on square frames).
TEST(VframeFlip, MethodChangesWhilePlaying) {
    for (const Size s : {Size{1366, 767}, Size{64, 64}}) {
        SCOPED_TRACE(size_name(s));
        Element ours("vframeflip", {{"method", "horizontal-flip"}});
        Element reference("videoflip", {{"video-direction", "horiz"}});
        GstCaps* caps = video_caps(GST_VIDEO_FORMAT_I420, s);
        std::vector<GstBuffer*> frames = {make_frame(GST_VIDEO_FORMAT_I420, s, false, 20)};
        expect_same_output(ours, reference, caps, frames);
        const Method none = {"none", "identity", false};
        for (const Method& m : {kMethods[0], kMethods[2], kMethods[1], none, kMethods[0], none,
                                kMethods[3], kMethods[4], kMethods[1], kMethods[0]}) {
            SCOPED_TRACE(m.nick);
            gst_util_set_object_arg(G_OBJECT(ours.element()), "method", m.nick);
            gst_util_set_object_arg(G_OBJECT(reference.element()), "video-direction", m.direction);
            ASSERT_EQ(ours.push(gst_buffer_ref(frames[0])), GST_FLOW_OK);
            ASSERT_EQ(reference.push(gst_buffer_ref(frames[0])), GST_FLOW_OK);
            GstBuffer* a = ours.pull();
            GstBuffer* e = reference.pull();
            GstCaps* ac = ours.output_caps();
            GstCaps* ec = reference.output_caps();
            EXPECT_TRUE(gst_caps_is_equal(ac, ec)) << caps_text(ac);
            EXPECT_TRUE(same_samples(e, ec, a, ac));
            gst_caps_unref(ac);
            gst_caps_unref(ec);
            gst_buffer_unref(a);
            gst_buffer_unref(e);
        }
        gst_caps_unref(caps);
        gst_buffer_unref(frames[0]);
    }
}

// A second thread sets a random method every 20 to 200 us while a pipeline
// plays (the property may change while playing; that often, many changes
// fall inside a renegotiation): each change applies at a next frame,
// renegotiating where the caps change, and the stream never stops: frames
// keep reaching the sink and nothing is posted on the bus. Five seconds of
// frames of the ball pattern, about as fast as a real source's; valgrind
// draws the ball a thousand times slower, so there one second of black ones.
TEST(VframeFlip, MethodChangesFromAnotherThreadKeepTheStreamGoing) {
    const bool valgrind = RUNNING_ON_VALGRIND;
    const gint64 duration = (valgrind ? 1 : 5) * G_USEC_PER_SEC;
    const std::string launch = std::string("videotestsrc pattern=") +
                               (valgrind ? "black" : "ball") +
                               " ! video/x-raw,format=I420,width=640,height=360 ! "
                               "vframeflip name=flip ! fakesink name=sink sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
    ASSERT_EQ(error, nullptr) << error->message;
    GstElement* flip = gst_bin_get_by_name(GST_BIN(pipeline), "flip");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    std::atomic<int> frames{0};
    GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        sink_pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer count) {
            ++*static_cast<std::atomic<int>*>(count);
            return GST_PAD_PROBE_OK;
        },
        &frames, nullptr);
    gst_object_unref(sink_pad);
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    std::mt19937 random(31);
    int changes = 0;
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = nullptr;
    for (const gint64 end = g_get_monotonic_time() + duration;
         !message && g_get_monotonic_time() < end; ++changes) {
        const Method& m = kMethods[random() % std::size(kMethods)];
        gst_util_set_object_arg(G_OBJECT(flip), "method", random() % 6 == 0 ? "none" : m.nick);
        g_usleep(20 + random() % 181);
        message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    }
    if (message) {
        ADD_FAILURE() << "after " << changes
                      << " changes: " << vframe_gst_test::message_text(message);
        gst_message_unref(message);
    }
    // Frames still flow after the last change (the deadline only guards
    // against a stalled stream).
    const int before = frames;
    for (const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
         frames <= before + 1 && g_get_monotonic_time() < deadline;)
        g_usleep(1000);
    EXPECT_GT(frames, before + 1);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(flip);
    gst_object_unref(pipeline);
}

// A method set while a negotiation is under way (here by downstream while it
// answers a caps query, as another thread may at that moment) leaves that
// negotiation to the method it began with: upstream's caps query gets the
// caps of one method, not one method's caps turned back by the other (empty:
// upstream would stop, not negotiated). The next frame has the new method.
TEST(VframeFlip, MethodChangeDuringANegotiationAppliesAtTheNextFrame) {
    const Size s{64, 36};
    Element run("vframeflip", {{"method", "none"}});
    struct Change {
        GstElement* flip;
        const char* method;
    } change{run.element(), nullptr};
    gst_pad_add_probe(
        run.harness()->sinkpad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            Change* c = static_cast<Change*>(data);
            if (c->method && GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_CAPS) {
                gst_util_set_object_arg(G_OBJECT(c->flip), "method", c->method);
                c->method = nullptr;
            }
            return GST_PAD_PROBE_OK;
        },
        &change, nullptr);
    GstCaps* caps = video_caps(GST_VIDEO_FORMAT_I420, s);
    GstBuffer* frame = make_frame(GST_VIDEO_FORMAT_I420, s, false, 40);
    struct Step {
        const char* method;  // set during the step's caps query
        Size out;            // of the frame after
    };
    for (const Step& step : {Step{"clockwise", {36, 64}}, Step{"vertical-flip", {64, 36}},
                             Step{"counterclockwise", {36, 64}}}) {
        SCOPED_TRACE(step.method);
        change.method = step.method;
        GstCaps* taken = gst_pad_peer_query_caps(run.harness()->srcpad, caps);
        EXPECT_TRUE(gst_caps_can_intersect(caps, taken)) << caps_text(taken);
        gst_caps_unref(taken);
        EXPECT_EQ(change.method, nullptr);
        if (std::string(step.method) == "clockwise") run.set_caps(gst_caps_ref(caps));
        ASSERT_EQ(run.push(gst_buffer_ref(frame)), GST_FLOW_OK);
        gst_buffer_unref(run.pull());
        GstCaps* out = run.output_caps();
        GstVideoInfo info;
        ASSERT_TRUE(gst_video_info_from_caps(&info, out)) << caps_text(out);
        EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&info), step.out.width) << caps_text(out);
        EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&info), step.out.height) << caps_text(out);
        gst_caps_unref(out);
    }
    EXPECT_EQ(run.message(GST_MESSAGE_ERROR), "");
    gst_buffer_unref(frame);
    gst_caps_unref(caps);
}

// none is negotiated as passthrough: the input buffer itself comes out.
TEST(VframeFlip, NoneIsPassthrough) {
    Element run("vframeflip", {{"method", "none"}});
    run.set_caps(video_caps(GST_VIDEO_FORMAT_I420, {35, 17}));
    // The test's own reference keeps this buffer alive, so its address cannot be reused by a new
    // output and the pointer comparison below is meaningful.
    GstBuffer* in = make_frame(GST_VIDEO_FORMAT_I420, {35, 17}, true, 21);
    ASSERT_EQ(run.push(gst_buffer_ref(in)), GST_FLOW_OK);
    GstBuffer* out = run.pull();
    EXPECT_EQ(out, in);
    // Both names refer to one buffer, but each holds its own reference, so both are released.
    gst_buffer_unref(out);
    gst_buffer_unref(in);
}

// Caps the element cannot take: negotiation fails and the buffer is refused,
// with no message on the bus (the stock elements' way: the failure is
// logged, and the source that cannot negotiate posts the error).
TEST(VframeFlip, BadCapsFailNegotiation) {
    for (const char* caps : {"video/x-raw,format=RGB,width=64,height=64,framerate=25/1",
                             "video/x-raw,format=NV16,width=64,height=64,framerate=25/1",
                             "video/x-raw,format=I420,width=16385,height=16,framerate=25/1",
                             "video/x-raw,format=YV12,width=16,height=20000,framerate=25/1",
                             "video/x-raw,format=I420,width=0,height=16,framerate=25/1",
                             "video/x-bayer,format=rggb,width=64,height=64,framerate=25/1"})
        for (const char* method : {"clockwise", "vertical-flip", "none"}) {
            SCOPED_TRACE(std::string(method) + " " + caps);
            Element run("vframeflip", {{"method", method}});
            gst_harness_set_src_caps_str(run.harness(), caps);
            GstBuffer* buffer = gst_buffer_new_allocate(nullptr, 64 * 64 * 4, nullptr);
            EXPECT_EQ(run.push(buffer), GST_FLOW_NOT_NEGOTIATED);
            EXPECT_EQ(gst_harness_try_pull(run.harness()), nullptr);
            EXPECT_EQ(run.message(GST_MESSAGE_ERROR), "");
        }
}

// Downstream that takes only the unturned size: the turn cannot be
// negotiated and nothing is written.
TEST(VframeFlip, DownstreamRefusingTheTurnedSizeFailsNegotiation) {
    Element run("vframeflip", {{"method", "clockwise"}});
    gst_harness_set_sink_caps_str(run.harness(), "video/x-raw,format=I420,width=64,height=32");
    gst_harness_set_src_caps_str(run.harness(),
                                 "video/x-raw,format=I420,width=64,height=32,framerate=25/1");
    EXPECT_EQ(run.push(make_frame(GST_VIDEO_FORMAT_I420, {64, 32}, false, 22)),
              GST_FLOW_NOT_NEGOTIATED);
    EXPECT_EQ(gst_harness_try_pull(run.harness()), nullptr);
}

// Runs a pipeline that ends in an appsink named sink; returns its samples.
std::vector<GstSample*> run_to_end(const std::string& launch) {
    std::vector<GstSample*> samples;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(launch.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    if (!pipeline) return samples;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink)))
        samples.push_back(sample);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* m = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (m) {
        ADD_FAILURE() << launch << ": " << vframe_gst_test::message_text(m);
        gst_message_unref(m);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return samples;
}

// Frames as a decoder gives them (decodebin on a Theora file the test makes
// with the encoder GStreamer's base plugins ship): the same frames and caps
// as videoflip's for every method.
TEST(VframeFlip, DecodedFramesMatchVideoflip) {
    gchar* dir = g_dir_make_tmp("vframeflip-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    for (const Size s : {Size{1366, 767}, Size{35, 17}}) {
        const std::string file = std::string(dir) + "/clip-" + size_name(s) + ".ogg";
        // Theora loses detail, but that does not affect the test: both elements decode the same
        // file, so they start from identical frames.
        const std::string make =
            "videotestsrc num-buffers=6 pattern=ball ! "
            "video/x-raw,format=I420,width=" +
            std::to_string(s.width) + ",height=" + std::to_string(s.height) +
            " ! theoraenc ! oggmux ! filesink location=" + file;
        GError* error = nullptr;
        GstElement* encode = gst_parse_launch(make.c_str(), &error);
        ASSERT_EQ(error, nullptr) << error->message;
        gst_element_set_state(encode, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(encode);
        // The file is complete only once the end of the stream has passed through the muxer and
        // the sink. The limit of 60 seconds turns a hang into a failure.
        GstMessage* done = gst_bus_timed_pop_filtered(
            bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(GST_MESSAGE_TYPE(done), GST_MESSAGE_EOS);
        gst_message_unref(done);
        gst_object_unref(bus);
        // Stopping the pipeline closes the file before the decoding pipelines open it.
        gst_element_set_state(encode, GST_STATE_NULL);
        gst_object_unref(encode);
        for (const Method& m : kMethods) {
            SCOPED_TRACE(std::string(m.nick) + " " + size_name(s));
            const std::string decode = "filesrc location=" + file + " ! decodebin ! ";
            std::vector<GstSample*> ours =
                run_to_end(decode + "vframeflip method=" + m.nick + " ! appsink name=sink");
            std::vector<GstSample*> theirs = run_to_end(
                decode + "videoflip video-direction=" + m.direction + " ! appsink name=sink");
            EXPECT_EQ(ours.size(), 6u);
            // Fatal, because the loop below indexes both lists with one counter.
            ASSERT_EQ(ours.size(), theirs.size());
            for (std::size_t i = 0; i < ours.size(); ++i) {
                // Caps and buffers are borrowed from the samples, so only the samples are released
                // afterwards.
                GstCaps* ac = gst_sample_get_caps(ours[i]);
                GstCaps* ec = gst_sample_get_caps(theirs[i]);
                EXPECT_TRUE(gst_caps_is_equal(ac, ec)) << caps_text(ac);
                EXPECT_TRUE(same_samples(gst_sample_get_buffer(theirs[i]), ec,
                                         gst_sample_get_buffer(ours[i]), ac))
                    << "frame " << i;
            }
            for (GstSample* sample : ours) gst_sample_unref(sample);
            for (GstSample* sample : theirs) gst_sample_unref(sample);
        }
        // Removing the clip matters for the end of the test too, since g_rmdir succeeds only on an
        // empty directory.
        g_remove(file.c_str());
    }
    g_rmdir(dir);
    g_free(dir);
}

// Two turns on the pool at once, on the two branches of a tee: both finish,
// with no error.
TEST(VframeFlip, TwoBranchesOfATeeTurnAtOnce) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc num-buffers=40 pattern=ball ! "
        "video/x-raw,format=I420,width=1366,height=767 ! tee name=t "
        "t. ! queue ! vframeflip method=clockwise n-threads=2 ! fakesink sync=false "
        "t. ! queue ! vframeflip method=counterclockwise threads=2 ! fakesink sync=false",
        &error);
    ASSERT_EQ(error, nullptr) << error->message;
    ASSERT_EQ(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_ASYNC);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* m = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(m), GST_MESSAGE_EOS);
    gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

}  // namespace
