// The tool's command line: subcommands resize, rotate, flip and info, each with
// the positionals IN and OUT (info: IN only) and the input/output options
// shared by all of them.
#ifndef VFRAME_TOOL_COMMAND_LINE_H
#define VFRAME_TOOL_COMMAND_LINE_H

#include <optional>
#include <string>

#include "frame.h"
#include "frame_sink.h"
#include "frame_source.h"

namespace vframe_tool {

enum class Command { kResize, kRotate, kFlip, kInfo };
enum class FlipAxis { kHorizontal, kVertical };
// --grid: where a resize puts destination sample i on the source. centre:
// at (i + 0.5) * S / D - 0.5, pixel centres aligned (FFmpeg, GStreamer,
// OpenCV); corner: at i * S / D, the library's older mapping.
enum class Grid { kCentre, kCorner };

// --interp auto: area when the picture shrinks in both directions, else bilinear.
using vframe_host::kInterpolationAuto;

// A side of --to W:H derived from the other one so that the picture keeps its
// display shape: rounded to the nearest count, or to the nearest even count
// (FFmpeg's scale=W:-1 and W:-2); halves round up.
constexpr int kKeepShape = -1;
constexpr int kKeepShapeEven = -2;

struct CropRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Options {
    Command command = Command::kInfo;
    InputOptions input;
    OutputOptions output;
    bool format_for_both = false;   // --format gave input.format and output.format
    bool pix_fmt_for_both = false;  // --pix-fmt gave input.order and output.order
    bool quiet = false;
    std::string rate;  // -r as "n:d"; empty when not given
    // resize; one side may be kKeepShape or kKeepShapeEven until
    // resolve_destination settles it
    FrameSize to;
    // The library's filter: VFRAME_FILTER_NEAREST, _BILINEAR, _CUBIC or
    // _AREA; or kInterpolationAuto, settled once the source region is known.
    int interpolation = kInterpolationAuto;
    std::optional<CropRect> crop;
    Grid grid = Grid::kCentre;
    // resize and rotate
    int threads = 1;
    // rotate
    int angle = 0;
    // flip
    FlipAxis axis = FlipAxis::kHorizontal;
};

// The --interp names and the library's filter for each.
struct InterpolationName {
    const char* name;
    int selector;
};
extern const InterpolationName kInterpolations[];
extern const std::size_t kInterpolationCount;
extern const char* const kDefaultInterpolation;

// Result of reading the command line: options to run, or text for standard
// output (help) with the status to exit with.
struct ParsedCommandLine {
    Options options;
    bool exit_now = false;
    bool show_version = false;  // --version: the caller prints the library's version
    std::string text;
};

// Throws a usage error (status 2) with one line naming the problem.
ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// Refuses the options that cannot apply to these files: -s and --pix-fmt
// without raw video (--in-pix-fmt without raw input, --out-pix-fmt without raw
// output), --format where both names tell their format (and
// --in-format or --out-format where that name does), -r without raw or
// testsrc input and Y4M output. output is nullopt for info.
void check_options_apply(const Options& options, std::optional<VideoFormat> output);

// Parses --to: "WxH", or "W:H" where one side may be -1 or -2; throws a
// usage error naming --to.
FrameSize parse_destination(const std::string& text);

// The size --to asks for when it resizes a region of the given size whose
// samples have the Y4M aspect sample_aspect ("n:d"; 0:0, unknown, counts as
// square): a kKeepShape or kKeepShapeEven side is derived from the other one
// and the region's display shape, region * n:d. Throws a usage error when the
// derived side is below 2 or beyond the limit.
FrameSize resolve_destination(FrameSize to, FrameSize region, const std::string& sample_aspect);

// Parses "X,Y,W,H"; throws a usage error naming --crop.
CropRect parse_crop(const std::string& text);

// Parses a decimal count of at most 9 digits; leading zeros are allowed,
// signs, prefixes and anything else are not.
bool parse_decimal(const std::string& text, int& out);

}  // namespace vframe_tool

#endif  // VFRAME_TOOL_COMMAND_LINE_H
