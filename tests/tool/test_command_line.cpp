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
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

ParsedCommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vframe");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ResizeWithEveryOption) {
    const Options o =
        parse({"resize", "in.yuv", "out.y4m", "--to", "1280x720", "--interp", "cubic", "--crop",
               "8,4,640,360", "--threads", "2", "-s", "1920x1080", "--pix-fmt", "yv12", "--quiet"})
            .options;
    EXPECT_EQ(o.command, Command::kResize);
    EXPECT_EQ(o.input.name, "in.yuv");
    EXPECT_EQ(o.output.name, "out.y4m");
    EXPECT_EQ(o.to, (FrameSize{1280, 720}));
    EXPECT_EQ(o.interpolation, 3);
    ASSERT_TRUE(o.crop.has_value());
    EXPECT_EQ(o.crop->x, 8);
    EXPECT_EQ(o.crop->y, 4);
    EXPECT_EQ(o.crop->width, 640);
    EXPECT_EQ(o.crop->height, 360);
    EXPECT_EQ(o.threads, 2);
    ASSERT_TRUE(o.input.size.has_value());
    EXPECT_EQ(*o.input.size, (FrameSize{1920, 1080}));
    EXPECT_EQ(o.input.order, PlaneOrder::kYV12);
    EXPECT_EQ(o.output.order, PlaneOrder::kYV12);
    EXPECT_TRUE(o.quiet);
}

TEST(CommandLine, DefaultsAndBothNames) {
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
    const Options r = parse({"resize", "i.y4m", "o.y4m", "--to", "8x8"}).options;
    EXPECT_EQ(r.interpolation, kInterpolationAuto);
    EXPECT_EQ(r.threads, 1);
    EXPECT_FALSE(r.crop.has_value());
    EXPECT_EQ(r.input.order, PlaneOrder::kI420);
    EXPECT_FALSE(r.input.order_given);
    EXPECT_FALSE(r.quiet);
    EXPECT_TRUE(r.rate.empty());
    // Numbers are decimal: leading zeros are allowed, prefixes are not.
    EXPECT_EQ(parse({"rotate", "i.y4m", "o.y4m", "--angle", "090"}).options.angle, 90);
    EXPECT_EQ(
        parse({"rotate", "i.y4m", "o.y4m", "--angle", "180", "--threads", "02"}).options.threads,
        2);
    // auto: every processor this process may use, at most 8; a count up to
    // them is taken.
    const int processors = allowed_processors();
    EXPECT_EQ(
        parse({"resize", "i.y4m", "o.y4m", "--to", "8x8", "--threads", "auto"}).options.threads,
        std::min(processors, 8));
    const std::string all = std::to_string(processors);
    EXPECT_EQ(parse({"rotate", "i.y4m", "o.y4m", "--angle", "90", "--threads", all.c_str()})
                  .options.threads,
              processors);
    EXPECT_EQ(parse({"flip", "i.y4m", "o.y4m", "--vertical"}).options.axis, FlipAxis::kVertical);
    EXPECT_EQ(parse({"flip", "i.yuv", "o.y4m", "--vertical", "-r", "30000/1001"}).options.rate,
              "30000:1001");
    EXPECT_EQ(parse({"flip", "i.yuv", "o.y4m", "--vertical", "-r", "25"}).options.rate, "25:1");
    const Options f = parse({"info", "-", "--format", "yuv"}).options;
    EXPECT_EQ(f.input.format, VideoFormat::kRaw);
    const ParsedCommandLine v = parse({"--version"});
    EXPECT_TRUE(v.exit_now && v.show_version);
}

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
    EXPECT_NE(rotate.find("counter-clockwise (90 is FFmpeg's transpose=2)"), std::string::npos);
    const std::string resize = parse({"resize", "--help"}).text;
    EXPECT_NE(resize.find("{nearest,bilinear,cubic,bicubic,area,auto}=auto"), std::string::npos)
        << resize;
    for (const std::string& text : {p.text, rotate, resize})
        EXPECT_EQ(text.find("_dispatch"), std::string::npos);
}

TEST(CommandLine, EachMistakeGivesOneUsageLine) {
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
        {{"flip", "testsrc", "out.y4m", "--vertical", "--pix-fmt", "nv12"},
         "--pix-fmt: nv12 not in"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "--format", "avi"}, "--format: avi not in"},
        {{"flip", "testsrc", "out.y4m", "--vertical", "-s", "axb"}, "-s: expected WIDTHxHEIGHT"},
        {{"info", "a.y4m", "b.y4m"}, "info: too many names: expected IN, got 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            parse(c.args);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status(), kExitUsage);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

// Of several mistakes the one named is, in this order: help asked for, the
// shape of the line (a required option, an unknown option, the names, a
// flip's axis), the command's own values, then -s and -r.
TEST(CommandLine, OfSeveralMistakesTheFirstByKindIsNamed) {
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
        SCOPED_TRACE(c.args.back());
        try {
            const ParsedCommandLine p = parse(c.args);
            EXPECT_EQ(c.message, nullptr);
            EXPECT_TRUE(p.exit_now);
            EXPECT_NE(p.text.find("Usage:"), std::string::npos);
        } catch (const ToolError& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
        }
    }
}

TEST(Progress, LineShowsFramesRateAndTimeLeft) {
    EXPECT_EQ(format_progress(50, 300, 2.0), "frame 50/300  25.0 fps  10.0 s left");
    EXPECT_EQ(format_progress(50, -1, 2.0), "frame 50  25.0 fps");
    EXPECT_EQ(format_progress(0, 10, 0.0), "frame 0/10  0.0 fps");
}

}  // namespace
