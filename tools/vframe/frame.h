// A packed 4:2:0 frame as the tool holds it: one buffer with the Y plane
// (width x height, rows width bytes apart) followed by the U and V planes
// ((width + 1) / 2 x (height + 1) / 2 each, rows (width + 1) / 2 bytes apart),
// or, in the NV12 and NV21 layouts, by one plane of (height + 1) / 2 rows of
// (width + 1) / 2 chroma pairs (rows 2 * ((width + 1) / 2) bytes apart): the
// same number of bytes either way. Each plane has its own exact size, as the
// library's plane calls take them.
#ifndef VFRAME_TOOL_FRAME_H
#define VFRAME_TOOL_FRAME_H

#include <cstdint>
#include <string>
#include <vector>

#include "video_format.h"
#include "vframe_host.h"

namespace vframe_tool {

// Largest width or height the tool accepts from any source.
using vframe_host::kMaxDimension;

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize& o) const { return width == o.width && height == o.height; }
    bool operator!=(const FrameSize& o) const { return !(*this == o); }
};

inline int chroma_extent(int n) { return (n + 1) / 2; }

// Bytes of one packed frame, in 64 bits so that no product can wrap.
inline std::int64_t frame_bytes(FrameSize s) {
    const std::int64_t w = s.width, h = s.height;
    const std::int64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    return w * h + 2 * cw * ch;
}

std::string to_string(FrameSize s);

// Throws a ToolError with the given status unless 1 <= width, height <= 16384.
// what names the source of the size for the message ("-s", "input.y4m", ...).
void check_dimensions(FrameSize s, int status, const std::string& what);

// Parses "WxH" (decimal, 'x' or 'X'); throws a usage error naming option.
FrameSize parse_size(const std::string& text, const std::string& option);

class Frame {
public:
    Frame() = default;
    explicit Frame(FrameSize s, PlaneOrder layout = PlaneOrder::kI420) { reset(s, layout); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Sizes the buffer for s with every byte zero, so that no byte is ever
    // uninitialised. layout: kI420, kNV12 or kNV21 (YV12 files are held as
    // I420).
    void reset(FrameSize s, PlaneOrder layout = PlaneOrder::kI420);

    FrameSize size() const { return size_; }
    PlaneOrder layout() const { return layout_; }
    int width() const { return size_.width; }
    int height() const { return size_.height; }
    int chroma_width() const { return chroma_extent(size_.width); }
    int chroma_height() const { return chroma_extent(size_.height); }
    std::size_t luma_bytes() const {
        return static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height);
    }
    std::size_t chroma_bytes() const {
        return static_cast<std::size_t>(chroma_width()) * static_cast<std::size_t>(chroma_height());
    }
    std::size_t bytes() const { return luma_bytes() + 2 * chroma_bytes(); }

    unsigned char* y() { return data_; }
    unsigned char* u() { return data_ + luma_bytes(); }
    unsigned char* v() { return data_ + luma_bytes() + chroma_bytes(); }
    const unsigned char* y() const { return data_; }
    const unsigned char* u() const { return data_ + luma_bytes(); }
    const unsigned char* v() const { return data_ + luma_bytes() + chroma_bytes(); }
    // The plane of chroma pairs of an NV12 or NV21 frame (2 * chroma_bytes()).
    unsigned char* pairs() { return data_ + luma_bytes(); }
    const unsigned char* pairs() const { return data_ + luma_bytes(); }
    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }

private:
    FrameSize size_;
    PlaneOrder layout_ = PlaneOrder::kI420;
    // The frame starts on a page boundary: whole-frame copies into and out of
    // the kernel's file cache run fastest from page-aligned memory.
    std::vector<unsigned char> buffer_;
    unsigned char* data_ = nullptr;
};

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_FRAME_H
