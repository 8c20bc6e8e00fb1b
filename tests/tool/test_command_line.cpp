// The command line: what each spelling asks for, and one usage line per mistake.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_line.h"
#include "progress.h"
#include "tool_error.h"

using namespace vframe_tool;

namespace {

// The processors in this thread's affinity mask.
int allowed_processors() {
    // Zero as the first argument of sched_getaffinity means the calling thread. If the call fails
    // the function answers 1, so a caller still gets a positive count to compare with.
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Puts a program name in front, because parse_command_line takes argc and argv as main does and
// the subcommand is the second entry. The vector is taken by value, so the insert leaves the
// caller's table row as it was. A ToolError passes straight through to the test.
ParsedCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vframe");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

// Gives the names first and the options after them. Each value differs from its default where the
// next test shows one, so an option that was dropped would show up here.
TEST(CommandLine, ResizeWithEveryOption) {
    const Options o = parse({"resize", "in.yuv", "out.y4m", "--to", "1280x720", "--interp", "cubic",
                             "--crop", "8,4,640,360", "--threads", "2", "-s", "1920x1080",
                             "--pix-fmt", "yv12", "--quiet", "--grid", "corner"})
                          .options;
    EXPECT_EQ(o.command, Command::kResize);
    EXPECT_EQ(o.input.name, "in.yuv");
    EXPECT_EQ(o.output.name, "out.y4m");
    EXPECT_EQ(o.to, (FrameSize{1280, 720}));
    // The method is held as a number: "cubic" gives 3, and "bicubic" further down gives the same
    // 3.
    EXPECT_EQ(o.interpolation, 3);
    // ASSERT and not EXPECT, since the lines below dereference the optional and must not run when
    // it is empty.
    ASSERT_TRUE(o.crop.has_value());
    EXPECT_EQ(o.crop->x, 8);
    EXPECT_EQ(o.crop->y, 4);
    EXPECT_EQ(o.crop->width, 640);
    EXPECT_EQ(o.crop->height, 360);
    EXPECT_EQ(o.threads, 2);
    EXPECT_EQ(o.grid, Grid::kCorner);
    // -s describes the input only, so the size lands in input.size, while --to fills the separate
    // field checked above.
    ASSERT_TRUE(o.input.size.has_value());
    EXPECT_EQ(*o.input.size, (FrameSize{1920, 1080}));
    // The shared --pix-fmt sets the order of both sides, so input and output must agree.
    EXPECT_EQ(o.input.order, PlaneOrder::kYV12);
    EXPECT_EQ(o.output.order, PlaneOrder::kYV12);
    EXPECT_TRUE(o.quiet);
}

// The table checks that names are found before, after or between options, and that "-" counts as a
// name and not as an option. The rest parses short lines one at a time and looks at the field each
// one decides.
TEST(CommandLine, DefaultsAndBothNames) {
    // info reads and writes no video, so its rows expect an output name of no characters. The
    // testsrc and %03d names must come through unchanged: the parser stores them as typed.
    const struct {
        std::vector<const char*> args;
        Command command;
        const char* input;
        const char* output;
    } cases[] = {
        {{"rotate", "testsrc", "out.y4m", "--angle", "90"}, Command::kRotate, "testsrc", "out.y4m"},
        {{"rotate", "--angle", "270", "in.y4m", "out.y4m"}, Command::kRotate, "in.y4m", "out.y4m"},
        {{"flip", "-", "-", "--vertical"}, Command::kFlip, "-", "-"},
        {{"flip", "testsrc:8x8:2", "p%03d.png", "--horizontal"},
         Command::kFlip,
         "testsrc:8x8:2",
         "p%03d.png"},
        {{"info", "testsrc"}, Command::kInfo, "testsrc", ""},
        {{"info", "-", "--format", "yuv", "-s", "8x8"}, Command::kInfo, "-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Options o = parse(c.args).options;
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.input.name, c.input);
        EXPECT_EQ(o.output.name, c.output);
    }
    // The shortest valid resize. Whatever is read from r below was not asked for on the line, so
    // it is a default.
    const Options r = parse({"resize", "i.y4m", "o.y4m", "--to", "8x8"}).options;
    EXPECT_EQ(r.interpolation, kInterpolationAuto);
    EXPECT_EQ(r.threads, 1);
    EXPECT_EQ(r.grid, Grid::kCentre);
    EXPECT_EQ(parse({"resize", "i.y4m", "o.y4m", "--to", "8x8", "--grid", "centre"}).options.grid,
              Grid::kCentre);
    EXPECT_FALSE(r.crop.has_value());
    EXPECT_EQ(r.input.order, PlaneOrder::kI420);
    // order_given separates an I420 that was only assumed from one that was asked for; order alone
    // reads kI420 in both cases.
    EXPECT_FALSE(r.input.order_given);
    EXPECT_FALSE(r.quiet);
    EXPECT_TRUE(r.rate.empty());
    // Numbers are decimal: leading zeros are allowed, prefixes are not.
    EXPECT_EQ(parse({"rotate", "i.y4m", "o.y4m", "--angle", "090"}).options.angle, 90);
    // "02" is 2 by the same decimal rule that makes "090" 90.
    EXPECT_EQ(
        parse({"rotate", "i.y4m", "o.y4m", "--angle", "180", "--threads", "02"}).options.threads,
        2);
    // auto: every processor this process may use, at most 8; a count up to
    // them is taken.
    const int processors = allowed_processors();
    // With 4 allowed processors auto gives 4, with 16 it gives 8. The expected value is worked out
    // at run time because it depends on the machine.
    EXPECT_EQ(
        parse({"resize", "i.y4m", "o.y4m", "--to", "8x8", "--threads", "auto"}).options.threads,
        std::min(processors, 8));
    // The cap of 8 belongs to auto alone. With 16 allowed processors the text "16" must give 16
    // threads, so a count equal to the limit is still accepted.
    const std::string all = std::to_string(processors);
    EXPECT_EQ(parse({"rotate", "i.y4m", "o.y4m", "--angle", "90", "--threads", all.c_str()})
                  .options.threads,
              processors);
    EXPECT_EQ(parse({"flip", "i.y4m", "o.y4m", "--vertical"}).options.axis, FlipAxis::kVertical);
    // A rate is kept as text in the colon form that Y4M headers use: the slash of 30000/1001
    // becomes a colon, and a whole number such as 25 gets the denominator 1.
    EXPECT_EQ(parse({"flip", "i.yuv", "o.y4m", "--vertical", "-r", "30000/1001"}).options.rate,
              "30000:1001");
    EXPECT_EQ(parse({"flip", "i.yuv", "o.y4m", "--vertical", "-r", "25"}).options.rate, "25:1");
    // "-" has no file extension to tell a format from, so the option has to supply it.
    const Options f = parse({"info", "-", "--format", "yuv"}).options;
    EXPECT_EQ(f.input.format, VideoFormat::kRaw);
    // A format for each side; bicubic by FFmpeg's name for cubic; W:H.
    const Options sides = parse({"resize", "-", "-", "--in-format", "yuv", "--out-format", "y4m",
                                 "--to", "1280:-2", "--interp", "bicubic"})
                              .options;
    // Both names are "-", so each side's format can come only from its own option; mixing them up
    // would swap raw and Y4M here.
    EXPECT_EQ(sides.input.format, VideoFormat::kRaw);
    EXPECT_EQ(sides.output.format, VideoFormat::kY4m);
    // A raw layout for each side, or one for both.
    const Options layouts = parse({"flip", "a.yuv", "b.yuv", "--vertical", "--in-pix-fmt", "nv12",
                                   "--out-pix-fmt", "nv21"})
                                .options;
    EXPECT_EQ(layouts.input.order, PlaneOrder::kNV12);
    EXPECT_EQ(layouts.output.order, PlaneOrder::kNV21);
    EXPECT_TRUE(layouts.input.order_given && layouts.output.order_given);
    // The flag is true only for the shared spelling. Orders alone could not tell --pix-fmt nv21
    // from the two one-sided options given the same value.
    EXPECT_FALSE(layouts.pix_fmt_for_both);
    const Options both =
        parse({"flip", "a.yuv", "b.yuv", "--vertical", "--pix-fmt", "nv21"}).options;
    EXPECT_EQ(both.input.order, PlaneOrder::kNV21);
    EXPECT_EQ(both.output.order, PlaneOrder::kNV21);
    EXPECT_TRUE(both.pix_fmt_for_both);
    // A layout given for the input is not carried over to the output, which stays at the default
    // I420.
    EXPECT_EQ(parse({"flip", "a.yuv", "b.yuv", "--vertical", "--in-pix-fmt", "nv12"})
                  .options.output.order,
              PlaneOrder::kI420);
    // The counterpart of pix_fmt_for_both: two one-sided format options do not count as one shared
    // option.
    EXPECT_FALSE(sides.format_for_both);
    // Parsing keeps -2 as the marker kKeepShapeEven. The real count needs the region and its
    // aspect, which resolve_destination gets later.
    EXPECT_EQ(sides.to, (FrameSize{1280, kKeepShapeEven}));
    EXPECT_EQ(sides.interpolation, 3);
    // "-1:0720" starts with a dash and must still be read as the value of --to. The 720 side shows
    // that leading zeros are allowed here too.
    EXPECT_EQ(parse({"resize", "a", "b", "--to", "-1:0720"}).options.to,
              (FrameSize{kKeepShape, 720}));
    // --version stands without a subcommand. exit_now tells the caller to stop, and show_version
    // says which text is wanted.
    const ParsedCommandLine v = parse({"--version"});
    EXPECT_TRUE(v.exit_now && v.show_version);
}

// Help comes back as text with exit_now set and no exception, so asking for it is not a usage
// error. The checks look for phrases, which leaves the rest of the wording free to change.
TEST(CommandLine, HelpIsTextToPrint) {
    const ParsedCommandLine p = parse({"--help"});
    EXPECT_TRUE(p.exit_now);
    EXPECT_NE(p.text.find("resize"), std::string::npos);
    EXPECT_NE(p.text.find("rotate"), std::string::npos);
    EXPECT_NE(p.text.find("Exit status: 0 done, 1 bad input data or an output that cannot be "
                          "written, 2 usage"),
              std::string::npos);
    // Each subcommand's help shows its defaults and the direction of a turn,
    // and no names of the library's functions.
    const std::string rotate = parse({"rotate", "--help"}).text;
    // The phrase fixes the meaning of --angle: 90 turns against the clock. A change of direction
    // in the code has to change this text as well.
    EXPECT_NE(rotate.find("counter-clockwise (90 is FFmpeg's transpose=2)"), std::string::npos);
    const std::string resize = parse({"resize", "--help"}).text;
    // The choices stand in braces with the default after the equals sign. The same list is what a
    // wrong value is checked against, so a new method changes this line too.
    EXPECT_NE(resize.find("{nearest,bilinear,cubic,bicubic,area,auto}=auto"), std::string::npos)
        << resize;
    EXPECT_NE(resize.find("{centre,corner}=centre"), std::string::npos) << resize;
    // The help says how chroma is sited and which grid a resize uses.
    EXPECT_NE(p.text.find("centre of each 2x2 block of luma (MPEG-1/JPEG)"), std::string::npos);
    EXPECT_NE(p.text.find("--grid corner"), std::string::npos);
    // Looks through the general help and both subcommand texts, so an internal name leaking into
    // any of these three fails the test.
    for (const std::string& text : {p.text, rotate, resize})
        EXPECT_EQ(text.find("_dispatch"), std::string::npos);
}

// Each row must be refused with a ToolError of usage status whose text holds the given phrase and
// no newline. A row needs only the part that identifies the mistake.
TEST(CommandLine, EachMistakeGivesOneUsageLine) {
    // A phrase stops where the text depends on the machine: "--threads: expected 1 to " leaves out
    // the processor count. Several rows sit just past a limit, such as 16385 against 16384, or
    // 1x64 against the least size of 2x2. "0x5a" is 5 * 16 + 10 = 90 in hexadecimal and is still
    // refused, because numbers are decimal.
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{}, "A subcommand is required"},
        {{"spin", "a", "b"}, "unknown command 'spin'"},
        {{"resize", "testsrc", "out.y4m"}, "--to is required"},
        {{"resize", "testsrc", "out.y4m", "--to", "64"}, "--to: expected WIDTHxHEIGHT, got '64'"},
        {{"resize", "testsrc", "out.y4m", "--to", "1x64"},
         "--to: the destination must be at least 2x2"},
        {{"resize", "testsrc", "out.y4m", "--to", "16385x64"},
         "--to: frame size 16385x64 exceeds the limit"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--interp", "lanczos"},
         "--interp: lanczos not in"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--grid", "center"},
         "--grid: center not in {centre,corner}"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "90", "--grid", "corner"},
         "--grid is not an option of rotate"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--threads", "0"},
         "--threads: expected 1 to "},
        {{"rotate", "testsrc", "out.y4m", "--angle", "90", "--threads", "100000"},
         "--threads: expected 1 to "},
        {{"rotate", "testsrc", "out.y4m", "--angle", "90", "--threads", "Auto"},
         "or auto, got 'Auto'"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--crop", "1,2,3"},
         "--crop: expected X,Y,WIDTH,HEIGHT"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--crop", "1,2,3,4,5"},
         "--crop: expected"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--crop", "-1,2,3,4"}, "--crop: expected"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--crop", "0,0,1,4"},
         "--crop: the region must be at least 2x2"},
        {{"rotate", "testsrc", "out.y4m"}, "--angle is required"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "45"},
         "--angle: expected 90, 180 or 270, got '45'"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "ninety"}, "--angle: expected 90, 180 or 270"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "0x5a"},
         "--angle: expected 90, 180 or 270, got '0x5a'"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "+90"}, "--angle: expected"},
        {{"rotate", "a", "b", "c", "--angle", "90"},
         "rotate: too many names: expected IN OUT, got 3 ('c' is extra)"},
        {{"rotate", "--angle", "90"}, "rotate: missing IN and OUT: give IN OUT"},
        // One name is never taken as the output: it would overwrite the input.
        {{"rotate", "holiday.y4m", "--angle", "90"}, "rotate: missing OUT: give IN OUT"},
        {{"rotate", "-", "--angle", "90"}, "rotate: missing OUT: give IN OUT"},
        {{"info"}, "info: missing IN: give IN"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "--threads", "2"},
         "--threads is not an option of flip (see vframe flip --help)"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "90", "--to=8x8"},
         "--to is not an option of rotate"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "-r", "0"}, "-r: expected a frame rate"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "-r", "25/0"}, "-r: expected a frame rate"},
        {{"--version", "flip"}, "--version takes no subcommand"},
        {{"flip", "testsrc", "out.y4m"}, "give --horizontal or --vertical"},
        {{"flip", "testsrc", "out.y4m", "--horizontal", "--vertical"},
         "--horizontal excludes --vertical"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "--mirror"}, "--mirror is unknown to flip"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "--pix-fmt", "nv16"},
         "--pix-fmt: nv16 not in"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "--format", "avi"}, "--format: avi not in"},
        {{"flip", "a.yuv", "b.yuv", "--vertical", "--pix-fmt", "nv12", "--in-pix-fmt", "nv12"},
         "--pix-fmt excludes --in-pix-fmt"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "-s", "axb"}, "-s: expected WIDTHxHEIGHT"},
        {{"info", "a.y4m", "b.y4m"}, "info: too many names: expected IN, got 2"},
        // W:H takes counts of at least 2, and -1 or -2 for one side only.
        {{"resize", "testsrc", "out.y4m", "--to", "0:720"},
         "--to: expected WIDTH:HEIGHT, each a count or one of them -1 or -2, got '0:720'"},
        {{"resize", "testsrc", "out.y4m", "--to", "-3:720"}, "--to: expected WIDTH:HEIGHT"},
        {{"resize", "testsrc", "out.y4m", "--to", "1280:"}, "--to: expected WIDTH:HEIGHT"},
        {{"resize", "testsrc", "out.y4m", "--to", "-1:-1"},
         "--to: only one side may be -1 or -2, got '-1:-1'"},
        {{"resize", "testsrc", "out.y4m", "--to", "-2:-1"}, "--to: only one side may be"},
        {{"resize", "testsrc", "out.y4m", "--to", "1:-1"},
         "--to: the destination must be at least 2x2, got 1:-1"},
        {{"resize", "testsrc", "out.y4m", "--to", "16385:-2"},
         "--to: frame size 16385:-2 exceeds the limit of 16384 in a direction"},
        {{"resize", "testsrc", "out.y4m", "--to", "-1:99999999999"},
         "--to: frame size -1:99999999999 exceeds the limit"},
        {{"flip", "-", "-", "--vertical", "--format", "yuv", "--in-format", "yuv"},
         "--format excludes --in-format"},
        {{"flip", "-", "-", "--vertical", "--out-format", "y4m", "--format", "yuv"},
         "--format excludes --out-format"},
        {{"info", "-", "--out-format", "yuv"}, "--out-format is not an option of info"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parse(c.args);
            // Reached only when parse returned, which means the mistake went unnoticed. Without
            // this line such a row would pass silently.
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status(), kExitUsage);
            const std::string what = e.what();
            // The phrase may stand anywhere in the message, since some rows quote its middle or
            // end, like "or auto, got 'Auto'".
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            // One mistake gives one line, so no newline may be inside the message, not even at its
            // end.
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

