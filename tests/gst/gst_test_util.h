// Helpers the GStreamer test programs share: caps and bus messages as text,
// a harness with a bus of its own, a downstream that offers a pool of padded
// buffers, and frames as packed planes to and from buffers of any layout.
#ifndef VFRAME_GST_TEST_UTIL_H
#define VFRAME_GST_TEST_UTIL_H

#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// A frame as three packed planes, U and V by meaning (NV12 and NV21 pairs
// split).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> y, u, v;

    int cw() const { return (width + 1) / 2; }
    int ch() const { return (height + 1) / 2; }
    void allocate(int w, int h) {
        width = w;
        height = h;
        y.assign(static_cast<std::size_t>(w) * h, 0);
        u.assign(static_cast<std::size_t>(cw()) * ch(), 0);
        v.assign(u.size(), 0);
    }
    bool operator==(const Image& o) const {
        return width == o.width && height == o.height && y == o.y && u == o.u && v == o.v;
    }
};

// Packed planes of a mapped buffer, whatever its strides.
inline Image image_of(GstBuffer* buffer, GstCaps* caps) {
    GstVideoInfo info;
    Image out;
    if (!gst_video_info_from_caps(&info, caps)) {
        ADD_FAILURE() << "no video info in " << caps_text(caps);
        return out;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        ADD_FAILURE() << "buffer does not map";
        return out;
    }
    out.allocate(GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame));
    const struct {
        int comp;
        std::vector<std::uint8_t>* plane;
        int w, h;
    } planes[] = {{GST_VIDEO_COMP_Y, &out.y, out.width, out.height},
                  {GST_VIDEO_COMP_U, &out.u, out.cw(), out.ch()},
                  {GST_VIDEO_COMP_V, &out.v, out.cw(), out.ch()}};
    // Samples of a component lie pstride bytes apart: 1 in planar formats, 2
    // for the interleaved chroma of NV12 and NV21.
    for (const auto& p : planes) {
        const auto* data =
            static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, p.comp));
        const int stride = GST_VIDEO_FRAME_COMP_STRIDE(&frame, p.comp);
        const int step = GST_VIDEO_FRAME_COMP_PSTRIDE(&frame, p.comp);
        for (int r = 0; r < p.h; ++r)
            for (int c = 0; c < p.w; ++c)
                (*p.plane)[static_cast<std::size_t>(r) * p.w + c] = data[r * stride + c * step];
    }
    gst_video_frame_unmap(&frame);
    return out;
}

// Strides and gaps of a buffer made by the test: 0 extra everywhere is the
// packed layout (which is not GStreamer's default one for every width).
struct Padding {
    int y_extra = 0;       // Y stride = width + y_extra
    int chroma_extra = 0;  // chroma stride = chroma row bytes + chroma_extra (the row:
                           // (width + 1) / 2 planar, twice that for NV12/NV21 pairs)
    int gap = 0;           // bytes before and between planes
    int last_extra = 0;    // more stride for the format's last plane alone
};

// A buffer of `format` holding the image, with a video meta giving its
// layout: three planes in the format's order (U first for I420, V first for
// YV12), or Y and one plane of chroma pairs (U,V for NV12, V,U for NV21).
inline GstBuffer* buffer_of(const Image& img, GstVideoFormat format, Padding pad = {}) {
    const bool pairs = format == GST_VIDEO_FORMAT_NV12 || format == GST_VIDEO_FORMAT_NV21;
    const int n_planes = pairs ? 2 : 3;
    const int ys = img.width + pad.y_extra;
    const int cs = (pairs ? 2 * img.cw() : img.cw()) + pad.chroma_extra;
    gsize offset[GST_VIDEO_MAX_PLANES] = {};
    gint stride[GST_VIDEO_MAX_PLANES] = {ys, cs, cs};
    stride[n_planes - 1] += pad.last_extra;
    const int rows[3] = {img.height, img.ch(), img.ch()};
    std::size_t total = 0;
    for (int p = 0; p < n_planes; ++p) {
        offset[p] = total + pad.gap;
        total = offset[p] + static_cast<std::size_t>(stride[p]) * rows[p];
    }
    total += pad.gap;
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, total, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::memset(map.data, 0xA5, map.size);  // padding bytes no one may take for pixels
    for (int r = 0; r < img.height; ++r)
        std::memcpy(map.data + offset[0] + static_cast<std::size_t>(r) * stride[0],
                    img.y.data() + static_cast<std::size_t>(r) * img.width,
                    static_cast<std::size_t>(img.width));
    const bool v_first = format == GST_VIDEO_FORMAT_YV12 || format == GST_VIDEO_FORMAT_NV21;
    const std::vector<std::uint8_t>& first = v_first ? img.v : img.u;
    const std::vector<std::uint8_t>& second = v_first ? img.u : img.v;
    const int cw = img.cw();
    for (int r = 0; r < img.ch(); ++r) {
        const std::size_t from = static_cast<std::size_t>(r) * cw;
        std::uint8_t* row1 = map.data + offset[1] + static_cast<std::size_t>(r) * stride[1];
        if (pairs) {
            for (int c = 0; c < cw; ++c) {
                row1[2 * c] = first[from + c];
                row1[2 * c + 1] = second[from + c];
            }
        } else {
            std::uint8_t* row2 = map.data + offset[2] + static_cast<std::size_t>(r) * stride[2];
            std::memcpy(row1, first.data() + from, static_cast<std::size_t>(cw));
            std::memcpy(row2, second.data() + from, static_cast<std::size_t>(cw));
        }
    }
    gst_buffer_unmap(buffer, &map);
    gst_buffer_add_video_meta_full(buffer, GST_VIDEO_FRAME_FLAG_NONE, format, img.width, img.height,
                                   n_planes, offset, stride);
    return buffer;
}

}  // namespace vframe_gst_test

#endif  // VFRAME_GST_TEST_UTIL_H
