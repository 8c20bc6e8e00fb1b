// The plugin loads from the build tree and offers its elements, described as
// gst-inspect shows them; what both elements hold to: frames of the negotiated size only,
// progressive video only.
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gst_test_util.h"
#include "guarded_buffer.h"

namespace {

// What gst-inspect shows of each element: its class, its pad templates and
// its properties with their types, ranges and defaults.
TEST(GstPlugin, ElementsDescribeThemselves) {
    struct Property {
        const char* name;
        GType type;
        const char* default_value;  // as gst_value_serialize writes it
        guint min, max;             // integer properties only
        bool mutable_playing;
    };
    struct Element {
        const char* name;
        const char* klass;
        const char* description;  // the stock element's
        const char* sink_caps;
        const char* src_caps;
        std::vector<Property> properties;
    };
    const char* const kFormats =
        "video/x-raw, format=(string){ I420, YV12, NV12, NV21 }, framerate=(fraction)[ 0, max ], ";
    const Element elements[] = {
        {"vframescale",
         "Filter/Converter/Video/Scaler",
         "Resizes video",
         "width=(int)[ 1, 16384 ], height=(int)[ 1, 16384 ], interlace-mode=(string)progressive",
         "width=(int)[ 1, 16384 ], height=(int)[ 1, 16384 ]",
         {{"method", G_TYPE_ENUM, "auto", 0, 0, true},
          {"grid", G_TYPE_ENUM, "centre", 0, 0, false},
          {"n-threads", G_TYPE_UINT, "1", 0, G_MAXUINT, false},
          {"threads", G_TYPE_UINT, "1", 0, 64, false}}},
        {"vframeflip",
         "Filter/Effect/Video",
         "Flips and rotates video",
         "width=(int)[ 1, 16384 ], height=(int)[ 1, 16384 ], interlace-mode=(string)progressive",
         "width=(int)[ 1, 16384 ], height=(int)[ 1, 16384 ]",
         {{"method", G_TYPE_ENUM, "none", 0, 0, true},
          {"video-direction", GST_TYPE_VIDEO_ORIENTATION_METHOD, "identity", 0, 0, true},
          {"n-threads", G_TYPE_UINT, "1", 0, G_MAXUINT, true},
          {"threads", G_TYPE_UINT, "1", 0, 64, true}}},
    };
    for (const Element& e : elements) {
        SCOPED_TRACE(e.name);
        GstElementFactory* factory = gst_element_factory_find(e.name);
        ASSERT_NE(factory, nullptr);
        EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS),
                     e.klass);
        EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_DESCRIPTION),
                     e.description);
        GstElement* element = gst_element_factory_create(factory, nullptr);
        ASSERT_NE(element, nullptr);
        GstElementClass* klass = GST_ELEMENT_GET_CLASS(element);
        EXPECT_EQ(g_list_length(gst_element_class_get_pad_template_list(klass)), 2u);
        for (const auto& [pad, fields] : {std::pair{"sink", e.sink_caps}, {"src", e.src_caps}}) {
            GstPadTemplate* t = gst_element_class_get_pad_template(klass, pad);
            ASSERT_NE(t, nullptr) << pad;
            EXPECT_EQ(GST_PAD_TEMPLATE_PRESENCE(t), GST_PAD_ALWAYS) << pad;
            EXPECT_EQ(GST_PAD_TEMPLATE_DIRECTION(t),
                      std::string(pad) == "sink" ? GST_PAD_SINK : GST_PAD_SRC);
            GstCaps* expected = gst_caps_from_string((std::string(kFormats) + fields).c_str());
            ASSERT_NE(expected, nullptr) << fields;
            GstCaps* caps = gst_pad_template_get_caps(t);
            EXPECT_TRUE(gst_caps_is_equal(caps, expected))
                << pad << ": " << vframe_gst_test::caps_text(caps);
            gst_caps_unref(caps);
            gst_caps_unref(expected);
        }
        guint n = 0;
        GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &n);
        std::vector<std::string> own;
        for (guint i = 0; i < n; ++i)
            if (specs[i]->owner_type == G_OBJECT_TYPE(element)) own.push_back(specs[i]->name);
        g_free(specs);
        std::vector<std::string> expected_names;
        for (const Property& p : e.properties) expected_names.push_back(p.name);
        std::sort(own.begin(), own.end());
        std::sort(expected_names.begin(), expected_names.end());
        EXPECT_EQ(own, expected_names);
        for (const Property& p : e.properties) {
            SCOPED_TRACE(p.name);
            GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(element), p.name);
            ASSERT_NE(pspec, nullptr);
            EXPECT_TRUE(g_type_is_a(G_PARAM_SPEC_VALUE_TYPE(pspec), p.type));
            EXPECT_EQ((pspec->flags & G_PARAM_READWRITE), G_PARAM_READWRITE);
            EXPECT_EQ((pspec->flags & GST_PARAM_MUTABLE_PLAYING) != 0, p.mutable_playing);
            const GValue* value = g_param_spec_get_default_value(pspec);
            gchar* text = gst_value_serialize(value);
            EXPECT_STREQ(text, p.default_value);
            g_free(text);
            // The element starts at the default.
            GValue current = G_VALUE_INIT;
            g_value_init(&current, G_PARAM_SPEC_VALUE_TYPE(pspec));
            g_object_get_property(G_OBJECT(element), p.name, &current);
            EXPECT_EQ(g_param_values_cmp(pspec, &current, value), 0);
            g_value_unset(&current);
            if (p.type == G_TYPE_UINT) {
                EXPECT_EQ(G_PARAM_SPEC_UINT(pspec)->minimum, p.min);
                EXPECT_EQ(G_PARAM_SPEC_UINT(pspec)->maximum, p.max);
            }
            // threads is the deprecated name of n-threads.
            EXPECT_EQ((pspec->flags & G_PARAM_DEPRECATED) != 0, std::string(p.name) == "threads");
        }
        gst_object_unref(element);
        gst_object_unref(factory);
    }
}