// Of several mistakes the one named is, in this order: help asked for, the
// shape of the line (a required option, an unknown option, the names, a
// flip's axis), the command's own values, then -s and -r.
TEST(CommandLine, OfSeveralMistakesTheFirstByKindIsNamed) {
    // Most rows hold mistakes of two kinds, and the message names the kind that must win. In
    // "resize testsrc --to 1x1" the missing OUT is named before the size that is too small; in the
    // row without --to, the missing option comes before the bad thread count. New checks in the
    // parser have to keep this order.
    const struct {
        std::vector<const char*> args;
        const char* message;  // nullptr: help is shown
    } cases[] = {
        {{"resize", "testsrc", "out.y4m", "--to", "1x1", "--help"}, nullptr},
        {{"rotate", "--angle", "45", "-s", "0x0", "-h"}, nullptr},
        {{"resize", "testsrc", "out.y4m", "--threads", "0"}, "--to is required"},
        {{"resize", "testsrc", "out.y4m", "--to", "1x1", "--spin"}, "--spin is unknown to resize"},
        {{"resize", "testsrc", "--to", "1x1"}, "resize: missing OUT"},
        {{"rotate", "a", "b", "c", "--angle", "45"}, "rotate: too many names"},
        {{"flip", "testsrc", "out.y4m", "-s", "0x0"}, "flip: give --horizontal or --vertical"},
        {{"resize", "testsrc", "out.y4m", "--to", "1x1", "-s", "0x0"}, "--to: the destination"},
        {{"resize", "testsrc", "out.y4m", "--to", "8x8", "--crop", "1", "--threads", "0"},
         "--crop: expected"},
        {{"rotate", "testsrc", "out.y4m", "--angle", "45", "-r", "0"}, "--angle: expected"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "-s", "0x0", "-r", "0"}, "-s: frame size"},
    };
    for (const auto& c : cases) {
        // The label is the last argument, which tells the rows apart better than the subcommand
        // many of them share.
        SCOPED_TRACE(c.args.back());
        try {
            const ParsedCommandLine p = parse(c.args);
            // parse returned, so this must be a help row. The wrong values next to --help or -h
            // must not have stopped it.
            EXPECT_EQ(c.message, nullptr);
            EXPECT_TRUE(p.exit_now);
            EXPECT_NE(p.text.find("Usage:"), std::string::npos);
        } catch (const ToolError& e) {
            // Ends the test when a help row throws. The search below would otherwise be handed a
            // null pointer.
            ASSERT_NE(c.message, nullptr) << e.what();
            // Position 0 means that the message starts with the phrase. This is stricter than the
            // table above, where it may stand anywhere.
            EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
        }
    }
}

