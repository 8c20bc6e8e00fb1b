// What a pipeline drives the elements with besides frames, against the stock
// elements: navigation events (pointer positions from the display) turned
// and scaled back into the input's coordinates on their way upstream, and a
// control binding changing method at the frame whose time it names.
#include <gst/check/gstharness.h>
#include <gst/controller/gstdirectcontrolbinding.h>
#include <gst/controller/gstinterpolationcontrolsource.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gst_test_util.h"

namespace {

using vframe_gst_test::Image;

// The pointer position upstream of `description` (fed caps of w x h) when
// downstream sends a mouse move at (x, y); NAN if none arrives.
std::pair<double, double> upstream_position(const std::string& description, int w, int h, double x,
                                            double y) {
    GstHarness* harness = gst_harness_new_parse(description.c_str());
    gst_harness_set_src_caps_str(harness, vframe_gst_test::raw_caps("I420", w, h).c_str());
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, w, h);
    EXPECT_EQ(gst_harness_push(harness, gst_buffer_new_allocate(nullptr, info.size, nullptr)),
              GST_FLOW_OK);
    gst_buffer_unref(gst_harness_pull(harness));
    EXPECT_TRUE(gst_harness_push_upstream_event(
        harness, gst_navigation_event_new_mouse_move(x, y, GST_NAVIGATION_MODIFIER_NONE)));
    std::pair<double, double> position{NAN, NAN};
    while (GstEvent* event = gst_harness_try_pull_upstream_event(harness)) {
        if (GST_EVENT_TYPE(event) == GST_EVENT_NAVIGATION)
            gst_navigation_event_get_coordinates(event, &position.first, &position.second);
        gst_event_unref(event);
    }
    gst_harness_teardown(harness);
    return position;
}

// Every direction, on a frame that is not square, at points inside and on
// the edges: the position upstream is videoflip's.
TEST(Navigation, VframeflipTurnsPositionsBackAsVideoflipDoes) {
    for (const char* direction :
         {"identity", "90r", "180", "90l", "horiz", "vert", "ul-lr", "ur-ll"})
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 3.0}, {47.0, 63.0}, {12.5, 40.25}}) {
            SCOPED_TRACE(std::string(direction) + " at " + std::to_string(x) + "," +
                         std::to_string(y));
            const std::string set = std::string(" video-direction=") + direction;
            const auto ours = upstream_position("vframeflip" + set, 64, 48, x, y);
            const auto theirs = upstream_position("videoflip" + set, 64, 48, x, y);
            EXPECT_DOUBLE_EQ(ours.first, theirs.first);
            EXPECT_DOUBLE_EQ(ours.second, theirs.second);
        }
}

// Down and up, in each axis on its own: the position upstream is
// videoscale's.
TEST(Navigation, VframescaleScalesPositionsBackAsVideoscaleDoes) {
    for (const char* to : {"width=32,height=24", "width=160,height=48", "width=64,height=17"})
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 3.0}, {31.0, 16.5}}) {
            SCOPED_TRACE(std::string(to) + " at " + std::to_string(x) + "," + std::to_string(y));
            const std::string caps = std::string(" ! capsfilter caps=\"video/x-raw,") + to + "\"";
            const auto ours = upstream_position("vframescale" + caps, 64, 48, x, y);
            const auto theirs = upstream_position("videoscale" + caps, 64, 48, x, y);
            EXPECT_DOUBLE_EQ(ours.first, theirs.first);
            EXPECT_DOUBLE_EQ(ours.second, theirs.second);
        }
}

// The control value that selects an enum value: a direct binding maps 0..1
// over the enum's entries in their order, entry floor(v * (n - 1)) (its
// absolute form takes no enums in this GStreamer version).
double control_value(GstElement* e, const char* property, int value) {
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(e), property);
    GEnumClass* type = G_PARAM_SPEC_ENUM(pspec)->enum_class;
    for (guint i = 0; i < type->n_values; ++i)
        if (type->values[i].value == value) return (i + 0.5) / (type->n_values - 1);
    ADD_FAILURE() << property << " has no value " << value;
    return 0;
}

