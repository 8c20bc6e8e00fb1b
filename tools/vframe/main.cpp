// vframe: streams video frames from a file, a pipe or the built-in test
// picture through libvframe's resize, rotation and flips, into Y4M, raw YUV or
// PNG pictures.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <new>

#include "command_line.h"
#include "frame_ops.h"
#include "progress.h"
#include "tool_error.h"
#include "video_io.h"

using namespace vframe_tool;

namespace {

std::string swap_ratio(const std::string& ratio) {
    const auto colon = ratio.find(':');
    return ratio.substr(colon + 1) + ":" + ratio.substr(0, colon);
}

const char* interlace_name(char tag) {
    switch (tag) {
        case 'p':
            return "progressive";
        case 't':
            return "interlaced, top field first";
        case 'b':
            return "interlaced, bottom field first";
        case 'm':
            return "mixed";
        default:
            return "unknown";
    }
}

int show_info(const Options& o) {
    auto source = open_source(o.input);
    const StreamInfo& info = source->info();
    Frame frame(info.header.size);
    std::int64_t frames = 0;
    while (source->read(frame)) ++frames;
    const Y4mHeader& h = info.header;
    std::printf("input:       %s\n", o.input.name == "-" ? "standard input" : o.input.name.c_str());
    std::printf("format:      %s\n", info.kind.c_str());
    std::printf("size:        %dx%d\n", h.size.width, h.size.height);
    if (info.has_rate)
        std::printf("frame rate:  %s (%.4g fps)\n", h.rate.c_str(), rate_to_fps(h.rate));
    else
        std::printf("frame rate:  none (raw video)\n");
    std::printf("frames:      %lld\n", static_cast<long long>(frames));
    std::printf("chroma:      %s\n",
                info.kind == "YUV4MPEG2" ? describe_chroma(h).c_str() : "4:2:0");
    std::printf("interlacing: %s\n", interlace_name(h.interlace));
    std::printf("aspect:      %s\n", h.aspect.c_str());
    std::printf("frame bytes: %lld\n", static_cast<long long>(frame_bytes(h.size)));
    return kExitOk;
}

int transform(const Options& o) {
    refuse_terminal_output(o.output.name);
    auto source = open_source(o.input);
    const StreamInfo& info = source->info();
    auto op = make_frame_op(o, info.header.size);

    Y4mHeader header = info.header;
    header.size = op->output_size();
    if (op->swaps_axes() && header.aspect != "0:0") header.aspect = swap_ratio(header.aspect);
    auto sink = open_sink(o.output, header);

    // One frame in and one frame out, whatever the stream's length.
    Frame in(info.header.size);
    Frame out;
    if (op->needs_output_frame()) out.reset(op->output_size());

    Progress progress(!o.quiet && isatty(STDERR_FILENO), info.frame_count);
    std::int64_t done = 0;
    try {
        while (sink->wants_more() && source->read(in)) {
            sink->write(op->apply(in, out));
            progress.update(++done);
        }
        if (done == 0)
            throw data_error((o.input.name == "-" ? std::string("standard input") : o.input.name) +
                             ": no frames");
        sink->finish();
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    if (!o.quiet) std::fprintf(stderr, "vframe: %s\n", sink->summary().c_str());
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const ParsedCommandLine parsed = parse_command_line(argc, argv);
        if (parsed.exit_now) {
            std::fputs(parsed.text.c_str(), stdout);
            return kExitOk;
        }
        install_cleanup_on_signals();
        // A closed pipe shows up as a write error with a message.
        std::signal(SIGPIPE, SIG_IGN);
        const Options& o = parsed.options;
        return o.command == Command::kInfo ? show_info(o) : transform(o);
    } catch (const ToolError& e) {
        std::fprintf(stderr, "vframe: %s\n", e.what());
        return e.status();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "vframe: out of memory\n");
        return kExitData;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vframe: %s\n", e.what());
        return kExitData;
    }
}