// A -1 or -2 side keeps the display shape of the region (its samples times
// their aspect; square when unknown): -1 to the nearest count, -2 to the
// nearest even count, halves upward, as FFmpeg's scale filter rounds.
TEST(CommandLine, KeepShapeSidesFollowTheDisplayShape) {
    // With the width given, the height is width * region height / region width, divided by the
    // aspect; with the height given, the aspect multiplies. For "-1:480" of 720x480 at 10:11 that
    // is 480 * 720 / 480 * 10 / 11 = 654.5, rounded up to 655. For -2 the half is rounded and then
    // doubled: 327.3 gives 327 pairs, so 654. Rounding first to 655 and then to an even count
    // could give 656.
    const struct {
        const char* to;
        FrameSize region;
        const char* aspect;
        FrameSize expected;
    } cases[] = {
        {"1280:-1", {1920, 1080}, "1:1", {1280, 720}},
        {"16:-1", {33, 21}, "0:0", {16, 10}},  // 10.18
        {"16:-2", {33, 21}, "0:0", {16, 10}},  // 5.09 pairs
        {"2:-1", {4, 5}, "0:0", {2, 3}},       // 2.5 rounds up
        {"2:-2", {2, 3}, "0:0", {2, 4}},       // 1.5 pairs round up
        {"5:-2", {10, 9}, "0:0", {5, 4}},      // 4.5: 4 is nearer than 6
        {"5:-2", {10, 11}, "0:0", {5, 6}},     // 5.5: 6 is nearer than 4
        {"-1:5", {10, 3}, "0:0", {17, 5}},     // 16.67
        {"-2:5", {10, 3}, "0:0", {16, 5}},     // 8.33 pairs
        {"-1:360", {1001, 563}, "0:0", {640, 360}},
        {"640:-1", {1001, 563}, "0:0", {640, 360}},
        // Samples of 64:45 make 720x576 a 16:9 picture, 10:11 make 720x480 15:11.
        {"1024:-1", {720, 576}, "64:45", {1024, 576}},
        {"-2:576", {720, 576}, "64:45", {1024, 576}},
        {"-1:480", {720, 480}, "10:11", {655, 480}},  // 654.5
        {"-2:480", {720, 480}, "10:11", {654, 480}},  // 327.3 pairs
        {"720:-1", {720, 480}, "10:11", {720, 528}},
        // Both sides given: as they are, whatever the shape.
        {"640x360", {64, 48}, "1:1", {640, 360}},
        {"9:5", {64, 48}, "1:1", {9, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " of " + to_string(c.region) + " A" + c.aspect);
        // Goes through both stages as they depend on each other: parse_destination leaves a marker
        // for the open side, and resolve_destination replaces it. When both sides are counts,
        // region and aspect have no effect.
        EXPECT_EQ(resolve_destination(parse_destination(c.to), c.region, c.aspect), c.expected);
    }
    // Sizes that parse well and fail only once the region is known. 10 * 2 / 2000 is 0.01 and
    // rounds to 0 rows. 16384 * 999999999 / 2 is about 8.2 * 10^12, far beyond 32 bits, and must
    // still be reported as over the limit and not wrap round to a small width.
    const struct {
        const char* to;
        FrameSize region;
        const char* message;
    } refused[] = {
        {"10:-1",
         {2000, 2},
         "--to 10:-1: the display shape of the 2000x2 region gives 10x0; the destination must be "
         "at least 2x2"},
        {"-2:3", {2, 8}, "--to -2:3: the display shape of the 2x8 region gives 0x3; the "},
        {"16000:-2",
         {2, 16000},
         "--to 16000:-2: the display shape of the 2x16000 region makes the height exceed the "
         "limit of 16384"},
        // A crop not yet checked against the input, of the largest counts.
        {"-1:16384",
         {999999999, 2},
         "--to -1:16384: the display shape of the 999999999x2 region makes the width exceed the "
         "limit of 16384"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.to);
        try {
            // parse_destination accepts each of these texts, so the error checked below comes from
            // resolving them. The aspect 0:0 means unknown and counts as square.
            resolve_destination(parse_destination(c.to), c.region, "0:0");
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status(), kExitUsage);
            // The message has to begin with --to and its value as typed. The region is named as
            // well, since the value alone does not show why it was refused.
            EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
        }
    }
}

