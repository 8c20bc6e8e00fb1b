// The frame bridge: which GstVideoFrame layouts a library call takes as they
// are, and the copies through the packed scratch frame for the others.
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame_bridge.h"

namespace {

using vframe_gst::Layout;
using vframe_gst::Planes;

// A mapped I420 or YV12 frame over caller-chosen strides and offsets.
class MappedFrame {
public:
    MappedFrame(GstVideoFormat format, int width, int height, const gint (&stride)[3],
                const gsize (&offset)[3], gsize size, bool meta) {
        gst_video_info_set_format(&info_, format, width, height);
        buffer_ = gst_buffer_new_allocate(nullptr, size, nullptr);
        gst_buffer_memset(buffer_, 0, 0xEE, size);
        if (meta) {
            gsize o[GST_VIDEO_MAX_PLANES] = {offset[0], offset[1], offset[2]};
            gint s[GST_VIDEO_MAX_PLANES] = {stride[0], stride[1], stride[2]};
            gst_buffer_add_video_meta_full(buffer_, GST_VIDEO_FRAME_FLAG_NONE, format, width,
                                           height, 3, o, s);
        }
        mapped_ = gst_video_frame_map(&frame_, &info_, buffer_, GST_MAP_READWRITE);
    }
    ~MappedFrame() {
        if (mapped_) gst_video_frame_unmap(&frame_);
        gst_buffer_unref(buffer_);
    }
    MappedFrame(const MappedFrame&) = delete;
    MappedFrame& operator=(const MappedFrame&) = delete;

    bool mapped() const { return mapped_; }
    GstVideoFrame* frame() { return &frame_; }
    std::vector<std::uint8_t> bytes() {
        std::vector<std::uint8_t> all(gst_buffer_get_size(buffer_));
        gst_buffer_extract(buffer_, 0, all.data(), all.size());
        return all;
    }

private:
    GstVideoInfo info_;
    GstBuffer* buffer_ = nullptr;
    GstVideoFrame frame_;
    bool mapped_ = false;
};

// GStreamer's default strides: the Y stride P rounded up to 4, chroma strides
// the chroma width rounded up to 4. They follow the library's (P + 1) / 2 rule
// for widths of 8k, 8k + 5, 8k + 6 and 8k + 7, and are packed for widths of 8k.
TEST(FrameBridge, DefaultLayoutsThatFit) {
    for (const GstVideoFormat format : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12})
        for (int width = 1; width <= 70; ++width) {
            SCOPED_TRACE(width);
            GstVideoInfo info;
            gst_video_info_set_format(&info, format, width, 3);
            GstBuffer* buffer =
                gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
            GstVideoFrame frame;
            ASSERT_TRUE(gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ));
            const int r = width % 8;
            EXPECT_EQ(vframe_gst::fits(&frame, Layout::kPitched), r == 0 || r >= 5);
            EXPECT_EQ(vframe_gst::fits(&frame, Layout::kPacked), r == 0);
            if (vframe_gst::fits(&frame, Layout::kPitched)) {
                const Planes p = vframe_gst::planes_of(&frame);
                EXPECT_EQ(p.pitch, GST_VIDEO_FRAME_COMP_STRIDE(&frame, 0));
                EXPECT_EQ(p.u, GST_VIDEO_FRAME_COMP_DATA(&frame, GST_VIDEO_COMP_U));
                EXPECT_EQ(p.v, GST_VIDEO_FRAME_COMP_DATA(&frame, GST_VIDEO_COMP_V));
            }
            gst_video_frame_unmap(&frame);
            gst_buffer_unref(buffer);
        }
}

// Strides that break the rule in one plane only are not taken as they are.
TEST(FrameBridge, OnePlaneOffTheRuleDoesNotFit) {
    const int w = 8, h = 4;
    const struct {
        gint stride[3];
        bool pitched, packed;
    } cases[] = {
        {{8, 4, 4}, true, true},     {{16, 8, 8}, true, false}, {{16, 8, 12}, false, false},
        {{16, 12, 8}, false, false}, {{17, 9, 9}, true, false}, {{8, 4, 5}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.stride[0] << "," << c.stride[1] << "," << c.stride[2]);
        const gsize offset[3] = {0, gsize(c.stride[0]) * h,
                                 gsize(c.stride[0]) * h + gsize(c.stride[1]) * h / 2};
        const gsize size = offset[2] + gsize(c.stride[2]) * h / 2;
        MappedFrame f(GST_VIDEO_FORMAT_I420, w, h, c.stride, offset, size, true);
        ASSERT_TRUE(f.mapped());
        EXPECT_EQ(vframe_gst::fits(f.frame(), Layout::kPitched), c.pitched);
        EXPECT_EQ(vframe_gst::fits(f.frame(), Layout::kPacked), c.packed);
    }
}

// copy_in then copy_out through a packed scratch frame gives back the
// visible samples of each plane and writes no byte of the padding.
TEST(FrameBridge, CopiesThroughTheScratchFrameTouchOnlyVisibleSamples) {
    vframe_gst::ScratchFrame scratch;
    for (const GstVideoFormat format : {GST_VIDEO_FORMAT_I420, GST_VIDEO_FORMAT_YV12})
        for (const auto& [w, h] : {std::pair{35, 17}, std::pair{1, 1}, std::pair{64, 2}}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h);
            const int cw = (w + 1) / 2, ch = (h + 1) / 2;
            const gint stride[3] = {w + 13, cw + 7, cw + 3};
            const gsize offset[3] = {24, 24 + gsize(stride[0]) * h + 40,
                                     24 + gsize(stride[0]) * h + 40 + gsize(stride[1]) * ch + 8};
            const gsize size = offset[2] + gsize(stride[2]) * ch + 16;
            MappedFrame in(format, w, h, stride, offset, size, true);
            MappedFrame out(format, w, h, stride, offset, size, true);
            ASSERT_TRUE(in.mapped() && out.mapped());
            // Visible samples numbered, padding left at 0xEE.
            for (int c = 0; c < 3; ++c) {
                auto* p = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(in.frame(), c));
                const int s = GST_VIDEO_FRAME_COMP_STRIDE(in.frame(), c);
                for (int y = 0; y < GST_VIDEO_FRAME_COMP_HEIGHT(in.frame(), c); ++y)
                    for (int x = 0; x < GST_VIDEO_FRAME_COMP_WIDTH(in.frame(), c); ++x)
                        p[y * s + x] = static_cast<std::uint8_t>(c * 71 + y * 13 + x);
            }
            const Planes packed = scratch.planes(w, h);
            EXPECT_EQ(packed.pitch, w);
            EXPECT_EQ(packed.u, packed.y + w * h);
            EXPECT_EQ(packed.v, packed.u + cw * ch);
            vframe_gst::copy_in(in.frame(), packed);
            EXPECT_EQ(packed.u[0], 71);  // U by meaning, whatever the plane order
            vframe_gst::copy_out(packed, out.frame());
            EXPECT_EQ(out.bytes(), in.bytes());
        }
}

}  // namespace
