// Frame sources and sinks of the tool: YUV4MPEG2 streams, raw planar 4:2:0
// files (I420 or YV12 plane order), the built-in test picture, and PNG
// pictures. A file output is written to a hidden temporary file in the same
// folder and renamed into place only when the whole run succeeded.
#ifndef VFRAME_TOOL_VIDEO_IO_H
#define VFRAME_TOOL_VIDEO_IO_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame.h"
#include "testsrc.h"
#include "y4m.h"

namespace vframe_tool {

enum class VideoFormat { kY4m, kRaw, kPng };
enum class PlaneOrder { kI420, kYV12 };

struct InputOptions {
    std::string name = "testsrc";       // file, "-" or testsrc[:WxH[:FRAMES]]
    std::optional<VideoFormat> format;  // for "-" or an unknown extension
    std::optional<FrameSize> size;      // -s, needed by raw input
    PlaneOrder order = PlaneOrder::kI420;
};

// What a source knows about its stream before the first frame.
struct StreamInfo {
    std::string kind;               // "YUV4MPEG2", "raw I420", "test picture", ...
    Y4mHeader header;               // size and tags; defaults for sources without tags
    bool has_rate = true;           // false for raw video
    std::int64_t frame_count = -1;  // -1 when unknown (pipes)
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    const StreamInfo& info() const { return info_; }
    // Reads the next frame into frame, which must have the stream's size.
    // Returns false at the end of the stream; throws a data error on a
    // truncated frame or a read failure.
    virtual bool read(Frame& frame) = 0;

protected:
    StreamInfo info_;
};

// Opens a source; throws usage or data errors naming the input.
std::unique_ptr<FrameSource> open_source(const InputOptions& request);

// Format of a name by its extension (.y4m, .yuv, .png), if any.
std::optional<VideoFormat> format_from_name(const std::string& name);

// A destination file: standard output for "-", otherwise a temporary file
// beside path that commit() renames to path. Destroying it uncommitted
// removes the temporary file. Missing parent folders are created.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A stdio stream on the file, for writers that need one (libpng). Use
    // either it or write(), not both.
    std::FILE* file();
    const std::string& path() const { return path_; }
    // Writes the pieces in order, unbuffered and straight from the caller's
    // memory; throws a data error naming the output on failure.
    void write(std::initializer_list<std::pair<const void*, std::size_t>> pieces);
    void write(const void* data, std::size_t n) { write({{data, n}}); }
    // Flushes and closes; renames the temporary file into place.
    void commit();

private:
    std::string path_;
    std::string temp_path_;
    int fd_ = -1;
    std::FILE* file_ = nullptr;
    bool is_stdout_ = false;
};

// Throws a usage error when path is "-" and standard output is a terminal.
void refuse_terminal_output(const std::string& path);

struct OutputOptions {
    std::string name;
    std::optional<VideoFormat> format;  // for "-" or an unknown extension
    PlaneOrder order = PlaneOrder::kI420;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void write(const Frame& frame) = 0;
    // False once the sink takes no more frames (a single PNG picture).
    virtual bool wants_more() const { return true; }
    // Completes the output; nothing is left in place if this is not reached.
    virtual void finish() = 0;
    // One line saying what was written and where.
    virtual std::string summary() const = 0;
};

// header carries the tags and the output frame size for a Y4M output.
std::unique_ptr<FrameSink> open_sink(const OutputOptions& request, const Y4mHeader& header);

// Removes the temporary output file on SIGINT, SIGTERM and SIGHUP.
void install_cleanup_on_signals();

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_VIDEO_IO_H
