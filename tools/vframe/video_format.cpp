/*
 * Chooses the video format for an input or output name. The suffix decides first, then the
 * requested format, then a Y4M default for "-" and, for outputs, character devices. An empty
 * result means undecided, for which unknown_format_error builds the usage error.
 */
#include "video_format.h"

#include <sys/stat.h>

namespace vframe_tool {

namespace {

// tail must be in lower case, since only s is folded: "CLIP.Y4M" matches ".y4m".
bool ends_with(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char a = s[s.size() - tail.size() + i];
        const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
        if (lower != tail[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<VideoFormat> format_from_name(const std::string& name) {
    if (ends_with(name, ".y4m")) return VideoFormat::kY4m;
    if (ends_with(name, ".yuv")) return VideoFormat::kRaw;
    if (ends_with(name, ".png")) return VideoFormat::kPng;
    return std::nullopt;
}

std::optional<VideoFormat> resolve_format(const std::string& name,
                                          std::optional<VideoFormat> requested) {
    std::optional<VideoFormat> format = format_from_name(name);
    // The request only fills a gap: "clip.yuv" stays kRaw even when kY4m is requested.
    if (!format) format = requested;
    if (!format && name == "-") format = VideoFormat::kY4m;
    return format;
}

std::optional<VideoFormat> resolve_output_format(const std::string& name,
                                                 std::optional<VideoFormat> requested) {
    std::optional<VideoFormat> format = resolve_format(name, requested);
    struct stat st {};
    // stat follows symlinks, so a link to a device such as /dev/null counts; a FIFO does not and
    // stays undecided.
    if (!format && stat(name.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) format = VideoFormat::kY4m;
    return format;
}

ToolError unknown_format_error(const std::string& name, bool output) {
    return usage_error("cannot tell the format of " + name + ": name it " +
                       (output ? ".y4m, .yuv or .png" : ".y4m or .yuv") +
                       ", or give --format y4m|yuv");
}

}  // namespace vframe_tool
