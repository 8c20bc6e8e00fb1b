// The formats the tool reads and writes, told by a name's extension, then by
// --format (--in-format, --out-format), then Y4M for "-" and, as OUT, for a
// character device.
#ifndef VFRAME_TOOL_VIDEO_FORMAT_H
#define VFRAME_TOOL_VIDEO_FORMAT_H

#include <optional>
#include <string>

#include "tool_error.h"

namespace vframe_tool {

enum class VideoFormat { kY4m, kRaw, kPng };
// The layout of a raw file's chroma: two planes after the luma in I420 (U, V)
// or YV12 (V, U) order, or one plane of U,V (NV12) or V,U (NV21) pairs.
enum class PlaneOrder { kI420, kYV12, kNV12, kNV21 };

inline bool interleaved(PlaneOrder order) {
    return order == PlaneOrder::kNV12 || order == PlaneOrder::kNV21;
}

// "I420", "YV12", "NV12" or "NV21".
inline const char* pix_fmt_label(PlaneOrder order) {
    switch (order) {
        case PlaneOrder::kI420: return "I420";
        case PlaneOrder::kYV12: return "YV12";
        case PlaneOrder::kNV12: return "NV12";
        case PlaneOrder::kNV21: return "NV21";
    }
    return "?";
}

// The layout the tool holds a raw file's frames in: NV12 and NV21 as they are
// (the transforms work on the pairs), the planar orders as I420.
inline PlaneOrder held_layout(PlaneOrder order) {
    return interleaved(order) ? order : PlaneOrder::kI420;
}

// Format of a name by its extension (.y4m, .yuv, .png), if any.
std::optional<VideoFormat> format_from_name(const std::string& name);

// The format the name will be read or written as, by name, then format, then
// Y4M for "-"; nullopt when it cannot be told.
std::optional<VideoFormat> resolve_format(const std::string& name,
                                          std::optional<VideoFormat> format);

// The format OUT will be written as: as resolve_format, then Y4M for a
// character device such as /dev/null, whose name tells none.
std::optional<VideoFormat> resolve_output_format(const std::string& name,
                                                 std::optional<VideoFormat> format);

// The usage error for a name whose format cannot be told; an output may also
// be a PNG picture.
ToolError unknown_format_error(const std::string& name, bool output);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_VIDEO_FORMAT_H
