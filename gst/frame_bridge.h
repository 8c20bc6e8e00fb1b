// Between GstVideoFrame and the library's YV12 calls. A GstVideoFrame has a
// stride per plane, as the allocator or decoder chose; the library's calls
// take one Y pitch P and derive the chroma pitch (P + 1) / 2, and some of them
// take the width as the pitch. Frames that fit a call's layout are handed to it
// as they are; others go through an aligned packed scratch frame.
#ifndef VFRAME_GST_FRAME_BRIDGE_H
#define VFRAME_GST_FRAME_BRIDGE_H

#include <gst/video/video.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vframe_gst {

// Plane pointers of one 4:2:0 frame, U and V by meaning whatever the format's
// plane order, with the Y pitch; the chroma pitch is (pitch + 1) / 2.
struct Planes {
    std::uint8_t* y = nullptr;
    std::uint8_t* u = nullptr;
    std::uint8_t* v = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

enum class Layout {
    kPitched,  // Y pitch P (any), chroma pitch (P + 1) / 2
    kPacked,   // Y pitch = width, chroma pitch = (width + 1) / 2
};

// Whether the frame was mapped at the negotiated size. GStreamer maps a buffer
// at the size its video meta gives, which may disagree with the caps; the
// elements refuse such a frame rather than read or write it at either size.
bool has_negotiated_size(const GstVideoFrame* frame, const GstVideoInfo* negotiated);

// Whether the frame's planes already have the layout (with a positive pitch).
bool fits(const GstVideoFrame* frame, Layout layout);

// The frame's planes; only meaningful where fits(frame, kPitched).
Planes planes_of(GstVideoFrame* frame);

// A packed 4:2:0 frame on a 64-byte boundary, kept from frame to frame and
// reallocated only when the size grows.
class ScratchFrame {
public:
    Planes planes(int width, int height);

private:
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t capacity_ = 0;
};

// Plane-by-plane copies between a GstVideoFrame and packed planes of the same size.
void copy_in(const GstVideoFrame* frame, const Planes& to);
void copy_out(const Planes& from, GstVideoFrame* frame);

// The planes a library call reads: the frame's own where they have the
// layout, else a copy of them in the scratch frame.
Planes source_planes(ScratchFrame& scratch, GstVideoFrame* in, Layout layout);

// The planes a library call writes: the output's own where they have the
// layout, else the scratch frame, which finish_output then copies out.
Planes destination_planes(ScratchFrame& scratch, GstVideoFrame* out, Layout layout);
void finish_output(const Planes& written, GstVideoFrame* out);

}  // namespace vframe_gst

#endif  // VFRAME_GST_FRAME_BRIDGE_H
