/*
 * Turns argv into one Options value, or throws a usage_error that says what is wrong in a single
 * line. CLI11 reads the same command line twice: the first reading settles help, unknown options
 * and the number of names, and the second, with ValueChecks switched on, converts the texts and
 * stores them through references into the result. The parse_ helpers share parse_decimal, so
 * signs, blanks and oversized numbers are refused alike. resolve_destination and
 * check_options_apply complete the work with facts the text alone does not give: the source
 * region, its sample aspect and the output's format.
 */
#include "command_line.h"

#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "file_ops.h"
#include "testsrc.h"
#include "tool_error.h"

namespace vframe_tool {

// One table serves both the list of names --interp accepts and the lookup of the selector, so a
// new entry here reaches both. Two names may share a filter, as cubic and bicubic do.
const InterpolationName kInterpolations[] = {
    {"nearest", VFRAME_FILTER_NEAREST}, {"bilinear", VFRAME_FILTER_BILINEAR},
    {"cubic", VFRAME_FILTER_CUBIC},     {"bicubic", VFRAME_FILTER_CUBIC},
    {"area", VFRAME_FILTER_AREA},       {"auto", kInterpolationAuto},
};
// Must be one of the names in the table above. It is passed to CLI11 as help text and does not
// itself choose a filter.
const char* const kDefaultInterpolation = "auto";
const std::size_t kInterpolationCount = sizeof kInterpolations / sizeof kInterpolations[0];

namespace {

// Shows the file positionals as "IN OUT" (or "IN") in usage lines.
class ToolFormatter : public CLI::Formatter {
public:
    // The positional is recognised by its description, compared as text: add_shared gives kInOnly
    // for a command without output. Changing that description also changes the usage line to "IN
    // OUT".
    std::string make_option_usage(const CLI::Option* opt) const override {
        if (opt->get_positional()) return opt->get_description() == kInOnly ? "IN" : "IN OUT";
        return CLI::Formatter::make_option_usage(opt);
    }
    static constexpr const char* kInOnly = "IN";
};

// The names must match those given to add_subcommand, as they go into messages that tell the user
// to run "vframe NAME --help".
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
    // Runs before the file names are counted, because a value written after an unknown option can
    // land among the names; the message should then be about the option, not about a surplus name.
    for (const std::string& extra : sub.remaining()) {
        if (extra.size() < 2 || extra[0] != '-') continue;
        // "--foo=3" is looked up and reported as "--foo"; without '=' find gives npos and the
        // whole text is kept.
        const std::string name = extra.substr(0, extra.find('='));
        bool elsewhere = false;
        // The empty filter makes CLI11 return all subcommands. Called without an argument,
        // get_subcommands would give the parsed ones, and no option could be found elsewhere.
        for (const CLI::App* other : app.get_subcommands({}))
            if (other != &sub && other->get_option_no_throw(name)) elsewhere = true;
        throw usage_error(name + (elsewhere ? " is not an option of " : " is unknown to ") +
                          sub.get_name() + " (see vframe " + sub.get_name() + " --help)");
    }
}

// One side of --to W:H: a count, or -1 or -2; too_large for a count of more
// than 9 digits.
bool parse_destination_side(const std::string& text, int& out, bool& too_large) {
    too_large = false;
    // The two negative forms are matched as text first, since parse_decimal takes no sign. "-3"
    // therefore fails without being called too large.
    if (text == "-1" || text == "-2") {
        out = text == "-1" ? kKeepShape : kKeepShapeEven;
        return true;
    }
    if (parse_decimal(text, out)) return true;
    // parse_decimal refuses a non-empty run of digits for its length alone, so such a text here
    // means a number too big: "1234567890" sets the flag, "12a" and "" do not.
    too_large = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    return false;
}

// "N" or "N/D" (also "N:D") as the Y4M ratio "N:D".
std::string parse_rate(const std::string& text) {
    // "30000/1001" splits at 5 into n = 30000 and d = 1001 and gives "30000:1001"; "25" has no
    // separator, keeps d = 1 and gives "25:1". The ratio is not reduced. "25/" and "1/2/3" fail
    // because the part after the first separator is not a plain number.
    const auto slash = text.find_first_of("/:");
    int n = 0, d = 1;
    const bool ok = parse_decimal(text.substr(0, slash), n) &&
                    (slash == std::string::npos || parse_decimal(text.substr(slash + 1), d));
    if (!ok || n == 0 || d == 0)
        throw usage_error("-r: expected a frame rate N or N/D such as 25 or 30000/1001, got '" +
                          text + "'");
    return std::to_string(n) + ":" + std::to_string(d);
}

// Compares numbers, not texts, so "090" is taken as 90. expected is the wording of the allowed
// values for the message and has to be kept in step with the list.
int parse_choice(const std::string& text, const char* option, std::initializer_list<int> allowed,
                 const char* expected) {
    int v = 0;
    if (parse_decimal(text, v))
        for (int a : allowed)
            if (a == v) return v;
    throw usage_error(std::string(option) + ": expected " + expected + ", got '" + text + "'");
}

// The processors this process may run on (its affinity mask), at most 64.
int usable_processors() {
    int count = 0;
    // The set must be as wide as the kernel's mask: grow it until it is.
    for (int width = CPU_SETSIZE; width <= (1 << 16); width *= 2) {
        // sched_getaffinity fails with EINVAL when the set is smaller than the kernel's mask,
        // which a fixed cpu_set_t could be on a large machine. The loop starts at CPU_SETSIZE and
        // doubles up to 65536 processors.
        cpu_set_t* set = CPU_ALLOC(width);
        if (!set) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(width);
        const bool got = sched_getaffinity(0, bytes, set) == 0;
        // Saved at once, since CPU_FREE may change errno before it is tested below.
        const int err = errno;
        if (got) count = CPU_COUNT_S(bytes, set);
        CPU_FREE(set);
        // A wider set can cure EINVAL alone; after success or another error the loop ends, in the
        // latter case with count still 0.
        if (got || err != EINVAL) break;
    }
    // Reached when no mask could be read. The processors online are then the best estimate, and 1
    // stands in when sysconf fails, so the result is at least 1.
    if (count == 0) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<int>(std::min(online, 64L)) : 1;
    }
    return std::min(count, 64);
}

