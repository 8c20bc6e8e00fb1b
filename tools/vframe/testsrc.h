// The built-in moving test picture: colour bars over the top half, a luma
// gradient below them, the frame number as a row of black and white blocks
// (most significant bit first) along the bottom, and a box that moves across
// the picture from frame to frame. No two corners look alike, so every turn
// and mirror is visible.
#ifndef VFRAME_TOOL_TESTSRC_H
#define VFRAME_TOOL_TESTSRC_H

#include <cstdint>
#include <string>

#include "frame.h"

namespace vframe_tool {

struct TestsrcParams {
    FrameSize size{640, 480};
    std::int64_t frames = 50;
};

// True when name starts with "testsrc" as an input name.
bool is_testsrc_name(const std::string& name);

// Parses "testsrc[:WxH[:FRAMES]]"; throws a usage error on anything else.
TestsrcParams parse_testsrc(const std::string& name);

// Draws frame number index (0-based) into frame, which must already have its size.
void draw_testsrc(Frame& frame, std::int64_t index);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_TESTSRC_H