// Frames of a 35x17 gradient at 10 frames a second through the element,
// whose `property` a control binding sets from `before` to `after` at 0.5 s;
// each output frame as packed planes.
std::vector<Image> controlled_run(const char* element, const char* property, int before, int after,
                                  const std::string& downstream) {
    GstHarness* harness = gst_harness_new_parse(
        (std::string(element) + " name=under_test ! capsfilter caps=\"" + downstream + "\"")
            .c_str());
    GstElement* e = gst_bin_get_by_name(GST_BIN(harness->element), "under_test");
    GstControlSource* source = gst_interpolation_control_source_new();
    g_object_set(source, "mode", GST_INTERPOLATION_MODE_NONE, nullptr);
    GstTimedValueControlSource* timed = GST_TIMED_VALUE_CONTROL_SOURCE(source);
    gst_timed_value_control_source_set(timed, 0, control_value(e, property, before));
    gst_timed_value_control_source_set(timed, GST_SECOND / 2, control_value(e, property, after));
    EXPECT_TRUE(gst_object_add_control_binding(
        GST_OBJECT(e), gst_direct_control_binding_new(GST_OBJECT(e), property, source)));
    gst_object_unref(source);
    gst_harness_set_src_caps_str(harness, vframe_gst_test::raw_caps("I420", 35, 17).c_str());
    Image in;
    in.allocate(35, 17);
    for (std::size_t i = 0; i < in.y.size(); ++i) in.y[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < in.u.size(); ++i) in.u[i] = static_cast<std::uint8_t>(i * 3);
    for (std::size_t i = 0; i < in.v.size(); ++i) in.v[i] = static_cast<std::uint8_t>(255 - i);
    std::vector<Image> out;
    for (int f = 0; f < 10; ++f) {
        GstBuffer* buffer = vframe_gst_test::buffer_of(in, GST_VIDEO_FORMAT_I420);
        GST_BUFFER_PTS(buffer) = f * GST_SECOND / 10;
        GST_BUFFER_DURATION(buffer) = GST_SECOND / 10;
        EXPECT_EQ(gst_harness_push(harness, buffer), GST_FLOW_OK);
        GstBuffer* result = gst_harness_pull(harness);
        GstCaps* caps = gst_pad_get_current_caps(harness->sinkpad);
        out.push_back(vframe_gst_test::image_of(result, caps));
        gst_caps_unref(caps);
        gst_buffer_unref(result);
    }
    gst_object_unref(e);
    gst_harness_teardown(harness);
    return out;
}

// The frames before 0.5 s have the first value, the frames from it the
// second: as the element with each value set for good.
void expect_switch_at_half_second(const char* element, const char* property, int before, int after,
                                  const std::string& downstream) {
    const std::vector<Image> controlled =
        controlled_run(element, property, before, after, downstream);
    const std::vector<Image> first = controlled_run(element, property, before, before, downstream);
    const std::vector<Image> second = controlled_run(element, property, after, after, downstream);
    ASSERT_EQ(controlled.size(), 10u);
    EXPECT_FALSE(first[0] == second[0]) << "the two values give the same frames";
    for (std::size_t f = 0; f < controlled.size(); ++f)
        EXPECT_TRUE(controlled[f] == (f < 5 ? first[f] : second[f])) << "frame " << f;
}

TEST(ControlBinding, SwitchesVframeflipMethodAtItsTime) {
    // 4: horizontal-flip, 5: vertical-flip, 2: rotate-180 (the same caps).
    expect_switch_at_half_second("vframeflip", "method", 4, 5, "video/x-raw");
    expect_switch_at_half_second("vframeflip", "video-direction", 5, 2, "video/x-raw");
}

TEST(ControlBinding, SwitchesVframescaleMethodAtItsTime) {
    // 0: nearest-neighbour, 1: bilinear.
    expect_switch_at_half_second("vframescale", "method", 0, 1, "video/x-raw,width=50,height=23");
}

}  // namespace
