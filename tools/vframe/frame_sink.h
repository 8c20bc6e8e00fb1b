// Frame sinks of the tool: YUV4MPEG2 streams, raw 4:2:0 files (planar in I420
// or YV12 order, or NV12 and NV21) and PNG pictures, one or one per frame. No run that fails
// or is interrupted leaves a file changed (see OutputFile and the PNG pattern
// sink).
#ifndef VFRAME_TOOL_FRAME_SINK_H
#define VFRAME_TOOL_FRAME_SINK_H

#include <memory>
#include <optional>
#include <string>

#include "frame.h"
#include "video_format.h"
#include "y4m.h"

namespace vframe_tool {

struct OutputOptions {
    std::string name;
    std::optional<VideoFormat> format;  // for "-" or an unknown extension
    PlaneOrder order = PlaneOrder::kI420;
    bool order_given = false;  // --pix-fmt or --out-pix-fmt was on the command line
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The layout the frames written must have (Frame::layout): kNV12 or kNV21
    // for raw files of those layouts, kI420 for every other output.
    virtual PlaneOrder layout() const { return PlaneOrder::kI420; }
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

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_FRAME_SINK_H
