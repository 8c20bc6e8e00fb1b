// vframe: streams video frames from a file, a pipe or the built-in test
// picture through libvframe's resize, rotation and flips, into Y4M, raw YUV or
// PNG pictures.
#include <unistd.h>

#include <cstdio>
#include <new>

#include "MacVersion/MacVersion.h"
#include "command_line.h"
#include "file_ops.h"
#include "frame_ops.h"
#include "frame_sink.h"
#include "frame_source.h"
#include "output_file.h"
#include "process_guard.h"
#include "progress.h"
#include "tool_error.h"
#include "y4m.h"

using namespace vframe_tool;

namespace {

const char* interlace_name(char tag) {
    switch (tag) {
        case 'p': return "progressive";
        case 't': return "interlaced, top field first";
        case 'b': return "interlaced, bottom field first";
        case 'm': return "mixed";
        default: return "unknown";
    }
}

// "in.y4m: frame 3 is truncated: 1000 of 4608 bytes missing"
std::string truncation_text(const Options& o, const FrameSource& source) {
    return input_display_name(o.input.name) + ": frame " +
           std::to_string(source.truncation().frame) +
           " is truncated: " + source.truncation().missing;
}

int show_info(const Options& o) {
    check_options_apply(o, std::nullopt);
    auto source = open_source(o.input);
    const StreamInfo& info = source->info();
    Frame frame(info.header.size, info.layout);
    std::int64_t frames = 0;
    while (source->read(frame)) ++frames;
    const Truncation& cut = source->truncation();
    const Y4mHeader& h = info.header;
    char rate[64];
    if (!h.rate.empty())
        std::snprintf(rate, sizeof rate, "%s (%.4g fps)", h.rate.c_str(), rate_to_fps(h.rate));
    else
        std::snprintf(rate, sizeof rate, "%s",
                      info.kind == "YUV4MPEG2" ? "not stated"
                      : info.has_rate          ? "none"
                                               : "none (raw video)");
    std::string text;
    text += "input:       " + printable(input_display_name(o.input.name)) + "\n";
    text += "format:      " + info.kind + "\n";
    text += "size:        " + to_string(h.size) + "\n";
    text += "frame rate:  " + std::string(rate) + "\n";
    text += "frames:      " + std::to_string(frames) + "\n";
    if (cut.frame)
        text += "truncated:   frame " + std::to_string(cut.frame) + ", " + cut.missing + "\n";
    text +=
        "chroma:      " + (info.kind == "YUV4MPEG2" ? describe_chroma(h) : std::string("4:2:0")) +
        "\n";
    // How a resize treats the frames, whatever the stream's chroma tag says.
    text +=
        "siting:      chroma at the centre of each 2x2 block of luma (MPEG-1/JPEG), as "
        "resize takes it\n";
    text +=
        "grid:        resize samples on the centre grid, pixel centres aligned (--grid "
        "corner: the corner grid)\n";
    text += "interlacing: " + std::string(interlace_name(h.interlace)) + "\n";
    text += "aspect:      " + h.aspect + "\n";
    text += "frame bytes: " + std::to_string(frame_bytes(h.size)) + "\n";
    write_standard_output(text);
    return kExitOk;
}

int transform(const Options& o) {
    refuse_output_name(o.output.name);
    const std::optional<VideoFormat> output_format =
        resolve_output_format(o.output.name, o.output.format);
    if (!output_format) throw unknown_format_error(o.output.name, true);
    check_options_apply(o, *output_format);
    auto source = open_source(o.input);
    const StreamInfo& info = source->info();
    const FrameSize region = o.crop ? FrameSize{o.crop->width, o.crop->height} : info.header.size;
    Options settled = o;
    if (o.command == Command::kResize)
        settled.to = resolve_destination(o.to, region, info.header.aspect);
    auto op = make_frame_op(settled, info.header.size);

    Y4mHeader header = info.header;
    header.size = op->output_size();
    if (!o.rate.empty()) header.rate = o.rate;
    if (header.rate.empty()) header.rate = kY4mDefaultRate;
    if (header.aspect != "0:0") {
        if (o.command == Command::kResize) {
            header.aspect = scaled_aspect(header.aspect, region, header.size);
        } else if (op->swaps_axes()) {
            header.aspect = swap_ratio(header.aspect);
        }
    }
    // Turning or resampling the rows mixes the two fields of an interlaced
    // frame (a quarter turn makes them columns, which no tag describes).
    const bool mixes_fields = o.command == Command::kResize || op->swaps_axes();
    const char interlace = header.interlace;
    if (mixes_fields && (interlace == 't' || interlace == 'b' || interlace == 'm')) {
        if (*output_format == VideoFormat::kY4m)
            std::fprintf(
                stderr,
                "vframe: warning: the input %s; its fields do not survive %s, so the "
                "output is marked progressive\n",
                interlace == 'm' ? "mixes interlaced and progressive frames" : "is interlaced",
                o.command == Command::kResize ? "a resize" : "a quarter turn");
        header.interlace = 'p';
    }
    // Putting row r at row h - 1 - r moves the even rows (the top field) to
    // odd ones when h is even: the first field is then the bottom one. With
    // an odd h each field keeps its rows.
    const bool reverses_fields = op->reverses_rows() && info.header.size.height % 2 == 0;
    if (reverses_fields) header.interlace = swap_field_order(header.interlace);
    // A mixed stream's frames carry their own I parameters through.
    const bool frame_labels = header.interlace == 'm' && *output_format == VideoFormat::kY4m;
    auto sink = open_sink(o.output, header);

    // One frame in and one frame out, whatever the stream's length, in the
    // input's layout; a third in the output's where the two differ (NV12 in,
    // Y4M out, ...).
    Frame in(info.header.size, info.layout);
    Frame out, converted;
    if (op->needs_output_frame()) out.reset(op->output_size(), info.layout);
    const bool convert = sink->layout() != info.layout;
    if (convert) converted.reset(op->output_size(), sink->layout());

    Progress progress(!o.quiet && isatty(STDERR_FILENO), info.frame_count);
    std::int64_t done = 0;
    try {
        while (sink->wants_more() && source->read(in)) {
            std::string label;
            if (frame_labels) {
                label = source->frame_interlace();
                if (reverses_fields && !label.empty()) label[0] = swap_field_order(label[0]);
            }
            const Frame& result = op->apply(in, out);
            sink->write_with_interlace(convert ? convert_frame(result, converted) : result, label);
            progress.update(++done);
        }
        if (done == 0 && source->truncation().frame)
            throw data_error(truncation_text(o, *source) + "; there is no whole frame to write");
        if (done == 0) throw data_error(input_display_name(o.input.name) + ": no frames");
        sink->finish();
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    // As with FFmpeg, a cut in the last frame costs that frame only.
    if (source->truncation().frame) {
        const std::string written =
            done == 1 ? "the whole frame before it is written"
                      : "the " + std::to_string(done) + " whole frames before it are written";
        std::fprintf(stderr, "vframe: warning: %s; %s\n",
                     printable(truncation_text(o, *source)).c_str(), written.c_str());
    }
    if (!o.quiet) std::fprintf(stderr, "vframe: %s\n", printable(sink->summary()).c_str());
    return kExitOk;
}

std::string version_text() {
    char buffer[64] = {};
    GetMultiVersion(buffer);
    std::string v = buffer;
    for (char& c : v)
        if (c == ',') c = '.';
    return "vframe " + v + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before any file is opened: a file opened while a standard descriptor is closed could
    // take its number and receive output meant for that stream.
    guard_standard_descriptors();
    try {
        const ParsedCommandLine parsed = parse_command_line(argc, argv);
        if (parsed.exit_now) {
            write_standard_output(parsed.show_version ? version_text() : parsed.text);
            return kExitOk;
        }
        // Installed before either command opens its input or output; help and version have already
        // returned by now.
        install_cleanup_on_signals();
        const Options& o = parsed.options;
        return o.command == Command::kInfo ? show_info(o) : transform(o);
    } catch (const ToolError& e) {
        std::fprintf(stderr, "vframe: %s\n", printable(e.what()).c_str());
        return e.status();
    } catch (const std::bad_alloc&) {
        // This handler must stand before the std::exception one, which would also match bad_alloc.
        // Its message is a literal, so no string has to be built while memory is short.
        std::fprintf(stderr, "vframe: out of memory\n");
        return kExitData;
    } catch (const std::exception& e) {
        // Catches what the standard library throws elsewhere, such as std::stoll on a ratio it
        // cannot convert, and reports it with the data error status.
        std::fprintf(stderr, "vframe: %s\n", printable(e.what()).c_str());
        return kExitData;
    }
}
