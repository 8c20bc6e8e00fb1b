// YUV4MPEG2 stream headers: "YUV4MPEG2" followed by space-separated tags
// (W width, H height, F rate n:d, I interlacing, A sample aspect n:d,
// C chroma layout, X free-form), ended by a newline. Only 4:2:0 layouts are
// accepted: C420jpeg, C420mpeg2, C420paldv, C420, or no C tag at all; an
// XYSCSS= tag (420JPEG, 420MPEG2, 420PALDV, 420) names the layout when no C
// tag does. Each frame follows a "FRAME" line, which may carry parameters.
#ifndef VFRAME_TOOL_Y4M_H
#define VFRAME_TOOL_Y4M_H

#include <string>
#include <vector>

#include "frame.h"

namespace vframe_tool {

constexpr const char* kY4mSignature = "YUV4MPEG2";
constexpr const char* kY4mFrameMarker = "FRAME";
// The frame rate Y4M output states when neither the input nor -r gives one:
// what FFmpeg and most readers assume of a stream without an F tag.
constexpr const char* kY4mDefaultRate = "25:1";
// Longest stream or frame header line the reader accepts, newline included.
constexpr std::size_t kY4mMaxHeaderLine = 4096;

struct Y4mHeader {
    FrameSize size;
    std::string rate;                // F tag value; empty when not known
    char interlace = 'p';            // I tag value: p, t, b, m or ?
    std::string aspect = "0:0";      // A tag value
    std::string chroma = "420jpeg";  // C tag value
    bool has_chroma_tag = false;
    std::vector<std::string> extras;  // X tag values, without the X
};

// Parses one header line (without its newline). Throws a data error naming
// source on a missing signature, a malformed or missing W/H tag, a bad F, A or
// I value, a chroma layout other than 4:2:0 (by C or XYSCSS), or a size
// beyond the limits.
Y4mHeader parse_y4m_header(const std::string& line, const std::string& source);

// Whether value is a FRAME header's I parameter, which each frame of a
// mixed stream (Im) carries: presentation (t or b: top or bottom field first,
// T or B: the same with the first field repeated, 1, 2 or 3: a progressive
// frame shown that many times), then temporal and chroma sampling (p or i;
// p, i or ?).
bool is_frame_interlace(const std::string& value);

// An interlacing tag or a frame's presentation with top and bottom field
// exchanged (t and b, T and B); any other value as it is.
char swap_field_order(char interlace);

// The header line for header, newline included.
std::string format_y4m_header(const Y4mHeader& header);

// A rate "n:d" as frames per second, 0 when unknown (d == 0).
double rate_to_fps(const std::string& rate);

// Readable name of the chroma layout, e.g. "4:2:0 (C420jpeg)".
std::string describe_chroma(const Y4mHeader& header);

// A sample aspect "n:d" for the frame turned a quarter: "d:n".
std::string swap_ratio(const std::string& ratio);

// The sample aspect "n:d" that keeps the picture's shape when a from-sized
// region becomes a to-sized frame, reduced (and rounded to what a tag holds);
// "0:0" (unknown) stays unknown.
std::string scaled_aspect(const std::string& ratio, FrameSize from, FrameSize to);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_Y4M_H
