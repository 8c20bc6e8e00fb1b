// PNG pictures of frames: 8-bit RGB converted from BT.601 limited-range YUV,
// each chroma sample covering its 2x2 block of luma samples.
#ifndef VFRAME_TOOL_PNG_WRITER_H
#define VFRAME_TOOL_PNG_WRITER_H

#include <cstdio>
#include <string>
#include <vector>

#include "frame.h"

namespace vframe_tool {

// One RGB row (3 bytes per pixel) of frame row y.
void yuv_row_to_rgb(const Frame& frame, int y, unsigned char* rgb);

// Writes frame as a PNG to file. Returns false with message set when libpng
// reports a failure; a failed write gives the system's reason ("No space left
// on device").
bool write_png(std::FILE* file, const Frame& frame, std::string& message);

// True when name holds one printf integer conversion (%d, %03d, %5d, width at
// most 9), so that every frame gets its own file; "%%" stands for a percent
// sign. Throws a usage error on any other conversion or on more than one.
bool is_png_pattern(const std::string& name);

// The file name of frame number (counted from 1) in a pattern; for a name
// without a conversion, the name with "%%" made "%".
std::string expand_png_pattern(const std::string& pattern, long long number);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_PNG_WRITER_H
