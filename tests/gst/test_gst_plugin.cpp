// The plugin loads from the build tree and offers its elements; what both
// elements hold to: frames of the negotiated size only, progressive video only.
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "guarded_buffer.h"

namespace {

TEST(GstPlugin, OffersItsElements) {
    for (const char* name : {"vframescale", "vframeflip"}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        EXPECT_NE(factory, nullptr) << name;
        if (factory) gst_object_unref(factory);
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
    "vframescale method=bilinear ! capsfilter caps=\"video/x-raw,width=32,height=24\"",
};

// A launch description between a harness's pads, with a bus for its messages.
class Transform {
public:
    explicit Transform(const char* description) {
        h_ = gst_harness_new_parse(description);
        bus_ = gst_bus_new();
        gst_element_set_bus(h_->element, bus_);
    }
    ~Transform() {
        // Queued messages hold the elements: a flushing bus drops them.
        gst_bus_set_flushing(bus_, TRUE);
        gst_harness_teardown(h_);
        gst_object_unref(bus_);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GstHarness* harness() { return h_; }
    // The text of the first error on the bus, "" if none.
    std::string error() {
        std::string text;
        if (GstMessage* m = gst_bus_pop_filtered(bus_, GST_MESSAGE_ERROR)) {
            GError* e = nullptr;
            gst_message_parse_error(m, &e, nullptr);
            text = e->message;
            g_error_free(e);
            gst_message_unref(m);
        }
        return text;
    }

private:
    GstHarness* h_ = nullptr;
    GstBus* bus_ = nullptr;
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
