// The transforms the tool applies to each frame, all through libvframe's plane
// calls (vframe_image.h) on the packed frames.
#ifndef VFRAME_TOOL_FRAME_OPS_H
#define VFRAME_TOOL_FRAME_OPS_H

#include <memory>

#include "command_line.h"
#include "frame.h"

namespace vframe_tool {

class FrameOp {
public:
    virtual ~FrameOp() = default;
    FrameSize output_size() const { return output_; }
    // True for quarter turns, which exchange the axes (and the sample aspect).
    virtual bool swaps_axes() const { return false; }
    // True for a vertical flip and a half turn, which put row r at row
    // height - 1 - r.
    virtual bool reverses_rows() const { return false; }
    // False when the op works in place on the input frame.
    virtual bool needs_output_frame() const { return true; }
    // Transforms in (output_size() sized out, unless in place) and returns the
    // frame that holds the result.
    virtual const Frame& apply(Frame& in, Frame& out) = 0;

protected:
    FrameSize output_;
};

// Checks the options against the input size (a crop must lie inside it);
// throws a usage error otherwise. The op works in the layout of its frames
// (I420, NV12 or NV21; in and out of the same one).
std::unique_ptr<FrameOp> make_frame_op(const Options& options, FrameSize input);

// in's samples in out's layout (out of in's size), through vframe_convert;
// returns out.
const Frame& convert_frame(const Frame& in, Frame& out);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_FRAME_OPS_H