// --threads: a count from 1 to the processors this process may run on (its
// affinity mask, which taskset and containers narrow), or auto for that
// number, at most 8 (more bands than that gain little on one frame).
int parse_threads(const std::string& text) {
    const int processors = usable_processors();
    // The cap of 8 applies to auto alone: with 16 usable processors auto gives 8, yet an explicit
    // 16 is accepted.
    if (text == "auto") return std::min(processors, 8);
    int v = 0;
    if (parse_decimal(text, v) && v >= 1 && v <= processors) return v;
    throw usage_error("--threads: expected 1 to " + std::to_string(processors) +
                      " (the processors this process may use) or auto, got '" + text + "'");
}

// A value check CLI11 runs on an option's text on the second reading of the
// command line: convert refuses a bad value in the tool's words (a usage
// error, which CLI11 lets through) and keeps a good one in the options.
class ValueChecks {
public:
    std::function<void(std::string)> operator()(std::function<void(const std::string&)> convert) {
        // Captures this, so setting active later reaches the wrappers already handed to CLI11. The
        // ValueChecks object must therefore stay in place and outlive the parsing.
        return [this, convert](const std::string& text) {
            if (active) convert(text);
        };
    }
    // False during the first reading, when the wrappers do nothing; parse_command_line sets it
    // just before the second.
    bool active = false;
};

