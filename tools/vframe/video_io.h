// Frame sources and sinks of the tool: YUV4MPEG2 streams, raw planar 4:2:0
// files (I420 or YV12 plane order), the built-in test picture, and PNG
// pictures. No run that fails or is interrupted leaves a file changed (see
// OutputFile and the PNG pattern sink).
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
    bool order_given = false;  // --pix-fmt was on the command line
};

// What a source knows about its stream before the first frame.
struct StreamInfo {
    std::string kind;               // "YUV4MPEG2", "raw I420", "test picture", ...
    Y4mHeader header;               // size and tags; defaults for sources without tags
    bool has_rate = true;           // false for raw video, which keeps no rate
    std::int64_t frame_count = -1;  // -1 when unknown (pipes)
};

// Where a stream that ends inside a frame was cut.
struct Truncation {
    std::int64_t frame = 0;  // the cut frame, from 1; 0 when the stream ended cleanly
    std::string missing;     // what it lacks, e.g. "1000 of 4608 bytes missing"
};

class FrameSource {
public:
    virtual ~FrameSource() = default;
    const StreamInfo& info() const { return info_; }
    // Reads the next frame into frame, which must have the stream's size.
    // Returns false at the end of the stream, which truncation() tells from a
    // cut inside a frame (whose part is dropped); throws a data error on a
    // damaged frame header or a read failure.
    virtual bool read(Frame& frame) = 0;
    const Truncation& truncation() const { return truncation_; }
    // The I parameter of the frame last read from a mixed-interlacing (Im)
    // Y4M stream, e.g. "tpi"; empty for other streams and frames without one.
    const std::string& frame_interlace() const { return frame_interlace_; }

protected:
    StreamInfo info_;
    Truncation truncation_;
    std::string frame_interlace_;
};

// Opens a source; throws usage or data errors naming the input.
std::unique_ptr<FrameSource> open_source(const InputOptions& request);

// Format of a name by its extension (.y4m, .yuv, .png), if any.
std::optional<VideoFormat> format_from_name(const std::string& name);

// The format the input or output will be read or written as, by name, then
// --format, then Y4M for "-"; nullopt when it cannot be told.
std::optional<VideoFormat> resolve_input_format(const InputOptions& request);
std::optional<VideoFormat> resolve_output_format(const std::string& name,
                                                 std::optional<VideoFormat> format);

// A destination. A new or existing regular file is written to a temporary
// file beside it (beside the file a symlink points to) that commit() renames
// into place, keeping the permission bits, owner and group of the file it
// replaces; an existing file of more than one name (beside it) or in a folder
// the user may not write (privately) is kept in a temporary copy that commit()
// writes in place, the room it needs reserved first. Standard output ("-"),
// /dev/stdout, /dev/fd/N, devices and FIFOs are written directly. Destroying
// it uncommitted removes every temporary file. A missing folder is an error.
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
    // memory, waiting on a non-blocking descriptor; throws a data error naming
    // the output on failure.
    void write(std::initializer_list<std::pair<const void*, std::size_t>> pieces);
    void write(const void* data, std::size_t n) { write({{data, n}}); }
    // Flushes and closes; puts a temporary file into place.
    void commit();

private:
    enum class Mode { kDirect, kReplace, kInPlace };
    void close_checked();
    // Creates the temporary file in folder and registers it for removal by the
    // signal handler, with the ending signals held between the two.
    void make_remembered_temp_file(const std::string& folder, const std::string& named);

    std::string path_;    // as named, for messages
    std::string target_;  // the regular file that commit() fills or replaces
    std::string temp_path_;
    Mode mode_ = Mode::kDirect;
    int fd_ = -1;
    std::FILE* file_ = nullptr;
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
    // Writes frame with its own I parameter (see FrameSource::frame_interlace)
    // when the output is Y4M and interlace is not empty; other outputs keep no
    // per-frame tags.
    virtual void write_with_interlace(const Frame& frame, const std::string& interlace) {
        (void)interlace;
        write(frame);
    }
    // False once the sink takes no more frames (a single PNG picture).
    virtual bool wants_more() const { return true; }
    // Completes the output; nothing is left in place if this is not reached.
    virtual void finish() = 0;
    // One line saying what was written and where.
    virtual std::string summary() const = 0;
};

// header carries the tags and the output frame size for a Y4M output.
std::unique_ptr<FrameSink> open_sink(const OutputOptions& request, const Y4mHeader& header);

// Every signal that ends the run removes the temporary files first; a signal
// ignored when the tool started stays ignored. SIGXFSZ is ignored so that an
// oversized write fails with a message.
void install_cleanup_on_signals();

// Notes which of descriptors 0, 1 and 2 are closed and puts /dev/null there,
// opened the wrong way round so that using it still fails, so that no file
// the tool opens takes their place.
void guard_standard_descriptors();

// Writes all of text to standard output; throws a data error when it is lost.
void write_standard_output(const std::string& text);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_VIDEO_IO_H
