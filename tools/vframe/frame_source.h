// Frame sources of the tool: YUV4MPEG2 streams, raw 4:2:0 files (planar in
// I420 or YV12 order, or NV12 and NV21 with interleaved chroma) and the
// built-in test picture, from a file or standard input.
#ifndef VFRAME_TOOL_FRAME_SOURCE_H
#define VFRAME_TOOL_FRAME_SOURCE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame.h"
#include "video_format.h"
#include "y4m.h"

namespace vframe_tool {

struct InputOptions {
    std::string name = "testsrc";       // file, "-" or testsrc[:WxH[:FRAMES]]
    std::optional<VideoFormat> format;  // for "-" or an unknown extension
    std::optional<FrameSize> size;      // -s, needed by raw input
    PlaneOrder order = PlaneOrder::kI420;
    bool order_given = false;  // --pix-fmt or --in-pix-fmt was on the command line
};

// What a source knows about its stream before the first frame.
struct StreamInfo {
    std::string kind;               // "YUV4MPEG2", "raw I420", "test picture", ...
    Y4mHeader header;               // size and tags; defaults for sources without tags
    bool has_rate = true;           // false for raw video, which keeps no rate
    std::int64_t frame_count = -1;  // -1 when unknown (pipes)
    // The layout read() fills frames in: kNV12 and kNV21 for raw files of
    // those layouts, kI420 for every other source.
    PlaneOrder layout = PlaneOrder::kI420;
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
    // Reads the next frame into frame, which must have the stream's size and
    // info().layout.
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

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_FRAME_SOURCE_H
