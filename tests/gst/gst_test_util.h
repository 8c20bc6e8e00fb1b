// Helpers the GStreamer test programs share: caps and bus messages as text,
// a harness with a bus of its own, and a downstream that offers a pool of
// padded buffers.
#ifndef VFRAME_GST_TEST_UTIL_H
#define VFRAME_GST_TEST_UTIL_H

#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <string>

namespace vframe_gst_test {

inline std::string caps_text(const GstCaps* caps) {
    if (!caps) return "(no caps)";
    gchar* text = gst_caps_to_string(caps);
    std::string s = text;
    g_free(text);
    return s;
}

// An error's or warning's message, then " | " and its debug text if any.
inline std::string message_text(GstMessage* m) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR)
        gst_message_parse_error(m, &error, &debug);
    else if (GST_MESSAGE_TYPE(m) == GST_MESSAGE_WARNING)
        gst_message_parse_warning(m, &error, &debug);
    else
        return GST_MESSAGE_TYPE_NAME(m);
    std::string text = error->message;
    if (debug) text += std::string(" | ") + debug;
    g_error_free(error);
    g_free(debug);
    return text;
}

// A harness (taken) whose element posts on a bus of its own.
class BusHarness {
public:
    explicit BusHarness(GstHarness* harness) : h_(harness), bus_(gst_bus_new()) {
        gst_element_set_bus(h_->element, bus_);
    }
    ~BusHarness() {
        // Queued messages hold the elements: a flushing bus drops them.
        gst_bus_set_flushing(bus_, TRUE);
        gst_harness_teardown(h_);
        gst_object_unref(bus_);
    }
    BusHarness(const BusHarness&) = delete;
    BusHarness& operator=(const BusHarness&) = delete;

    GstHarness* harness() { return h_; }
    // The text of the first message of the type on the bus, "" if none.
    std::string message(GstMessageType type) {
        std::string text;
        if (GstMessage* m = gst_bus_pop_filtered(bus_, type)) {
            text = message_text(m);
            gst_message_unref(m);
        }
        return text;
    }

private:
    GstHarness* h_;
    GstBus* bus_;
};

// Answers the allocation query of the element before a harness's sink pad
// with a video pool of buffers of that alignment (their strides and offsets
// in a video meta). Install with
//   gst_pad_add_probe(h->sinkpad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, offer_pool, &offer, nullptr)
struct PoolOffer {
    GstVideoAlignment align;
    bool used = false;
    PoolOffer() { gst_video_alignment_reset(&align); }
};

inline GstPadProbeReturn offer_pool(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_ALLOCATION) return GST_PAD_PROBE_OK;
    auto* offer = static_cast<PoolOffer*>(data);
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstVideoInfo video;
    if (!caps || !gst_video_info_from_caps(&video, caps)) return GST_PAD_PROBE_OK;
    GstBufferPool* pool = gst_video_buffer_pool_new();
    GstStructure* config = gst_buffer_pool_get_config(pool);
    gst_buffer_pool_config_set_params(config, caps, GST_VIDEO_INFO_SIZE(&video), 0, 0);
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_ALIGNMENT);
    gst_buffer_pool_config_set_video_alignment(config, &offer->align);
    gst_buffer_pool_set_config(pool, config);
    // The pool sizes its buffers for the alignment.
    config = gst_buffer_pool_get_config(pool);
    guint size = 0;
    gst_buffer_pool_config_get_params(config, nullptr, &size, nullptr, nullptr);
    gst_structure_free(config);
    gst_query_add_allocation_pool(query, pool, size, 0, 0);
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    gst_object_unref(pool);
    offer->used = true;
    return GST_PAD_PROBE_HANDLED;
}

// Caps text of raw video of the format and size at 30 frames a second, with
// more fields (",pixel-aspect-ratio=4/3") appended.
inline std::string raw_caps(const char* format, int width, int height,
                            const std::string& more = "") {
    return std::string("video/x-raw,format=") + format + ",width=" + std::to_string(width) +
           ",height=" + std::to_string(height) + ",framerate=30/1" + more;
}

}  // namespace vframe_gst_test

#endif  // VFRAME_GST_TEST_UTIL_H
