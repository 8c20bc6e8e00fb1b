#include "command_line.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "tool_error.h"

namespace vframe_tool {

namespace {

// Options every subcommand takes, gathered as text first and checked after.
struct SharedText {
    std::vector<std::string> files;
    std::string size, pix_fmt = "i420", format;
    bool quiet = false;
};

// Shows the file positional as "[IN] OUT" (or "[IN]") in usage lines.
class ToolFormatter : public CLI::Formatter {
public:
    std::string make_option_usage(const CLI::Option* opt) const override {
        if (opt->get_positional()) return opt->get_expected_max() > 1 ? "[IN] OUT" : "[IN]";
        return CLI::Formatter::make_option_usage(opt);
    }
};

void add_shared(CLI::App* sub, SharedText& t, bool has_output) {
    sub->add_option("files", t.files,
                    has_output ? "[IN] OUT; IN is testsrc when only OUT is given"
                               : "[IN], testsrc when not given")
        ->type_name("")
        ->expected(has_output ? 1 : 0, has_output ? 2 : 1);
    sub->add_option("-s,--size", t.size, "frame size WxH of raw input");
    sub->add_option("--pix-fmt", t.pix_fmt, "plane order of raw files")
        ->check(CLI::IsMember({"i420", "yv12"}));
    sub->add_option("--format", t.format, "format of '-' or of a name without extension")
        ->check(CLI::IsMember({"y4m", "yuv"}));
    if (has_output) sub->add_flag("-q,--quiet", t.quiet, "no progress line or summary");
}

bool parse_int(const std::string& s, int& out) {
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::atoi(s.c_str());
    return true;
}

}  // namespace

CropRect parse_crop(const std::string& text) {
    std::vector<int> values;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = text.find(',', pos);
        int v = 0;
        if (!parse_int(text.substr(pos, comma == std::string::npos ? comma : comma - pos), v)) {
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
    CLI::App app{
        "Resize, rotate and flip 4:2:0 video through libvframe.\n"
        "IN and OUT: file.y4m, file.yuv (with -s WxH), '-' for standard input or "
        "output, testsrc[:WxH[:FRAMES]] as IN, and for OUT file.png or a pattern "
        "such as frame%03d.png.",
        "vframe"};
    app.require_subcommand(1);
    app.formatter(std::make_shared<ToolFormatter>());

    SharedText resize_text, rotate_text, flip_text, info_text;
    std::string to, interp = "auto", crop;
    int resize_threads = 1, rotate_threads = 1, angle = 0;
    bool horizontal = false, vertical = false;

    auto* resize = app.add_subcommand("resize", "resize frames (Resize_dispatch)");
    add_shared(resize, resize_text, true);
    resize->add_option("--to", to, "destination size WxH")->required();
    resize->add_option("--interp", interp,
                       "nearest, bilinear, cubic, area (the mean of the source area each sample "
                       "covers) or auto: area when the picture shrinks in both directions, "
                       "bilinear otherwise (default auto)")
        ->check(CLI::IsMember({"nearest", "bilinear", "cubic", "area", "auto"}));
    resize->add_option("--crop", crop, "source region X,Y,W,H");
    resize->add_option("--threads", resize_threads, "1, or 2 for the parallel path")
        ->check(CLI::IsMember({1, 2}));

    auto* rotate = app.add_subcommand("rotate", "turn frames counter-clockwise (Rotate_dispatch)");
    add_shared(rotate, rotate_text, true);
    rotate->add_option("--angle", angle, "90, 180 or 270 degrees counter-clockwise")
        ->required()
        ->check(CLI::IsMember({90, 180, 270}));
    rotate->add_option("--threads", rotate_threads, "1, or 2 for the parallel path")
        ->check(CLI::IsMember({1, 2}));

    auto* flip = app.add_subcommand("flip", "mirror frames left to right or upside down");
    add_shared(flip, flip_text, true);
    auto* h = flip->add_flag("--horizontal", horizontal, "mirror left to right");
    auto* v = flip->add_flag("--vertical", vertical, "turn upside down");
    h->excludes(v);

    auto* info = app.add_subcommand("info", "size, frame rate, frame count and chroma layout");
    add_shared(info, info_text, false);

    ParsedCommandLine result;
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
        std::string message = e.what();
        if (!message.empty() && message.back() == '\n') message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ' ';
        throw usage_error(message + " (see vframe --help)");
    }

    Options& o = result.options;
    const SharedText* t = nullptr;
    if (resize->parsed()) {
        o.command = Command::kResize;
        t = &resize_text;
        o.to = parse_size(to, "--to");
        if (o.to.width < 2 || o.to.height < 2)
            throw usage_error("--to: the destination must be at least 2x2, got " + to);
        static const std::map<std::string, int> kInterp = {
            {"nearest", 1}, {"bilinear", 2}, {"cubic", 3}, {"area", 4}, {"auto", kInterpolationAuto}};
        o.interpolation = kInterp.at(interp);
        if (!crop.empty()) o.crop = parse_crop(crop);
        o.threads = resize_threads;
    } else if (rotate->parsed()) {
        o.command = Command::kRotate;
        t = &rotate_text;
        o.angle = angle;
        o.threads = rotate_threads;
    } else if (flip->parsed()) {
        o.command = Command::kFlip;
        t = &flip_text;
        if (!horizontal && !vertical)
            throw usage_error("flip: give --horizontal or --vertical (see vframe flip --help)");
        o.axis = horizontal ? FlipAxis::kHorizontal : FlipAxis::kVertical;
    } else {
        o.command = Command::kInfo;
        t = &info_text;
    }

    const bool has_output = o.command != Command::kInfo;
    if (has_output) {
        if (t->files.empty())
            throw usage_error("no output named: give [IN] OUT (see vframe --help)");
        if (t->files.size() == 2) o.input.name = t->files[0];
        o.output.name = t->files.back();
    } else if (!t->files.empty()) {
        o.input.name = t->files[0];
    }
    if (!t->size.empty()) o.input.size = parse_size(t->size, "-s");
    const PlaneOrder order = t->pix_fmt == "yv12" ? PlaneOrder::kYV12 : PlaneOrder::kI420;
    o.input.order = o.output.order = order;
    if (!t->format.empty()) {
        const VideoFormat f = t->format == "yuv" ? VideoFormat::kRaw : VideoFormat::kY4m;
        o.input.format = o.output.format = f;
    }
    o.quiet = t->quiet;
    if (o.input.name.empty()) throw usage_error("the input name is empty");
    if (has_output && o.output.name.empty()) throw usage_error("the output name is empty");
    return result;
}

}  // namespace vframe_tool
