#include "command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "tool_error.h"

namespace vframe_tool {

const InterpolationName kInterpolations[] = {
    {"nearest", 1}, {"bilinear", 2}, {"cubic", 3}, {"area", 4}, {"auto", kInterpolationAuto},
};
const char* const kDefaultInterpolation = "auto";
const std::size_t kInterpolationCount = sizeof kInterpolations / sizeof kInterpolations[0];

namespace {

// Options every subcommand takes, gathered as text first and checked after.
struct SharedText {
    std::vector<std::string> files;
    std::string size, pix_fmt = "i420", format, rate;
    bool quiet = false;
    CLI::Option* size_option = nullptr;
    CLI::Option* pix_fmt_option = nullptr;
};

// Shows the file positionals as "IN OUT" (or "IN") in usage lines.
class ToolFormatter : public CLI::Formatter {
public:
    std::string make_option_usage(const CLI::Option* opt) const override {
        if (opt->get_positional()) return opt->get_description() == kInOnly ? "IN" : "IN OUT";
        return CLI::Formatter::make_option_usage(opt);
    }
    static constexpr const char* kInOnly = "IN";
};

void add_shared(CLI::App* sub, SharedText& t, bool has_output) {
    // Every name is collected and counted after parsing, so that a missing
    // or extra name gets a message of its own.
    sub->add_option("files", t.files, has_output ? "IN and OUT" : ToolFormatter::kInOnly)
        ->type_name("");
    sub->allow_extras();
    t.size_option =
        sub->add_option("-s,--size", t.size, "frame size of raw input")->type_name("WxH");
    t.pix_fmt_option = sub->add_option("--pix-fmt", t.pix_fmt, "plane order of raw files")
                           ->check(CLI::IsMember({"i420", "yv12"}))
                           ->default_str("i420");
    sub->add_option("--format", t.format, "format of '-' or of a name without extension")
        ->check(CLI::IsMember({"y4m", "yuv"}));
    if (has_output) {
        sub->add_option("-r,--rate", t.rate,
                        "frame rate N or N/D of raw and testsrc input written as Y4M")
            ->type_name("N[/D]");
        sub->add_flag("-q,--quiet", t.quiet, "no progress line or summary");
    }
}

const char* command_name(Command c) {
    switch (c) {
        case Command::kResize: return "resize";
        case Command::kRotate: return "rotate";
        case Command::kFlip: return "flip";
        case Command::kInfo: break;
    }
    return "info";
}

// Options CLI11 did not know for sub: named as belonging elsewhere or unknown.
void refuse_extras(const CLI::App& app, const CLI::App& sub) {
    for (const std::string& extra : sub.remaining()) {
        if (extra.size() < 2 || extra[0] != '-') continue;
        const std::string name = extra.substr(0, extra.find('='));
        bool elsewhere = false;
        for (const CLI::App* other : app.get_subcommands({}))
            if (other != &sub && other->get_option_no_throw(name)) elsewhere = true;
        throw usage_error(name + (elsewhere ? " is not an option of " : " is unknown to ") +
                          sub.get_name() + " (see vframe " + sub.get_name() + " --help)");
    }
}

// "N" or "N/D" (also "N:D") as the Y4M ratio "N:D".
std::string parse_rate(const std::string& text) {
    const auto slash = text.find_first_of("/:");
    int n = 0, d = 1;
    const bool ok = parse_decimal(text.substr(0, slash), n) &&
                    (slash == std::string::npos || parse_decimal(text.substr(slash + 1), d));
    if (!ok || n == 0 || d == 0)
        throw usage_error("-r: expected a frame rate N or N/D such as 25 or 30000/1001, got '" +
                          text + "'");
    return std::to_string(n) + ":" + std::to_string(d);
}

int parse_choice(const std::string& text, const char* option, std::initializer_list<int> allowed,
                 const char* expected) {
    int v = 0;
    if (parse_decimal(text, v))
        for (int a : allowed)
            if (a == v) return v;
    throw usage_error(std::string(option) + ": expected " + expected + ", got '" + text + "'");
}

// --threads: a count from 1 to the number of processors, or auto for that
// number, at most 8 (more bands than that gain little on one frame).
int parse_threads(const std::string& text) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    const int processors = online > 0 ? static_cast<int>(std::min(online, 64L)) : 1;
    if (text == "auto") return std::min(processors, 8);
    int v = 0;
    if (parse_decimal(text, v) && v >= 1 && v <= processors) return v;
    throw usage_error("--threads: expected 1 to " + std::to_string(processors) +
                      " (the processors here) or auto, got '" + text + "'");
}

}  // namespace