// The names and options every subcommand takes. The sizes and rates they
// give are checked by the subcommand's callback, which CLI11 runs after the
// checks of the command's own options, so that those are named first.
void add_shared(CLI::App* sub, Options& o, std::vector<std::string>& files, ValueChecks& check,
                bool has_output) {
    // Every name is collected and counted after parsing, so that a missing
    // or extra name gets a message of its own.
    sub->add_option("files", files, has_output ? "IN and OUT" : ToolFormatter::kInOnly)
        ->type_name("");
    // Unknown options are then kept in remaining() instead of ending the parse, which lets
    // refuse_extras say whether another command has them.
    sub->allow_extras();
    // The option has no each() of its own; the pointer is kept so that the callback at the end can
    // read its text.
    auto* size = sub->add_option("-s,--size", "frame size of raw input")->type_name("WxH");
    // Raw layouts: planar in either order, or interleaved chroma.
    const std::vector<std::string> pix_fmts = {"i420", "yv12", "nv12", "nv21"};
    // The last branch can stand for i420 because IsMember, registered before each(), has already
    // refused names outside pix_fmts.
    auto order_of = [](const std::string& text) {
        return text == "yv12"   ? PlaneOrder::kYV12
               : text == "nv12" ? PlaneOrder::kNV12
               : text == "nv21" ? PlaneOrder::kNV21
                                : PlaneOrder::kI420;
    };
    const std::string pix_both_text =
        has_output ? "layout of raw files, IN and OUT alike" : "layout of raw files";
    // default_str sets what the help shows and converts nothing. When the option is absent the
    // fields of o keep the values Options starts with.
    auto* pix_both = sub->add_option("--pix-fmt", pix_both_text)
                         ->type_name("TEXT")
                         ->check(CLI::IsMember(pix_fmts))
                         ->default_str("i420")
                         ->each(check([&o, order_of](const std::string& text) {
                             // Both sides count as given, and pix_fmt_for_both records that one
                             // option did it. check_options_apply needs the difference: --pix-fmt
                             // may concern one raw side, while --in-pix-fmt and --out-pix-fmt must
                             // each match their own.
                             o.input.order_given = o.output.order_given = o.pix_fmt_for_both = true;
                             o.input.order = o.output.order = order_of(text);
                         }));
    // The one-sided options exclude --pix-fmt, so a command line cannot set a side twice and the
    // order in which the conversions run does not matter.
    if (has_output) {
        sub->add_option("--in-pix-fmt", "layout of raw IN (else i420)")
            ->type_name("TEXT")
            ->check(CLI::IsMember(pix_fmts))
            ->each(check([&o, order_of](const std::string& text) {
                o.input.order_given = true;
                o.input.order = order_of(text);
            }))
            ->excludes(pix_both);
        sub->add_option("--out-pix-fmt", "layout of raw OUT (else i420)")
            ->type_name("TEXT")
            ->check(CLI::IsMember(pix_fmts))
            ->each(check([&o, order_of](const std::string& text) {
                o.output.order_given = true;
                o.output.order = order_of(text);
            }))
            ->excludes(pix_both);
    }
    auto format_of = [](const std::string& text) {
        return text == "yuv" ? VideoFormat::kRaw : VideoFormat::kY4m;
    };
    const std::string both_text = has_output
                                      ? "format of '-' or of a name without extension, for IN "
                                        "and OUT alike"
                                      : "format of '-' or of a name without extension";
    auto* both = sub->add_option("--format", both_text)
                     ->type_name("TEXT")
                     ->check(CLI::IsMember({"y4m", "yuv"}))
                     ->each(check([&o, format_of](const std::string& text) {
                         o.input.format = o.output.format = format_of(text);
                         // Kept apart from the two formats for the same reason as
                         // pix_fmt_for_both: --format is acceptable when one of the two names
                         // needs it.
                         o.format_for_both = true;
                     }));
    auto* in = sub->add_option("--in-format", "format of IN when it is '-' or has no extension")
                   ->type_name("TEXT")
                   ->check(CLI::IsMember({"y4m", "yuv"}))
                   ->each(check([&o, format_of](const std::string& text) {
                       o.input.format = format_of(text);
                   }));
    in->excludes(both);
    if (has_output) {
        sub->add_option("--out-format", "format of OUT when it is '-' or has no extension")
            ->type_name("TEXT")
            ->check(CLI::IsMember({"y4m", "yuv"}))
            ->each(check(
                [&o, format_of](const std::string& text) { o.output.format = format_of(text); }))
            ->excludes(both);
    }
    // Stays null for a command without output; the callback below copies the pointer and tests it
    // before use.
    CLI::Option* rate = nullptr;
    if (has_output) {
        rate =
            sub->add_option("-r,--rate",
                            "frame rate N or N/D of raw and testsrc input written as Y4M (else 25)")
                ->type_name("N[/D]");
        sub->add_flag("-q,--quiet", o.quiet, "no progress line or summary");
    }
    // An empty -s or -r is as good as none.
    sub->callback([&o, &check, size, rate] {
        // CLI11 runs the callback in both readings, and in the first the values are not to be
        // judged yet.
        if (!check.active) return;
        const std::string size_text = size->count() ? size->as<std::string>() : "";
        // With an empty text o.input.size stays unset, so check_options_apply does not object to
        // -s on input that is not raw.
        if (!size_text.empty()) o.input.size = parse_size(size_text, "-s");
        const std::string rate_text = rate && rate->count() ? rate->as<std::string>() : "";
        if (!rate_text.empty()) o.rate = parse_rate(rate_text);
    });
}