// --threads counts the processors of this thread's affinity mask, as taskset
// and containers narrow it, not every processor of the machine.
TEST(CommandLine, ThreadsCountTheProcessorsThisProcessMayUse) {
    // Keeps the mask as it was found. It serves to choose the two processors and to put the mask
    // back at the end.
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // With only 2 processors, "3" would be refused without any narrowing, and the test would prove
    // nothing about the mask.
    if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "needs 3 processors to narrow to 2";
    cpu_set_t two;
    CPU_ZERO(&two);
    // Picks the two lowest processors out of the present mask, not simply 0 and 1, which may not
    // be allowed. A mask of 4, 6 and 7 gives 4 and 6.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two);
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    // The destructor puts the old mask back however the test ends, also after an exception.
    // Otherwise later tests on this thread would run with two processors.
    struct Restore {
        cpu_set_t set;
        ~Restore() { sched_setaffinity(0, sizeof set, &set); }
    } restore{all};
    // The smaller of 2 and the cap of 8 is 2, so a count taken from the whole machine would show
    // here.
    EXPECT_EQ(
        parse({"rotate", "i.y4m", "o.y4m", "--angle", "90", "--threads", "auto"}).options.threads,
        2);
    // The upper end of the range is included.
    EXPECT_EQ(
        parse({"rotate", "i.y4m", "o.y4m", "--angle", "90", "--threads", "2"}).options.threads, 2);
    // At least 3 processors were allowed before the narrowing, so only the new mask can make 3 too
    // many.
    try {
        parse({"rotate", "i.y4m", "o.y4m", "--angle", "90", "--threads", "3"});
        ADD_FAILURE() << "accepted";
    } catch (const ToolError& e) {
        // The limit is known to be 2 here, so the whole message can be compared, unlike in the
        // table of mistakes.
        EXPECT_STREQ(e.what(),
                     "--threads: expected 1 to 2 (the processors this process may use) or auto, "
                     "got '3'");
    }
}

// The arguments are frames done, frames in all and seconds so far. 50 frames in 2.0 s are 25 a
// second, and the 250 still to do take 10 s. A total of -1 means unknown, which drops both the
// total and the time left. At 0 frames and 0 seconds the rate must read 0.0 and no time left is
// given, since there is no rate to divide by.
TEST(Progress, LineShowsFramesRateAndTimeLeft) {
    EXPECT_EQ(format_progress(50, 300, 2.0), "frame 50/300  25.0 fps  10.0 s left");
    EXPECT_EQ(format_progress(50, -1, 2.0), "frame 50  25.0 fps");
    EXPECT_EQ(format_progress(0, 10, 0.0), "frame 0/10  0.0 fps");
}

}  // namespace