bool parse_decimal(const std::string& s, int& out) {
    const std::size_t digits = s.size() - std::min(s.find_first_not_of('0'), s.size());
    if (s.empty() || digits > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::atoi(s.c_str() + (s.size() - digits));
    return true;
}

CropRect parse_crop(const std::string& text) {
    std::vector<int> values;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = text.find(',', pos);
        int v = 0;
        if (!parse_decimal(text.substr(pos, comma == std::string::npos ? comma : comma - pos), v)) {
            values.clear();
            break;
        }
        values.push_back(v);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    if (values.size() != 4)
        throw usage_error("--crop: expected X,Y,WIDTH,HEIGHT, got '" + text + "'");
    CropRect c{values[0], values[1], values[2], values[3]};
    if (c.width < 2 || c.height < 2)
        throw usage_error("--crop: the region must be at least 2x2, got " +
                          std::to_string(c.width) + "x" + std::to_string(c.height));
    return c;
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    ParsedCommandLine result;
    if (argc == 2 && std::string(argv[1]) == "--version") {
        result.exit_now = result.show_version = true;
        return result;
    }
    CLI::App app{
        "Resize, rotate and flip 4:2:0 video through libvframe.\n"
        "IN: file.y4m, file.yuv (with -s WxH), '-' for standard input, or testsrc[:WxH[:FRAMES]]\n"
        "    for the built-in moving test picture (default 640x480, 50 frames). A last frame\n"
        "    cut short is left out with a warning, and the run still succeeds.\n"
        "OUT: file.y4m, file.yuv, '-' for standard output, file.png (the first frame) or a\n"
        "    pattern such as frame%03d.png (one picture per frame; %% is a percent sign).\n"
        "A file OUT is replaced only when the run succeeds; devices and pipes are written into.\n"
        "Exit status: 0 done, 1 bad input data or an output that cannot be written, 2 usage.",
        "vframe"};
    app.require_subcommand(1);
    app.formatter(std::make_shared<ToolFormatter>());
    app.set_help_flag("-h,--help", "print this help and exit");
    app.add_flag("--version", "print the library's version and exit");

    SharedText resize_text, rotate_text, flip_text, info_text;
    std::string to, interp = kDefaultInterpolation, crop, resize_threads = "1",
                    rotate_threads = "1", angle;
    bool horizontal = false, vertical = false;

    std::vector<std::string> interp_names;
    for (std::size_t i = 0; i < kInterpolationCount; ++i)
        interp_names.push_back(kInterpolations[i].name);

    auto* resize = app.add_subcommand("resize", "resize frames");
    add_shared(resize, resize_text, true);
    resize->add_option("--to", to, "destination size")->type_name("WxH")->required();
    resize
        ->add_option("--interp", interp,
                     "area: each sample the mean of the source area it covers; auto: area "
                     "when the picture shrinks in both directions, else bilinear")
        ->check(CLI::IsMember(interp_names))
        ->default_str(kDefaultInterpolation);
    resize->add_option("--crop", crop, "source region to resize")->type_name("X,Y,W,H");
    resize
        ->add_option("--threads", resize_threads,
                     "threads per frame, 1 to the processors here, or auto (at most 8)")
        ->type_name("N|auto")
        ->default_str("1");

    auto* rotate =
        app.add_subcommand("rotate", "turn frames counter-clockwise (90 is FFmpeg's transpose=2)");
    add_shared(rotate, rotate_text, true);
    rotate->add_option("--angle", angle, "degrees counter-clockwise")
        ->type_name("90|180|270")
        ->required();
    rotate
        ->add_option("--threads", rotate_threads,
                     "threads per frame, 1 to the processors here, or auto (at most 8)")
        ->type_name("N|auto")
        ->default_str("1");

    auto* flip = app.add_subcommand("flip", "mirror frames left to right or upside down");
    add_shared(flip, flip_text, true);
    auto* h = flip->add_flag("--horizontal", horizontal, "mirror left to right");
    auto* v = flip->add_flag("--vertical", vertical, "turn upside down");
    h->excludes(v);

    auto* info = app.add_subcommand("info", "size, frame rate, frame count and chroma layout");
    add_shared(info, info_text, false);

    static const std::set<std::string> kCommands = {"resize", "rotate", "flip", "info"};
    if (argc >= 2 && argv[1][0] != '-' && kCommands.count(argv[1]) == 0)
        throw usage_error(std::string("unknown command '") + argv[1] +
                          "': expected resize, rotate, flip or info (see vframe --help)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.exit_now = true;
        result.text = app.help();
        return result;
    } catch (const CLI::ParseError& e) {
        if (e.get_name() == "CallForHelp" || e.get_name() == "CallForAllHelp") {
            result.exit_now = true;
            result.text = app.help();
            return result;
        }
        std::string message = e.what();
        if (!message.empty() && message.back() == '\n') message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ' ';
        throw usage_error(message + " (see vframe --help)");
    }
    if (app.count("--version")) throw usage_error("--version takes no subcommand");

    Options& o = result.options;
    SharedText* t = nullptr;
    CLI::App* sub = nullptr;
    if (resize->parsed()) {
        o.command = Command::kResize;
        t = &resize_text;
        sub = resize;
    } else if (rotate->parsed()) {
        o.command = Command::kRotate;
        t = &rotate_text;
        sub = rotate;
    } else if (flip->parsed()) {
        o.command = Command::kFlip;
        t = &flip_text;
        sub = flip;
    } else {
        o.command = Command::kInfo;
        t = &info_text;
        sub = info;
    }
    refuse_extras(app, *sub);

    const std::string name = command_name(o.command);
    const bool has_output = o.command != Command::kInfo;
    const std::size_t wanted = has_output ? 2 : 1;
    const std::string shape = has_output ? "IN OUT" : "IN";
    if (t->files.size() < wanted) {
        std::string missing = t->files.empty() ? (has_output ? "IN and OUT" : "IN") : "OUT";
        throw usage_error(name + ": missing " + missing + ": give " + shape +
                          " (IN may be testsrc, the built-in test picture; see vframe " + name +
                          " --help)");
    }
    if (t->files.size() > wanted)
        throw usage_error(name + ": too many names: expected " + shape + ", got " +
                          std::to_string(t->files.size()) + " ('" + t->files[wanted] +
                          "' is extra)");
    o.input.name = t->files[0];
    if (has_output) o.output.name = t->files[1];

    if (resize->parsed()) {
        o.to = parse_size(to, "--to");
        if (o.to.width < 2 || o.to.height < 2)
            throw usage_error("--to: the destination must be at least 2x2, got " + to);
        for (std::size_t i = 0; i < kInterpolationCount; ++i)
            if (interp == kInterpolations[i].name) o.interpolation = kInterpolations[i].selector;
        if (!crop.empty()) o.crop = parse_crop(crop);
        o.threads = parse_threads(resize_threads);
    } else if (rotate->parsed()) {
        o.angle = parse_choice(angle, "--angle", {90, 180, 270}, "90, 180 or 270");
        o.threads = parse_threads(rotate_threads);
    } else if (flip->parsed()) {
        if (!horizontal && !vertical)
            throw usage_error("flip: give --horizontal or --vertical (see vframe flip --help)");
        o.axis = horizontal ? FlipAxis::kHorizontal : FlipAxis::kVertical;
    }

    if (!t->size.empty()) o.input.size = parse_size(t->size, "-s");
    o.input.order_given = t->pix_fmt_option->count() > 0;
    const PlaneOrder order = t->pix_fmt == "yv12" ? PlaneOrder::kYV12 : PlaneOrder::kI420;
    o.input.order = o.output.order = order;
    if (!t->format.empty()) {
        const VideoFormat f = t->format == "yuv" ? VideoFormat::kRaw : VideoFormat::kY4m;
        o.input.format = o.output.format = f;
    }
    if (!t->rate.empty()) o.rate = parse_rate(t->rate);
    o.quiet = t->quiet;
    if (o.input.name.empty()) throw usage_error("the input name is empty");
    if (has_output && o.output.name.empty()) throw usage_error("the output name is empty");
    return result;
}

}  // namespace vframe_tool