// Every element and method that reads or writes frames (vframescale behind a
// size of its own, so that it does not pass through).
const char* const kTransforms[] = {
    "vframeflip method=clockwise",
    "vframeflip method=counterclockwise",
    "vframeflip method=rotate-180",
    "vframeflip method=horizontal-flip",
    "vframeflip method=vertical-flip",
    "vframeflip video-direction=ul-lr",
    "vframeflip video-direction=ur-ll",
    "vframescale method=bilinear ! capsfilter caps=\"video/x-raw,width=32,height=24\"",
};

// A launch description between a harness's pads, with a bus for its messages.
class Transform : public vframe_gst_test::BusHarness {
public:
    explicit Transform(const char* description) : BusHarness(gst_harness_new_parse(description)) {}
    std::string error() { return message(GST_MESSAGE_ERROR); }
};

// A buffer of `size` bytes that ends at an inaccessible page, so that a read
// or write past it faults in any build.
GstBuffer* guarded_buffer(gsize size) {
    auto* memory = new vframe_test::GuardedBuffer(size);
    memory->fill_random(7);
    return gst_buffer_new_wrapped_full(
        static_cast<GstMemoryFlags>(0), memory->data(), size, 0, size, memory,
        [](gpointer p) { delete static_cast<vframe_test::GuardedBuffer*>(p); });
}

// A 64x48 I420 stream whose buffer has a video meta of another size: one that
// claims far more than the buffer holds (with the caps' strides and offsets,
// so that GStreamer maps it), and true larger ones (buffers that hold the
// meta's frame). GStreamer maps a frame at the meta's size; the elements
// refuse it with an error on the bus, reading and writing nothing.
TEST(GstPlugin, AVideoMetaOfAnotherSizeThanTheCapsIsAnError) {
    struct Meta {
        int width, height;
        bool holds_it;  // the buffer and the meta's layout are the meta's frame's
    };
    const Meta metas[] = {{16384, 16384, false}, {96, 48, true}, {64, 100, true}};
    for (const char* transform : kTransforms)
        for (const Meta& m : metas) {
            const std::string size = std::to_string(m.width) + "x" + std::to_string(m.height);
            SCOPED_TRACE(std::string(transform) + ", meta " + size);
            Transform run(transform);
            gst_harness_set_src_caps_str(run.harness(),
                                         "video/x-raw,format=I420,width=64,height=48,"
                                         "framerate=25/1");
            GstVideoInfo info;
            if (m.holds_it)
                gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, m.width, m.height);
            else
                gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, 64, 48);
            GstBuffer* buffer = guarded_buffer(info.size);
            gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, GST_VIDEO_FORMAT_I420,
                                           m.width, m.height, 3, info.offset, info.stride);
            EXPECT_EQ(gst_harness_push(run.harness(), buffer), GST_FLOW_ERROR);
            EXPECT_EQ(gst_harness_buffers_received(run.harness()), 0u);
            const std::string error = run.error();
            EXPECT_NE(error.find("video meta gives " + size + " on 64x48 caps"), std::string::npos)
                << error;
        }
}

// Interlaced caps, whatever the method, are refused at negotiation: nothing
// is processed (a resize or a turn would blend the fields, a vertical flip
// exchange them).
TEST(GstPlugin, InterlacedCapsAreRefused) {
    for (const char* transform : kTransforms)
        for (const char* mode : {"interleaved", "mixed"}) {
            SCOPED_TRACE(std::string(transform) + ", " + mode);
            Transform run(transform);
            const std::string caps =
                std::string(
                    "video/x-raw,format=I420,width=64,height=48,framerate=25/1,"
                    "interlace-mode=") +
                mode;
            gst_harness_set_src_caps_str(run.harness(), caps.c_str());
            GstVideoInfo info;
            gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, 64, 48);
            EXPECT_EQ(gst_harness_push(run.harness(),
                                       gst_buffer_new_allocate(nullptr, info.size, nullptr)),
                      GST_FLOW_NOT_NEGOTIATED);
            EXPECT_EQ(gst_harness_buffers_received(run.harness()), 0u);
        }
}

}  // namespace