// --threads of the commands that run the library's parallel path.
void add_threads(CLI::App* sub, Options& o, ValueChecks& check) {
    // The text goes through parse_threads, which resolves auto to a number, so o.threads receives
    // a plain count.
    sub->add_option("--threads",
                    "threads per frame: 1 to the processors this process may use, or auto (that "
                    "many, at most 8)")
        ->type_name("N|auto")
        ->default_str("1")
        ->each(check([&o](const std::string& text) { o.threads = parse_threads(text); }));
}

}  // namespace

// Accepts digits alone, with no sign or blank, and leaves out untouched when it fails. Leading
// zeros do not count towards the limit of 9 digits; that limit keeps the value at 999999999 or
// less, which fits an int.
bool parse_decimal(const std::string& s, int& out) {
    // For "0025" the first non-zero is at 2, so digits is 4 - 2 = 2. For "000" the search gives
    // npos, which min turns into the size, so digits is 0.
    const std::size_t digits = s.size() - std::min(s.find_first_not_of('0'), s.size());
    if (s.empty() || digits > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Skips the leading zeros. When all are zeros, atoi sees an empty string and gives 0, the
    // wanted value.
    out = std::atoi(s.c_str() + (s.size() - digits));
    return true;
}

// Takes WxH or W:H and may return one negative side, kKeepShape or kKeepShapeEven, which
// resolve_destination must replace once the source region is known.
FrameSize parse_destination(const std::string& text) {
    const std::size_t colon = text.find(':');
    FrameSize s;
    if (colon == std::string::npos) {
        s = parse_size(text, "--to");
    } else {
        bool big_w = false, big_h = false;
        // A bad width stops the evaluation, so the height is then neither parsed nor flagged; the
        // tests below look at the sides only when ok holds or after it has been tested.
        const bool ok = parse_destination_side(text.substr(0, colon), s.width, big_w) &&
                        parse_destination_side(text.substr(colon + 1), s.height, big_h);
        // Comes before the general message, so that 99999999999:100 is told about the limit rather
        // than about the form, although its parse failed.
        if (big_w || big_h || (ok && (s.width > kMaxDimension || s.height > kMaxDimension)))
            throw usage_error("--to: frame size " + text + " exceeds the limit of " +
                              std::to_string(kMaxDimension) + " in a direction");
        if (!ok || s.width == 0 || s.height == 0)
            throw usage_error(
                "--to: expected WIDTH:HEIGHT, each a count or one of them -1 or -2, got '" + text +
                "'");
        // Relies on both keep-shape constants being negative. With neither side given there would
        // be no length to derive the other from.
        if (s.width < 0 && s.height < 0)
            throw usage_error("--to: only one side may be -1 or -2, got '" + text + "'");
    }
    // Applies to both forms of the text. A negative side passes here, and its derived value gets
    // the same test in resolve_destination.
    if ((s.width >= 0 && s.width < 2) || (s.height >= 0 && s.height < 2))
        throw usage_error("--to: the destination must be at least 2x2, got " + text);
    return s;
}

// Expects at most one negative side, as parse_destination ensures, and a region with positive
// sides, since one of them ends up in the divisor. A destination with both sides given is returned
// unchanged.
FrameSize resolve_destination(FrameSize to, FrameSize region, const std::string& sample_aspect) {
    if (to.width > 0 && to.height > 0) return to;
    // In 128 bits: a --crop not yet checked against the input may be up to
    // 9 digits a side, as may each part of the sample aspect.
    using Wide = unsigned __int128;
    // The region's display shape: its samples times their aspect n:d, square
    // when unknown (0:0).
    const std::size_t colon = sample_aspect.find(':');
    // strtoull stops at the colon, so "16:15" gives n = 16 here and d = 15 from the text after it.
    // Without a colon d is 0, which the next step turns into square samples.
    Wide n = std::strtoull(sample_aspect.c_str(), nullptr, 10);
    Wide d = colon == std::string::npos
                 ? 0
                 : std::strtoull(sample_aspect.c_str() + colon + 1, nullptr, 10);
    if (n == 0 || d == 0) n = d = 1;
    // The aspect multiplies the two sides crosswise to stay in integers: 720x576 at 16:15 gives
    // 11520 by 8640, which is 4:3, so -1:576 yields a width of 768.
    const Wide display_w = static_cast<Wide>(region.width) * n;
    const Wide display_h = static_cast<Wide>(region.height) * d;
    const bool derive_width = to.width < 0;
    const int rule = derive_width ? to.width : to.height;
    const Wide step = rule == kKeepShapeEven ? 2 : 1;
    const int given = derive_width ? to.height : to.width;
    // given * along / across, to the nearest multiple of step, halves upward.
    const Wide along = derive_width ? display_w : display_h;
    // Including step here makes the division count whole steps; multiplying by step afterwards
    // gives a multiple of it.
    const Wide across = (derive_width ? display_h : display_w) * step;
    // Adding half the divisor rounds to nearest. For a square-sample 1920x1080 region and -1:480
    // this is (1843200 + 1080) / 2160 = 853. With -2 across doubles, and (1843200 + 2160) / 4320 =
    // 427 steps give 854.
    const Wide exact = (2 * static_cast<Wide>(given) * along + across) / (2 * across) * step;
    const std::string request = std::to_string(to.width) + ":" + std::to_string(to.height);
    const std::string shape =
        "--to " + request + ": the display shape of the " + to_string(region) + " region ";
    const char* side = derive_width ? "width" : "height";
    // Tested in 128 bits, before the narrowing to int, which could otherwise turn a huge size into
    // a plausible one.
    if (exact > static_cast<Wide>(kMaxDimension))
        throw usage_error(shape + "makes the " + side + " exceed the limit of " +
                          std::to_string(kMaxDimension));
    const int derived = static_cast<int>(exact);
    // A very flat or narrow region can round to nothing: 1000x2 with 100:-1 gives 0.2, hence a
    // height of 0, and the message shows 100x0.
    if (derived < 2) {
        const FrameSize small =
            derive_width ? FrameSize{derived, given} : FrameSize{given, derived};
        throw usage_error(shape + "gives " + to_string(small) +
                          "; the destination must be at least 2x2");
    }
    FrameSize out = to;
    (derive_width ? out.width : out.height) = derived;
    return out;
}

// Checks the form and the smallest size; whether the region lies within the frame cannot be known
// here. X and Y may be 0 but not negative, because parse_decimal takes no sign.
CropRect parse_crop(const std::string& text) {
    std::vector<int> values;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = text.find(',', pos);
        int v = 0;
        // An empty piece fails too, so "1,2,,4" and a trailing comma are refused. Clearing the
        // list sends a bad number to the same message as a wrong count.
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

// Refuses options that would have no effect, given the formats settled for both sides. An empty
// output compares unequal to both kRaw and kY4m, so it counts here as neither.
void check_options_apply(const Options& o, std::optional<VideoFormat> output) {
    const bool testsrc = is_testsrc_name(o.input.name);
    // testsrc has no file format, so input stays empty and both flags below are false; tests that
    // must tell it from Y4M use testsrc itself.
    const std::optional<VideoFormat> input =
        testsrc ? std::nullopt : resolve_format(o.input.name, o.input.format);
    const bool input_raw = input == VideoFormat::kRaw;
    const bool input_y4m = input == VideoFormat::kY4m;
    if (o.input.size && !input_raw) {
        if (testsrc)
            throw usage_error(
                "-s applies to raw input; give the test picture's size as "
                "testsrc:WxH");
        if (o.input.name == "-")
            throw usage_error(
                "-s applies to raw input: standard input is read as Y4M unless "
                "--in-format yuv is given; add it for raw video");
        throw usage_error("-s applies to raw input; " + o.input.name +
                          " has its size in its Y4M header");
    }
    // One raw side is enough: raw to Y4M with --pix-fmt passes, Y4M to Y4M does not.
    if (o.pix_fmt_for_both && !input_raw && output != VideoFormat::kRaw)
        throw usage_error("--pix-fmt applies to raw input or output; neither is raw here");
    // --pix-fmt sets order_given on both sides, so without the first condition it would be refused
    // here whenever IN is not raw.
    if (!o.pix_fmt_for_both && o.input.order_given && !input_raw)
        throw usage_error("--in-pix-fmt applies to raw input; IN is not raw here");
    if (!o.pix_fmt_for_both && o.output.order_given && output != VideoFormat::kRaw)
        throw usage_error("--out-pix-fmt applies to raw output; OUT is not raw here");
    const bool input_named = testsrc || format_from_name(o.input.name);
    // An absent output counts as named, so that --format is then judged by the input name alone.
    const bool output_named = !output || format_from_name(o.output.name);
    // --format fills both format fields, so the one-sided tests belong in the else branch; there
    // they would reject it as soon as one of two names had an extension.
    if (o.format_for_both) {
        if (input_named && output_named)
            throw usage_error(
                std::string("--format applies to '-' or to a name without .y4m or .yuv; here ") +
                (output ? "both names tell their format" : "the name tells its format"));
    } else {
        if (o.input.format && input_named)
            throw usage_error(
                "--in-format applies to '-' or to an IN without .y4m or .yuv; here IN tells its "
                "format");
        if (o.output.format && output_named)
            throw usage_error(
                "--out-format applies to '-' or to an OUT without .y4m, .yuv or .png; here OUT "
                "tells its format");
    }
    if (!o.rate.empty()) {
        // Y4M input has its own rate. Raw and testsrc input pass on to the next test, which wants
        // an output able to state one.
        if (input_y4m)
            throw usage_error("-r applies to raw and testsrc input; " +
                              input_display_name(o.input.name) +
                              " states its own frame rate (or none)");
        if (output != VideoFormat::kY4m)
            throw usage_error(
                "-r applies to Y4M output only; raw video and PNG pictures keep "
                "no frame rate");
    }
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    ParsedCommandLine result;
    // Answered before CLI11 is involved, because require_subcommand(1) would refuse a command line
    // that has no subcommand.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        result.exit_now = result.show_version = true;
        return result;
    }
    CLI::App app{
        "Resize, rotate and flip 4:2:0 video through libvframe.\n"
        "IN: file.y4m, file.yuv (with -s WxH), '-' for standard input (Y4M, or raw with\n"
        "    --in-format yuv -s WxH), or testsrc[:WxH[:FRAMES]] for the built-in moving test\n"
        "    picture (default 640x480, 50 frames). A last frame cut short is left out with a\n"
        "    warning, and the run still succeeds.\n"
        "OUT: file.y4m, file.yuv, '-' for standard output, file.png (the first frame) or a\n"
        "    pattern such as frame%03d.png (one picture per frame; %% is a percent sign);\n"
        "    '-' and a device such as /dev/null are Y4M unless --out-format yuv is given.\n"
        "--format gives the format of IN and OUT alike. Y4M output states a frame rate: the\n"
        "input's, -r's, or else 25 (as FFmpeg assumes).\n"
        "A file OUT is replaced only when the run succeeds; devices and pipes are written into.\n"
        "Chroma is taken as sited at the centre of each 2x2 block of luma (MPEG-1/JPEG), with\n"
        "    (W+1)/2 x (H+1)/2 samples for odd sizes; a resize aligns the pixel centres of the\n"
        "    two sizes in each plane (--grid corner aligns their first samples instead).\n"
        "Exit status: 0 done, 1 bad input data or an output that cannot be written, 2 usage.",
        "vframe"};
    app.require_subcommand(1);
    // The formatter and the help flag are set before the subcommands are added, because CLI11
    // copies both from the parent when it creates a subcommand.
    app.formatter(std::make_shared<ToolFormatter>());
    app.set_help_flag("-h,--help", "print this help and exit");
    // Registered although the plain form is handled above: the help lists it, and count() can
    // detect it beside a subcommand.
    app.add_flag("--version", "print the library's version and exit");

    // The converters keep references to this object, to files and to check, so all three must live
    // until the second parse is over.
    Options& o = result.options;
    std::vector<std::string> files;
    ValueChecks check;
    bool horizontal = false, vertical = false;

    std::vector<std::string> interp_names;
    for (std::size_t i = 0; i < kInterpolationCount; ++i)
        interp_names.push_back(kInterpolations[i].name);

    auto* resize = app.add_subcommand("resize", "resize frames");
    add_shared(resize, o, files, check, true);
    resize
        ->add_option("--to",
                     "destination size; in W:H one side may be -1 (keep the display shape, "
                     "rounded to the nearest size) or -2 (the same, to the nearest even size)")
        ->type_name("WxH|W:H")
        ->required()
        ->each(check([&o](const std::string& text) { o.to = parse_destination(text); }));
    resize
        ->add_option("--interp",
                     "bicubic: the same as cubic; area: each sample the mean of the source area "
                     "it covers; auto: area when the picture shrinks in both directions, else "
                     "bilinear")
        ->type_name("TEXT")
        ->check(CLI::IsMember(interp_names))
        ->default_str(kDefaultInterpolation)
        ->each(check([&o](const std::string& text) {
            // Both spellings of the cubic filter are in the table, so the lookup needs no special
            // case. A match is certain, as IsMember was given the same names.
            for (std::size_t i = 0; i < kInterpolationCount; ++i)
                if (text == kInterpolations[i].name) o.interpolation = kInterpolations[i].selector;
        }));
    resize
        ->add_option("--grid",
                     "where destination samples fall on the source: centre (pixel centres "
                     "aligned, as FFmpeg, GStreamer and OpenCV resize) or corner (first samples "
                     "aligned, each at x * source / destination)")
        ->type_name("TEXT")
        ->check(CLI::IsMember({"centre", "corner"}))
        ->default_str("centre")
        ->each(check([&o](const std::string& text) {
            o.grid = text == "corner" ? Grid::kCorner : Grid::kCentre;
        }));
    // An empty --crop is as good as none.
    resize->add_option("--crop", "source region to resize")
        ->type_name("X,Y,W,H")
        ->each(check([&o](const std::string& text) {
            if (!text.empty()) o.crop = parse_crop(text);
        }));
    add_threads(resize, o, check);

    auto* rotate =
        app.add_subcommand("rotate", "turn frames counter-clockwise (90 is FFmpeg's transpose=2)");
    add_shared(rotate, o, files, check, true);
    rotate->add_option("--angle", "degrees counter-clockwise")
        ->type_name("90|180|270")
        ->required()
        ->each(check([&o](const std::string& text) {
            o.angle = parse_choice(text, "--angle", {90, 180, 270}, "90, 180 or 270");
        }));
    add_threads(rotate, o, check);

    auto* flip = app.add_subcommand("flip", "mirror frames left to right or upside down");
    add_shared(flip, o, files, check, true);
    auto* h = flip->add_flag("--horizontal", horizontal, "mirror left to right");
    auto* v = flip->add_flag("--vertical", vertical, "turn upside down");
    h->excludes(v);

    auto* info = app.add_subcommand("info", "size, frame rate, frame count and chroma layout");
    add_shared(info, o, files, check, false);

    static const std::set<std::string> kCommands = {"resize", "rotate", "flip", "info"};
    // Something starting with '-' is left to CLI11, as it may be --help. An empty first argument
    // is refused here as an unknown command.
    if (argc >= 2 && argv[1][0] != '-' && kCommands.count(argv[1]) == 0)
        throw usage_error(std::string("unknown command '") + argv[1] +
                          "': expected resize, rotate, flip or info (see vframe --help)");
    // The first reading settles the command line's shape: help, unknown
    // options and the names come before any value is judged.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.exit_now = true;
        // help() passes on to the subcommand that was parsed, so "vframe resize --help" prints the
        // help of resize.
        result.text = app.help();
        return result;
    } catch (const CLI::ParseError& e) {
        // CLI11 signals its other help request with a class not caught above, so it is recognised
        // by name and is not reported as an error.
        if (e.get_name() == "CallForHelp" || e.get_name() == "CallForAllHelp") {
            result.exit_now = true;
            result.text = app.help();
            return result;
        }
        std::string message = e.what();
        // Drops a final line break and turns inner ones into blanks, so the hint can follow on the
        // same line.
        if (!message.empty() && message.back() == '\n') message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ' ';
        throw usage_error(message + " (see vframe --help)");
    }
    if (app.count("--version")) throw usage_error("--version takes no subcommand");

    // require_subcommand(1) has ensured that one command was parsed, so when it is none of the
    // three tested below it is info.
    CLI::App* sub = info;
    o.command = Command::kInfo;
    if (resize->parsed()) {
        o.command = Command::kResize;
        sub = resize;
    } else if (rotate->parsed()) {
        o.command = Command::kRotate;
        sub = rotate;
    } else if (flip->parsed()) {
        o.command = Command::kFlip;
        sub = flip;
    }
    refuse_extras(app, *sub);

    const std::string name = command_name(o.command);
    const bool has_output = o.command != Command::kInfo;
    const std::size_t wanted = has_output ? 2 : 1;
    const std::string shape = has_output ? "IN OUT" : "IN";
    if (files.size() < wanted) {
        std::string missing = files.empty() ? (has_output ? "IN and OUT" : "IN") : "OUT";
        throw usage_error(name + ": missing " + missing + ": give " + shape +
                          " (IN may be testsrc, the built-in test picture; see vframe " + name +
                          " --help)");
    }
    // files[wanted] is the first surplus name and exists because the size is greater than wanted.
    if (files.size() > wanted)
        throw usage_error(name + ": too many names: expected " + shape + ", got " +
                          std::to_string(files.size()) + " ('" + files[wanted] + "' is extra)");
    // Giving both flags was already refused by excludes. Giving neither must be caught here, since
    // the axis chosen below would silently be vertical.
    if (o.command == Command::kFlip && !horizontal && !vertical)
        throw usage_error("flip: give --horizontal or --vertical (see vframe flip --help)");

    // The second reading converts and checks every value: each by its option,
    // -s and -r by the subcommand after them.
    check.active = true;
    // CLI11 clears its earlier results first, so files is filled afresh and not doubled. The call
    // stands outside the try because the same arguments have already passed once; the converters'
    // usage_error goes straight to the caller.
    app.parse(argc, argv);
    o.input.name = files[0];
    if (has_output) o.output.name = files[1];
    o.axis = horizontal ? FlipAxis::kHorizontal : FlipAxis::kVertical;
    // An empty argument still counts as a name, so the count above accepts it and it needs a test
    // of its own.
    if (o.input.name.empty()) throw usage_error("the input name is empty");
    if (has_output && o.output.name.empty()) throw usage_error("the output name is empty");
    return result;
}

}  // namespace vframe_tool
