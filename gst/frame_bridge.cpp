#include "frame_bridge.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vframe_gst {

namespace {

int chroma(int n) { return (n + 1) / 2; }

std::uint8_t* comp(const GstVideoFrame* f, int c) {
    return static_cast<std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(f, c));
}

void copy_plane(const std::uint8_t* src, std::ptrdiff_t src_stride, std::uint8_t* dst,
                std::ptrdiff_t dst_stride, int width, int height) {
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + y * dst_stride, src + y * src_stride, static_cast<std::size_t>(width));
}

}  // namespace

bool has_negotiated_size(const GstVideoFrame* f, const GstVideoInfo* negotiated) {
    return GST_VIDEO_FRAME_WIDTH(f) == GST_VIDEO_INFO_WIDTH(negotiated) &&
           GST_VIDEO_FRAME_HEIGHT(f) == GST_VIDEO_INFO_HEIGHT(negotiated);
}

bool fits(const GstVideoFrame* f, Layout layout) {
    const int ys = GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_Y);
    const int us = GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_U);
    const int vs = GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_V);
    const int pitch = layout == Layout::kPacked ? GST_VIDEO_FRAME_WIDTH(f) : ys;
    return ys > 0 && ys == pitch && us == chroma(pitch) && vs == chroma(pitch);
}

Planes planes_of(GstVideoFrame* f) {
    Planes p;
    p.y = comp(f, GST_VIDEO_COMP_Y);
    p.u = comp(f, GST_VIDEO_COMP_U);
    p.v = comp(f, GST_VIDEO_COMP_V);
    p.pitch = GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_Y);
    p.width = GST_VIDEO_FRAME_WIDTH(f);
    p.height = GST_VIDEO_FRAME_HEIGHT(f);
    return p;
}

void ScratchFrame::Free::operator()(std::uint8_t* p) const { std::free(p); }

Planes ScratchFrame::planes(int width, int height) {
    const std::size_t luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t chroma_bytes =
        static_cast<std::size_t>(chroma(width)) * static_cast<std::size_t>(chroma(height));
    // Rounded up to whole 64-byte lines, as aligned_alloc requires.
    const std::size_t bytes = (luma + 2 * chroma_bytes + 63) / 64 * 64;
    if (bytes > capacity_) {
        data_.reset(static_cast<std::uint8_t*>(std::aligned_alloc(64, bytes)));
        if (!data_) {
            capacity_ = 0;
            throw std::bad_alloc();
        }
        capacity_ = bytes;
    }
    Planes p;
    p.y = data_.get();
    p.u = p.y + luma;
    p.v = p.u + chroma_bytes;
    p.pitch = width;
    p.width = width;
    p.height = height;
    return p;
}

void copy_in(const GstVideoFrame* f, const Planes& to) {
    const int cw = chroma(to.width), ch = chroma(to.height);
    copy_plane(comp(f, GST_VIDEO_COMP_Y), GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_Y), to.y,
               to.pitch, to.width, to.height);
    copy_plane(comp(f, GST_VIDEO_COMP_U), GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_U), to.u,
               chroma(to.pitch), cw, ch);
    copy_plane(comp(f, GST_VIDEO_COMP_V), GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_V), to.v,
               chroma(to.pitch), cw, ch);
}

void copy_out(const Planes& from, GstVideoFrame* f) {
    const int cw = chroma(from.width), ch = chroma(from.height);
    copy_plane(from.y, from.pitch, comp(f, GST_VIDEO_COMP_Y),
               GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_Y), from.width, from.height);
    copy_plane(from.u, chroma(from.pitch), comp(f, GST_VIDEO_COMP_U),
               GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_U), cw, ch);
    copy_plane(from.v, chroma(from.pitch), comp(f, GST_VIDEO_COMP_V),
               GST_VIDEO_FRAME_COMP_STRIDE(f, GST_VIDEO_COMP_V), cw, ch);
}

Planes source_planes(ScratchFrame& scratch, GstVideoFrame* in, Layout layout) {
    if (fits(in, layout)) return planes_of(in);
    const Planes p = scratch.planes(GST_VIDEO_FRAME_WIDTH(in), GST_VIDEO_FRAME_HEIGHT(in));
    copy_in(in, p);
    return p;
}

Planes destination_planes(ScratchFrame& scratch, GstVideoFrame* out, Layout layout) {
    if (fits(out, layout)) return planes_of(out);
    return scratch.planes(GST_VIDEO_FRAME_WIDTH(out), GST_VIDEO_FRAME_HEIGHT(out));
}

void finish_output(const Planes& written, GstVideoFrame* out) {
    if (written.y != comp(out, GST_VIDEO_COMP_Y)) copy_out(written, out);
}

}  // namespace vframe_gst
