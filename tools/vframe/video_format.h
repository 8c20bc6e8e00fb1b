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
enum class PlaneOrder { kI420, kYV12 };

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
