// The command line: what each spelling asks for, and one usage line per mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "progress.h"
#include "tool_error.h"

using namespace vframe_tool;

namespace {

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

TEST(CommandLine, DefaultsAndOneNameMeaningTheOutput) {
    const struct {
        std::vector<const char*> args;
        Command command;
        const char* input;
        const char* output;
    } cases[] = {
        {{"rotate", "out.y4m", "--angle", "90"}, Command::kRotate, "testsrc", "out.y4m"},
        {{"rotate", "--angle", "270", "in.y4m", "out.y4m"}, Command::kRotate, "in.y4m", "out.y4m"},
        {{"flip", "-", "-", "--vertical"}, Command::kFlip, "-", "-"},
        {{"flip", "testsrc:8x8:2", "p%03d.png", "--horizontal"},
         Command::kFlip,
         "testsrc:8x8:2",
         "p%03d.png"},
        {{"info"}, Command::kInfo, "testsrc", ""},
        {{"info", "-", "--format", "yuv", "-s", "8x8"}, Command::kInfo, "-", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Options o = parse(c.args).options;
        EXPECT_EQ(o.command, c.command);
        EXPECT_EQ(o.input.name, c.input);
        EXPECT_EQ(o.output.name, c.output);
    }
    const Options r = parse({"resize", "o.y4m", "--to", "8x8"}).options;
    EXPECT_EQ(r.interpolation, kInterpolationAuto);
    EXPECT_EQ(r.threads, 1);
    EXPECT_FALSE(r.crop.has_value());
    EXPECT_EQ(r.input.order, PlaneOrder::kI420);
    EXPECT_FALSE(r.quiet);
    EXPECT_EQ(parse({"rotate", "o.y4m", "--angle", "180"}).options.angle, 180);
    EXPECT_EQ(parse({"flip", "o.y4m", "--vertical"}).options.axis, FlipAxis::kVertical);
    const Options f = parse({"info", "-", "--format", "yuv"}).options;
    EXPECT_EQ(f.input.format, VideoFormat::kRaw);
}

TEST(CommandLine, HelpIsTextToPrint) {
    const ParsedCommandLine p = parse({"--help"});
    EXPECT_TRUE(p.exit_now);
    EXPECT_NE(p.text.find("resize"), std::string::npos);
    EXPECT_NE(p.text.find("rotate"), std::string::npos);
}

TEST(CommandLine, EachMistakeGivesOneUsageLine) {
    const struct {
        std::vector<const char*> args;
        const char* message;
    } cases[] = {
        {{}, "A subcommand is required"},
        {{"spin", "a", "b"}, "unknown command 'spin'"},
        {{"resize", "out.y4m"}, "--to is required"},
        {{"resize", "out.y4m", "--to", "64"}, "--to: expected WIDTHxHEIGHT, got '64'"},
        {{"resize", "out.y4m", "--to", "1x64"}, "--to: the destination must be at least 2x2"},
        {{"resize", "out.y4m", "--to", "16385x64"}, "--to: frame size 16385x64 exceeds the limit"},
        {{"resize", "out.y4m", "--to", "8x8", "--interp", "lanczos"}, "--interp: lanczos not in"},
        {{"resize", "out.y4m", "--to", "8x8", "--threads", "4"}, "--threads: 4 not in"},
        {{"resize", "out.y4m", "--to", "8x8", "--crop", "1,2,3"},
         "--crop: expected X,Y,WIDTH,HEIGHT"},
        {{"resize", "out.y4m", "--to", "8x8", "--crop", "1,2,3,4,5"}, "--crop: expected"},
        {{"resize", "out.y4m", "--to", "8x8", "--crop", "-1,2,3,4"}, "--crop: expected"},
        {{"resize", "out.y4m", "--to", "8x8", "--crop", "0,0,1,4"},
         "--crop: the region must be at least 2x2"},
        {{"rotate", "out.y4m"}, "--angle is required"},
        {{"rotate", "out.y4m", "--angle", "45"}, "--angle: 45 not in"},
        {{"rotate", "out.y4m", "--angle", "ninety"}, "--angle"},
        {{"rotate", "a", "b", "c", "--angle", "90"}, "At Most 2 required but received 3"},
        {{"rotate", "--angle", "90"}, "no output named: give [IN] OUT"},
        {{"flip", "out.y4m"}, "give --horizontal or --vertical"},
        {{"flip", "out.y4m", "--horizontal", "--vertical"}, "--horizontal excludes --vertical"},
        {{"flip", "out.y4m", "--vertical", "--mirror"}, "not expected: --mirror"},
        {{"flip", "out.y4m", "--vertical", "--pix-fmt", "nv12"}, "--pix-fmt: nv12 not in"},
        {{"flip", "out.y4m", "--vertical", "--format", "avi"}, "--format: avi not in"},
        {{"flip", "out.y4m", "--vertical", "-s", "axb"}, "-s: expected WIDTHxHEIGHT"},
        {{"info", "a.y4m", "b.y4m"}, "At Most 1 required but received 2"},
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

TEST(Progress, LineShowsFramesRateAndTimeLeft) {
    EXPECT_EQ(format_progress(50, 300, 2.0), "frame 50/300  25.0 fps  10.0 s left");
    EXPECT_EQ(format_progress(50, -1, 2.0), "frame 50  25.0 fps");
    EXPECT_EQ(format_progress(0, 10, 0.0), "frame 0/10  0.0 fps");
}

}  // namespace
