// The frame bridge: a mapped GstVideoFrame becomes the library's image with
// the frame's own plane pointers and strides, Y, U and V by meaning in both
// plane orders, whatever the strides, padding and plane gaps.
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "frame_bridge.h"

namespace {

// A mapped I420 or YV12 frame; with a video meta of the given strides and
// offsets (planes in the format's order), else GStreamer's default layout.
class MappedFrame {
public:
    MappedFrame(GstVideoFormat format, int width, int height, const gint* stride = nullptr,
                const gsize* offset = nullptr, gsize size = 0) {
        gst_video_info_set_format(&info_, format, width, height);
        if (!stride) size = GST_VIDEO_INFO_SIZE(&info_);
        buffer_ = gst_buffer_new_allocate(nullptr, size, nullptr);
        if (stride) {
            gsize o[GST_VIDEO_MAX_PLANES] = {offset[0], offset[1], offset[2]};
            gint s[GST_VIDEO_MAX_PLANES] = {stride[0], stride[1], stride[2]};
            gst_buffer_add_video_meta_full(buffer_, GST_VIDEO_FRAME_FLAG_NONE, format, width,
                                           height, 3, o, s);
        }
        mapped_ = gst_video_frame_map(&frame_, &info_, buffer_, GST_MAP_READWRITE);
        if (mapped_) {
            GstMapInfo map;
            gst_buffer_map(buffer_, &map, GST_MAP_READ);
            start_ = map.data;
            gst_buffer_unmap(buffer_, &map);
        }
    }
    ~MappedFrame() {
        if (mapped_) gst_video_frame_unmap(&frame_);
        gst_buffer_unref(buffer_);
    }
    MappedFrame(const MappedFrame&) = delete;
    MappedFrame& operator=(const MappedFrame&) = delete;

    bool mapped() const { return mapped_; }
    GstVideoFrame* frame() { return &frame_; }
    const std::uint8_t* start() const { return start_; }

private:
    GstVideoInfo info_;
    GstBuffer* buffer_ = nullptr;
    GstVideoFrame frame_;
    const std::uint8_t* start_ = nullptr;
    bool mapped_ = false;
};

// The image's plane p is the frame's component p: Y, then U, then V.
void expect_components(MappedFrame& f, const vframe_image& image) {
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(image.plane[c], GST_VIDEO_FRAME_COMP_DATA(f.frame(), c));
        EXPECT_EQ(image.stride[c], GST_VIDEO_FRAME_COMP_STRIDE(f.frame(), c));
    }
}

// GStreamer's default layouts (strides rounded up to 4, which are not the
// packed ones for most widths) are taken as they are.
TEST(FrameBridge, DefaultLayoutsAreTakenAsTheyAre) {
    for (const GstVideoFormat format : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12})
        for (int width = 1; width <= 70; ++width)
            for (const int height : {1, 3, 4}) {
                SCOPED_TRACE(::testing::Message() << gst_video_format_to_string(format) << " "
                                                  << width << "x" << height);
                MappedFrame f(format, width, height);
                ASSERT_TRUE(f.mapped());
                const vframe_image image = vframe_gst::image_of(f.frame());
                EXPECT_EQ(image.format,
                          format == GST_VIDEO_FORMAT_YV12 ? VFRAME_YV12 : VFRAME_I420);
                EXPECT_EQ(image.width, width);
                EXPECT_EQ(image.height, height);
                expect_components(f, image);
            }
}

// Strides of their own per plane, gaps before and between the planes: the
// image points into the buffer at the meta's offsets, U by meaning (the
// second plane of I420, the third of YV12).
TEST(FrameBridge, PaddedPlanesArePointedAtWhereTheyLie) {
    const int w = 35, h = 17, ch = 9;
    const gint stride[3] = {w + 13, 18 + 7, 18 + 30};
    const gsize offset[3] = {24, 24 + gsize(stride[0]) * h + 40,
                             24 + gsize(stride[0]) * h + 40 + gsize(stride[1]) * ch + 8};
    const gsize size = offset[2] + gsize(stride[2]) * ch + 16;
    for (const GstVideoFormat format : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12}) {
        SCOPED_TRACE(gst_video_format_to_string(format));
        MappedFrame f(format, w, h, stride, offset, size);
        ASSERT_TRUE(f.mapped());
        const vframe_image image = vframe_gst::image_of(f.frame());
        expect_components(f, image);
        const bool yv12 = format == GST_VIDEO_FORMAT_YV12;
        const int u = yv12 ? 2 : 1, v = yv12 ? 1 : 2;
        EXPECT_EQ(image.plane[0], f.start() + offset[0]);
        EXPECT_EQ(image.plane[1], f.start() + offset[u]);
        EXPECT_EQ(image.plane[2], f.start() + offset[v]);
        EXPECT_EQ(image.stride[0], stride[0]);
        EXPECT_EQ(image.stride[1], stride[u]);
        EXPECT_EQ(image.stride[2], stride[v]);
    }
}

}  // namespace
