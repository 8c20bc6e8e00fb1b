// The built tool end to end: every transform against a plain reference of
// what it must do to each plane, round trips that must give the input back,
// odd sizes written in full, plane orders, pipes and PNG pictures.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "tool_runner.h"
#include "tool_test_util.h"
#include "vframe_image.h"

using namespace vframe_tool;
using namespace vframe_tool_test;

namespace {

// Pixel (x, y) of the destination plane, dw wide, taken from a source plane
// sw x sh, by the transform's definition.
using Mapping = std::function<std::pair<int, int>(int x, int y, int sw, int sh)>;

// One row of the reference table. args holds the subcommand and its options without any path;
// tests append paths and further options, and read args[0] to tell a flip from a rotate, so the
// subcommand must stay first.
struct Transform {
    const char* name;
    std::vector<std::string> args;
    bool swaps;  // quarter turn: the destination is sh x sw
    // Works backwards: given a destination sample, it names the source sample to copy. Walking the
    // destination this way fills every position exactly once, with no need to check for holes.
    Mapping source_of;
};

// Built once and shared by the tests as a constant. The order matters: two tests pick the vertical
// flip as transforms()[4], so new rows belong at the end. As a check of the first row, take a
// plane 3 wide and 2 high: its quarter turn is 2 wide and 3 high, destination (0, 0) reads source
// (2, 0) and destination (0, 2) reads source (0, 0), so the top row runs up the left column.
const std::vector<Transform>& transforms() {
    static const std::vector<Transform> all = {
        // Counter-clockwise quarter turn: the top row becomes the left column.
        {"rotate90",
         {"rotate", "--angle", "90"},
         true,
         [](int x, int y, int sw, int) { return std::make_pair(sw - 1 - y, x); }},
        {"rotate180",
         {"rotate", "--angle", "180"},
         false,
         [](int x, int y, int sw, int sh) { return std::make_pair(sw - 1 - x, sh - 1 - y); }},
        {"rotate270",
         {"rotate", "--angle", "270"},
         true,
         [](int x, int y, int, int sh) { return std::make_pair(y, sh - 1 - x); }},
        {"flip-h",
         {"flip", "--horizontal"},
         false,
         [](int x, int y, int sw, int) { return std::make_pair(sw - 1 - x, y); }},
        {"flip-v",
         {"flip", "--vertical"},
         false,
         [](int x, int y, int, int sh) { return std::make_pair(x, sh - 1 - y); }},
    };
    return all;
}

// Applies t to every plane of the packed I420 frames in src.
std::string reference(const Transform& t, const std::string& src, FrameSize s) {
    // A quarter turn of a 5x3 frame is 3x5; the other transforms keep the size.
    const FrameSize d = t.swaps ? FrameSize{s.height, s.width} : s;
    std::string out;
    // src must hold a whole number of frames, as the loop below reads a full frame at each step.
    // An empty src gives an empty result.
    const std::size_t per_frame = static_cast<std::size_t>(frame_bytes(s));
    for (std::size_t f = 0; f < src.size(); f += per_frame) {
        const char* plane = src.data() + f;
        // Plane 0 is luma, 1 and 2 are chroma. The chroma extents of the destination come from the
        // destination's own frame size, and the mapping gets the extents of the plane it works on,
        // not those of the frame.
        for (int p = 0; p < 3; ++p) {
            const int sw = p ? chroma_extent(s.width) : s.width;
            const int sh = p ? chroma_extent(s.height) : s.height;
            const int dw = p ? chroma_extent(d.width) : d.width;
            const int dh = p ? chroma_extent(d.height) : d.height;
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    // For a luma plane of 5x3 turned by 90, destination (0, 0) maps to source (4,
                    // 0), offset 4, and the last one, (2, 4), maps to source (0, 2), offset 2 * 5
                    // + 0 = 10.
                    const auto [sx, sy] = t.source_of(x, y, sw, sh);
                    // Samples are appended row by row in destination order, so the output is
                    // packed with no padding, the same layout as a raw file.
                    out += plane[static_cast<std::size_t>(sy) * sw + sx];
                }
            // Moves on by the source plane's size, since plane points into src.
            plane += static_cast<std::size_t>(sw) * sh;
        }
    }
    return out;
}

// The first list is taken by value, so a row of a constant table can be extended without changing
// the table. The second list goes at the end, which keeps the subcommand in front.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The sizes cover a single pixel, odd and even extents, both orientations of 5x3, a frame two rows
// high and one plain even case. Odd extents matter because chroma then does not split luma into
// whole 2x2 blocks.
const FrameSize kSizes[] = {{1, 1}, {2, 2}, {5, 3}, {3, 5}, {7, 5}, {17, 2}, {33, 21}, {64, 48}};

// GoogleTest builds a new fixture object for each test, so each test gets its own TempDir. Within
// a test, names such as in.yuv and out.yuv are reused and overwritten, so a result must be read
// before the next run replaces it.
class ToolRun : public ::testing::Test {
protected:
    TempDir dir;
};

// Three rotations at three thread settings and two flips at one make 11 runs per size, 88 for the
// eight sizes.
TEST_F(ToolRun, EveryTransformMovesEverySampleWhereItBelongs) {
    unsigned seed = 1;
    for (FrameSize s : kSizes) {
        // Two frames, so that a mistake in stepping from one frame to the next shows up as well.
        // The seed advances with each size.
        const std::string input = random_i420(s, 2, seed++);
        write_file(dir / "in.yuv", input);
        for (const Transform& t : transforms())
            for (const char* threads : {"1", "2", "auto"}) {
                // The thread setting is passed to rotate alone, so a flip would just repeat the
                // same command; it runs on the first pass, "1", and skips "2" and "auto".
                if (t.args[0] == "flip" && threads[0] != '1') continue;
                SCOPED_TRACE(std::string(t.name) + " " + to_string(s) + " threads " + threads);
                // The raw input has no header, so the size has to be given with -s, and it is the
                // source size even for a quarter turn.
                std::vector<std::string> args =
                    with(t.args, {dir / "in.yuv", dir / "out.yuv", "-s", to_string(s), "--quiet"});
                if (t.args[0] == "rotate") args = with(args, {"--threads", threads});
                const RunResult r = run_vframe(args);
                ASSERT_EQ(r.status, 0) << r.err;
                // With --quiet a successful run must leave standard error empty, so a stray
                // message fails the test too.
                EXPECT_EQ(r.err, "");
                // Compared inside EXPECT_TRUE, so a mismatch reports the trace above instead of
                // dumping two binary frames into the log.
                EXPECT_TRUE(read_file(dir / "out.yuv") == reference(t, input, s));
            }
    }
}

// Four quarter turns, two half turns, and each flip twice, chained through
// Y4M files and pipes: the frames must come back unchanged.
TEST_F(ToolRun, RoundTripsGiveTheInputBack) {
    // Each step lists the subcommand and options without paths; the loop below adds those. Some
    // chains mix steps with and without --threads 2, so the two kinds of run must agree with each
    // other for the chain to close.
    const struct {
        const char* name;
        std::vector<std::vector<std::string>> steps;
    } chains[] = {
        {"4 x 90",
         {{"rotate", "--angle", "90"},
          {"rotate", "--angle", "90", "--threads", "2"},
          {"rotate", "--angle", "90"},
          {"rotate", "--angle", "90", "--threads", "2"}}},
        {"4 x 270",
         {{"rotate", "--angle", "270"},
          {"rotate", "--angle", "270"},
          {"rotate", "--angle", "270", "--threads", "2"},
          {"rotate", "--angle", "270"}}},
        {"90 + 270", {{"rotate", "--angle", "90"}, {"rotate", "--angle", "270"}}},
        {"2 x 180", {{"rotate", "--angle", "180"}, {"rotate", "--angle", "180", "--threads", "2"}}},
        {"2 x horizontal", {{"flip", "--horizontal"}, {"flip", "--horizontal"}}},
        {"2 x vertical", {{"flip", "--vertical"}, {"flip", "--vertical"}}},
        {"h + v + 180",
         {{"flip", "--horizontal"}, {"flip", "--vertical"}, {"rotate", "--angle", "180"}}},
    };
    // The odd size passes through 21x33 on its quarter turns, and 1x7 is a single column that
    // becomes a single row.
    for (FrameSize s : {FrameSize{64, 48}, FrameSize{33, 21}, FrameSize{1, 7}}) {
        const std::string src = "testsrc:" + to_string(s) + ":3";
        // Two vertical flips turn the test picture into a Y4M file written by the tool itself. The
        // chains are compared with that file byte for byte, header included. This works because
        // the test picture is progressive with a 1:1 sample aspect, which neither a flip nor a
        // turn alters, and each chain ends at the starting size.
        ASSERT_EQ(run_vframe({"flip", src, dir / "orig.y4m", "--vertical", "-q"}).status, 0);
        ASSERT_EQ(
            run_vframe({"flip", dir / "orig.y4m", dir / "twice.y4m", "--vertical", "-q"}).status,
            0);
        const std::string original = read_file(dir / "twice.y4m");
        for (const auto& chain : chains) {
            SCOPED_TRACE(std::string(chain.name) + " " + to_string(s));
            std::string current = dir / "twice.y4m";
            for (std::size_t i = 0; i < chain.steps.size(); ++i) {
                // Each step writes a file of its own, so no step reads the file it is writing.
                // Later chains overwrite these files, which is fine as each chain starts again
                // from twice.y4m.
                const std::string next = dir / ("step" + std::to_string(i) + ".y4m");
                // Odd steps read standard input and write standard output.
                RunResult r;
                // Steps 0 and 2 use named files, steps 1 and 3 use pipes, so a chain of two or
                // more steps crosses from one kind of input and output to the other.
                if (i % 2)
                    r = run_vframe(with(chain.steps[i], {"-", "-", "-q"}),
                                   with_files(current, next));
                else
                    r = run_vframe(with(chain.steps[i], {current, next, "-q"}));
                ASSERT_EQ(r.status, 0) << r.err;
                current = next;
            }
            // After the last step current names the final output, whatever the length of the
            // chain.
            EXPECT_TRUE(read_file(current) == original);
        }
        // The input is no mirror image of itself, so the chains prove something.
        ASSERT_EQ(
            run_vframe({"flip", dir / "twice.y4m", dir / "once.y4m", "--horizontal", "-q"}).status,
            0);
        // A frame one pixel wide is its own horizontal mirror, so the check is left out for 1x7.
        if (s.width > 1) {
            EXPECT_FALSE(read_file(dir / "once.y4m") == original);
        }
    }
}

TEST_F(ToolRun, Y4mOutputKeepsRateInterlacingAndDisplayShapeWithTheNewSize) {
    const std::string frames = random_i420({6, 4}, 2, 5);
    // This header carries every field the cases follow: size, rate, top field first, a sample
    // aspect other than 1:1, a chroma tag and an extension that has to be passed on.
    write_file(dir / "in.y4m",
               y4m_stream("YUV4MPEG2 W6 H4 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2\n",
                          frames, frame_bytes({6, 4})));
    // A 16:9 PAL frame: square samples once resized to 1024x576.
    write_file(dir / "pal.y4m", y4m_stream("YUV4MPEG2 W720 H576 F25:1 Ip A64:45\n",
                                           random_i420({720, 576}, 1, 6), frame_bytes({720, 576})));
    // No F or A field here: the expected headers show the rate filled in as 25:1 and the aspect as
    // 0:0, unknown. Three rows is the odd height at which a vertical flip keeps the field order.
    write_file(dir / "odd.y4m",
               y4m_stream("YUV4MPEG2 W6 H3 It\n", random_i420({6, 3}, 1, 7), frame_bytes({6, 3})));
    write_file(dir / "nof.y4m", y4m_stream("YUV4MPEG2 W6 H4\n", frames, frame_bytes({6, 4})));
    // A printf pattern: its single %s is filled with the warned text of a case. The cases below
    // pass -q, so the warning has to appear in spite of it.
    const std::string warning =
        "vframe: warning: the input is interlaced; its fields do not survive %s, so the output "
        "is marked progressive\n";
    // The new sample aspect is the old one times source width over new width times new height over
    // source height. For 6x4 to 12x2 that is 10/11 * 6/12 * 2/4 = 5/22, and for the PAL frame at
    // 1024x576 it is 64/45 * 720/1024 = 1. With a crop, the crop's size counts as the source: 4x4
    // to 7x5 gives 64/45 * 4/7 * 5/4 = 64/63, and 4x4 to 8x5 gives 8/9.
    const struct {
        std::vector<std::string> args;
        const char* input;
        const char* header;
        const char* warned;  // the operation named in the warning, or nothing
    } cases[] = {
        // The sample aspect scales with the change of shape; the fields are gone.
        {{"resize", "--to", "12x2"},
         "in.y4m",
         "YUV4MPEG2 W12 H2 F30000:1001 Ip A5:22 C420mpeg2 XYSCSS=420MPEG2\n",
         "a resize"},
        {{"resize", "--to", "1024x576"},
         "pal.y4m",
         "YUV4MPEG2 W1024 H576 F25:1 Ip A1:1 C420jpeg\n",
         ""},
        {{"resize", "--to", "4x4", "--crop", "0,0,4,4"},
         "pal.y4m",
         "YUV4MPEG2 W4 H4 F25:1 Ip A64:45 C420jpeg\n",
         ""},
        // -1 and -2 keep the display shape, samples times their aspect: the
        // 16:9 frame is 576 high at 1024 wide; the crop's 4x4 samples of 64:45
        // are 5 high at 7.1 wide: 7, or 8 as the nearest even width.
        {{"resize", "--to", "1024:-1"},
         "pal.y4m",
         "YUV4MPEG2 W1024 H576 F25:1 Ip A1:1 C420jpeg\n",
         ""},
        {{"resize", "--to", "-1:5", "--crop", "0,0,4,4"},
         "pal.y4m",
         "YUV4MPEG2 W7 H5 F25:1 Ip A64:63 C420jpeg\n",
         ""},
        {{"resize", "--to", "-2:5", "--crop", "0,0,4,4"},
         "pal.y4m",
         "YUV4MPEG2 W8 H5 F25:1 Ip A8:9 C420jpeg\n",
         ""},
        // Row r goes to row h - 1 - r: with h even the top field's rows become
        // the bottom field's, which now comes first; with h odd each field
        // keeps its rows. A mirror keeps the rows.
        {{"rotate", "--angle", "180"},
         "in.y4m",
         "YUV4MPEG2 W6 H4 F30000:1001 Ib A10:11 C420mpeg2 XYSCSS=420MPEG2\n",
         ""},
        {{"flip", "--vertical"},
         "in.y4m",
         "YUV4MPEG2 W6 H4 F30000:1001 Ib A10:11 C420mpeg2 XYSCSS=420MPEG2\n",
         ""},
        {{"flip", "--horizontal"},
         "in.y4m",
         "YUV4MPEG2 W6 H4 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2\n",
         ""},
        {{"rotate", "--angle", "180"}, "odd.y4m", "YUV4MPEG2 W6 H3 F25:1 It A0:0 C420jpeg\n", ""},
        {{"flip", "--vertical"}, "odd.y4m", "YUV4MPEG2 W6 H3 F25:1 It A0:0 C420jpeg\n", ""},
        // A quarter turn exchanges the axes, so the sample aspect turns with them.
        {{"rotate", "--angle", "90"},
         "in.y4m",
         "YUV4MPEG2 W4 H6 F30000:1001 Ip A11:10 C420mpeg2 XYSCSS=420MPEG2\n",
         "a quarter turn"},
        // Y4M output always states a rate: the test picture (and raw video)
        // has none, so -r gives one, or else 25/1, as FFmpeg assumes.
        {{"flip", "--vertical"}, "testsrc:4x2:1", "YUV4MPEG2 W4 H2 F25:1 Ip A1:1 C420jpeg\n", ""},
        {{"flip", "--vertical", "-r", "30000/1001"},
         "testsrc:4x2:1",
         "YUV4MPEG2 W4 H2 F30000:1001 Ip A1:1 C420jpeg\n",
         ""},
        {{"flip", "--vertical"}, "nof.y4m", "YUV4MPEG2 W6 H4 F25:1 Ip A0:0 C420jpeg\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        // A leading 't' marks the built-in test picture, which is passed as it stands; other names
        // are files in the temporary directory. A new input file must therefore not have a name
        // starting with 't'.
        const std::string in = c.input[0] == 't' ? std::string(c.input) : dir / c.input;
        const RunResult r = run_vframe(with(c.args, {in, dir / "out.y4m", "-q"}));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string out = read_file(dir / "out.y4m");
        // Takes the first line with its newline. If the output has no newline, find gives npos,
        // adding 1 wraps it to 0, and the empty string fails the comparison.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.header);
        // Stays empty for a case without a warning, so such a run must print nothing at all to
        // standard error.
        char expected[256] = "";
        if (*c.warned) std::snprintf(expected, sizeof expected, warning.c_str(), c.warned);
        EXPECT_EQ(r.err, expected);
    }
}

// The FRAME lines of a Y4M stream of frames of the given size.
std::vector<std::string> frame_lines(const std::string& y4m, FrameSize s) {
    std::vector<std::string> lines;
    // Starts just past the stream header. The stream must be well formed, with frames of exactly
    // the size s, because nothing here looks for the word FRAME.
    for (std::size_t at = y4m.find('\n') + 1; at < y4m.size();) {
        const std::size_t end = y4m.find('\n', at);
        lines.push_back(y4m.substr(at, end - at));
        // Steps over the samples by count rather than searching for the next line, since a sample
        // may have the same value as a newline. For 6x4 that is 24 + 6 + 6 = 36 bytes.
        at = end + 1 + frame_bytes(s);
    }
    return lines;
}

// A mixed stream's frames each carry their own I parameter: written through,
// with top and bottom exchanged where the field order reverses.
TEST_F(ToolRun, MixedStreamKeepsEachFramesInterlacing) {
    const std::vector<std::string> frames_in = {"FRAME Itpi", "FRAME XA=1 IBii", "FRAME I1pp",
                                                "FRAME"};
    // One even and one odd height, as the field order reverses on a vertical flip for the first
    // and not for the second.
    for (FrameSize s : {FrameSize{6, 4}, FrameSize{6, 3}}) {
        const std::string data = random_i420(s, 4, 12);
        std::string y4m = "YUV4MPEG2 W" + std::to_string(s.width) + " H" +
                          std::to_string(s.height) + " F25:1 Im\n";
        // Puts the stream together by hand because each frame needs a FRAME line of its own.
        for (std::size_t i = 0; i < frames_in.size(); ++i)
            y4m += frames_in[i] + "\n" + data.substr(i * frame_bytes(s), frame_bytes(s));
        write_file(dir / "in.y4m", y4m);
        // With 4 rows, row 0 goes to row 3, so a top field row lands in the bottom field and t and
        // b, or T and B, change places. With 3 rows, row 0 goes to row 2 and stays in the same
        // field. The 1 of the third frame has no top or bottom and is left alone either way.
        const bool even = s.height % 2 == 0;
        const struct {
            std::vector<std::string> args;
            char interlace;
            std::vector<std::string> frames;
            const char* warned;
        } cases[] = {
            {{"flip", "--vertical"},
             'm',
             even ? std::vector<std::string>{"FRAME Ibpi", "FRAME ITii", "FRAME I1pp", "FRAME"}
                  : std::vector<std::string>{"FRAME Itpi", "FRAME IBii", "FRAME I1pp", "FRAME"},
             ""},
            {{"rotate", "--angle", "180"},
             'm',
             even ? std::vector<std::string>{"FRAME Ibpi", "FRAME ITii", "FRAME I1pp", "FRAME"}
                  : std::vector<std::string>{"FRAME Itpi", "FRAME IBii", "FRAME I1pp", "FRAME"},
             ""},
            {{"flip", "--horizontal"},
             'm',
             {"FRAME Itpi", "FRAME IBii", "FRAME I1pp", "FRAME"},
             ""},
            {{"rotate", "--angle", "90"},
             'p',
             {"FRAME", "FRAME", "FRAME", "FRAME"},
             "vframe: warning: the input mixes interlaced and progressive frames; its fields do "
             "not survive a quarter turn, so the output is marked progressive\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(to_string(s) + " " + c.args[0] + " " + c.args.back());
            const RunResult r = run_vframe(with(c.args, {dir / "in.y4m", dir / "out.y4m", "-q"}));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, c.warned);
            const std::string out = read_file(dir / "out.y4m");
            // The angle is the last argument in its row, so "90" there identifies the quarter turn
            // and its exchanged size. frame_lines needs this output size, as it skips frames by
            // their byte count.
            const FrameSize o = c.args.back() == "90" ? FrameSize{s.height, s.width} : s;
            EXPECT_EQ(out.substr(0, out.find('\n')),
                      "YUV4MPEG2 W" + std::to_string(o.width) + " H" + std::to_string(o.height) +
                          " F25:1 I" + c.interlace + " A0:0 C420jpeg");
            // Comparing whole lists also checks that no frame was lost or added.
            EXPECT_EQ(frame_lines(out, o), c.frames);
        }
    }
}

TEST_F(ToolRun, RawPlaneOrderIsHonouredOnBothSides) {
    const FrameSize s{7, 5};
    const std::string i420 = random_i420(s, 2, 11);
    // The same pictures with the two chroma planes exchanged, so every expectation below can be
    // derived from i420.
    const std::string yv12 = swap_chroma_planes(i420, s);
    write_file(dir / "in.yuv", yv12);
    // YV12 in, YV12 out: the flip acts on the planes where they are.
    RunResult r = run_vframe({"flip", dir / "in.yuv", dir / "out.yuv", "--vertical", "-s", "7x5",
                              "--pix-fmt", "yv12", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The vertical flip, by its position in the table.
    const Transform& flip_v = transforms()[4];
    // The reference is worked out in I420 order and then swapped, as the output file is expected
    // in the order of the input.
    EXPECT_TRUE(read_file(dir / "out.yuv") == swap_chroma_planes(reference(flip_v, i420, s), s));
    // YV12 in, Y4M (always Y, U, V) out.
    r = run_vframe({"flip", dir / "in.yuv", dir / "out.y4m", "--vertical", "-s", "7x5", "--pix-fmt",
                    "yv12", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    // No swap here: the V plane that came first in the input has to be written last.
    EXPECT_TRUE(read_file(dir / "out.y4m") == y4m_stream("YUV4MPEG2 W7 H5 F25:1 Ip A0:0 C420jpeg\n",
                                                         reference(flip_v, i420, s),
                                                         frame_bytes(s)));
    // Through pipes with --format yuv for both sides.
    r = run_vframe({"flip", "-", "-", "--vertical", "-s", "7x5", "--format", "yuv", "-q"},
                   with_files(dir / "in.yuv", dir / "piped.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    // No --pix-fmt is given, so V-first data goes through under the default layout. The two chroma
    // planes have the same size and each is flipped in place, so the result is simply the flip of
    // yv12 in its own order.
    EXPECT_TRUE(read_file(dir / "piped.yuv") == reference(flip_v, yv12, s));
    // Raw standard input to Y4M standard output, with a format for each side.
    for (const std::vector<std::string>& formats :
         {std::vector<std::string>{"--in-format", "yuv"},
          std::vector<std::string>{"--in-format", "yuv", "--out-format", "y4m", "-r", "30"}}) {
        // The list length, 2 or 6, tells the two rounds apart in a failure message.
        SCOPED_TRACE(formats.size());
        r = run_vframe(
            with({"flip", "-", "-", "--vertical", "-s", "7x5", "--pix-fmt", "yv12", "-q"}, formats),
            with_files(dir / "in.yuv", dir / "piped.y4m"));
        ASSERT_EQ(r.status, 0) << r.err;
        // The short list has no -r and gets the default rate of 25:1; the long one asks for 30,
        // written as 30:1.
        const char* header = formats.size() == 2 ? "YUV4MPEG2 W7 H5 F25:1 Ip A0:0 C420jpeg\n"
                                                 : "YUV4MPEG2 W7 H5 F30:1 Ip A0:0 C420jpeg\n";
        EXPECT_TRUE(read_file(dir / "piped.y4m") ==
                    y4m_stream(header, reference(flip_v, i420, s), frame_bytes(s)));
    }
}

// NV12 and NV21 raw files: every transform works on the pairs where they lie
// and gives the planar transform's samples; a layout of its own on each side
// converts (NV12 in, YV12 or Y4M out; I420 in, NV21 out).
TEST_F(ToolRun, InterleavedRawLayoutsOnBothSides) {
    const FrameSize s{7, 5};
    const std::string i420 = random_i420(s, 2, 23);
    for (bool vu : {false, true}) {
        const char* layout = vu ? "nv21" : "nv12";
        // The last argument chooses the order inside each pair: false for NV12, with U first, and
        // true for NV21, with V first.
        write_file(dir / "in.yuv", interleave_chroma(i420, s, vu));
        for (const Transform& t : transforms()) {
            SCOPED_TRACE(std::string(layout) + " " + t.name);
            // The expected planes are interleaved after the turn, so the helper needs the turned
            // size, 5x7 for a quarter turn of 7x5.
            const FrameSize d = t.swaps ? FrameSize{s.height, s.width} : s;
            const RunResult r = run_vframe(with(
                t.args, {dir / "in.yuv", dir / "out.yuv", "-s", "7x5", "--pix-fmt", layout, "-q"}));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(read_file(dir / "out.yuv") ==
                        interleave_chroma(reference(t, i420, s), d, vu));
        }
        // The resize of the pairs: the planar resize's samples, interleaved.
        RunResult r = run_vframe({"resize", dir / "in.yuv", dir / "out.yuv", "-s", "7x5", "--to",
                                  "5x3", "--pix-fmt", layout, "-q"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The expected resize comes from the tool itself, run on the same pictures in planar form.
        // This shows that the two layouts agree; that the planar samples are right is the subject
        // of ResizeIsThePlaneCallWithTheOptionsGiven.
        write_file(dir / "planar.yuv", i420);
        r = run_vframe({"resize", dir / "planar.yuv", dir / "planar_out.yuv", "-s", "7x5", "--to",
                        "5x3", "-q"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(read_file(dir / "out.yuv") ==
                    interleave_chroma(read_file(dir / "planar_out.yuv"), {5, 3}, vu));
    }
    const Transform& flip_v = transforms()[4];
    const std::string flipped = reference(flip_v, i420, s);
    // The loop ended on NV21, so in.yuv has to be written again as NV12 before the runs below,
    // which read it with that layout.
    write_file(dir / "in.yuv", interleave_chroma(i420, s));
    RunResult r = run_vframe({"flip", dir / "in.yuv", dir / "out.yuv", "--vertical", "-s", "7x5",
                              "--in-pix-fmt", "nv12", "--out-pix-fmt", "yv12", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Needs both steps: splitting the pairs into planes and writing V ahead of U.
    EXPECT_TRUE(read_file(dir / "out.yuv") == swap_chroma_planes(flipped, s));
    r = run_vframe({"flip", dir / "in.yuv", dir / "out.y4m", "--vertical", "-s", "7x5", "--pix-fmt",
                    "nv12", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(read_file(dir / "out.y4m") ==
                y4m_stream("YUV4MPEG2 W7 H5 F25:1 Ip A0:0 C420jpeg\n", flipped, frame_bytes(s)));
    // This run gives a layout for the output alone, so the input has to be I420, the default.
    write_file(dir / "planar.yuv", i420);
    r = run_vframe({"flip", "-", "-", "--vertical", "-s", "7x5", "--format", "yuv", "--out-pix-fmt",
                    "nv21", "-q"},
                   with_files(dir / "planar.yuv", dir / "piped.yuv"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Both frames in NV21: the flipped planes with V first in each pair.
    EXPECT_TRUE(read_file(dir / "piped.yuv") == interleave_chroma(flipped, s, true));
    // info prints its report to standard output, which goes to a file here, with standard input
    // tied to /dev/null. in.yuv still holds the two NV12 frames written above.
    r = run_vframe({"info", dir / "in.yuv", "-s", "7x5", "--pix-fmt", "nv12"},
                   with_files("/dev/null", dir / "info.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string info = read_file(dir / "info.txt");
    EXPECT_NE(info.find("format:      raw NV12\n"), std::string::npos) << info;
    EXPECT_NE(info.find("frames:      2\n"), std::string::npos) << info;
}

// The tool's frame buffers start zeroed and the test picture has no sample of
// value 0, so a zero byte is one the resize left unwritten.
TEST_F(ToolRun, OddResizeDestinationsAreWrittenInFull) {
    // The source is 64x48, so the list has shrinking in both directions, a slight enlargement to
    // 65x49, and 7x480, which shrinks the width while making the height ten times larger.
    const FrameSize destinations[] = {{33, 21}, {3, 3}, {2, 5}, {5, 2}, {65, 49}, {7, 480}};
    for (FrameSize d : destinations)
        for (const char* interp : {"nearest", "bilinear", "cubic"})
            for (const char* threads : {"1", "2", "auto"}) {
                SCOPED_TRACE(to_string(d) + " " + interp + " threads " + threads);
                const RunResult r =
                    run_vframe({"resize", "testsrc:64x48:2", dir / "out.yuv", "--to", to_string(d),
                                "--interp", interp, "--threads", threads, "-q"});
                ASSERT_EQ(r.status, 0) << r.err;
                const std::string out = read_file(dir / "out.yuv");
                // This must come first and must be fatal: the loops below index by the expected
                // size and would run past the end of a shorter file.
                ASSERT_EQ(out.size(), 2 * static_cast<std::size_t>(frame_bytes(d)));
                const std::size_t luma = static_cast<std::size_t>(d.width) * d.height;
                const int cw = chroma_extent(d.width), ch = chroma_extent(d.height);
                for (int f = 0; f < 2; ++f) {
                    const char* frame = out.data() + f * frame_bytes(d);
                    // Index i is turned back into a column and a row for the message: at width 33,
                    // i = 70 is column 4 of row 2.
                    for (std::size_t i = 0; i < luma; ++i)
                        ASSERT_NE(frame[i], 0)
                            << "frame " << f << " luma " << i % d.width << "," << i / d.width;
                }
                for (int f = 0; f < 2; ++f)
                    for (int p = 0; p < 2; ++p) {
                        // Chroma follows the frame's luma: plane 0 starts right after it, plane 1
                        // another cw * ch samples on.
                        const char* plane = out.data() + f * frame_bytes(d) + luma +
                                            static_cast<std::size_t>(p) * cw * ch;
                        for (int i = 0; i < cw * ch; ++i)
                            ASSERT_NE(plane[i], 0) << "frame " << f << " plane " << p << " sample "
                                                   << i % cw << "," << i / cw;
                    }
            }
}

TEST_F(ToolRun, ParallelResizeMatchesTheSingleThreadOne) {
    // The first cases have even heights that divide neatly; the rest have odd sizes or uneven
    // ratios, where a band's first source row falls between samples. No filter is named, so auto
    // applies: 64x48 to 33x21 takes area, 64x48 to 7x480 takes bilinear.
    const struct {
        const char* source;
        const char* to;
    } cases[] = {{"testsrc:1920x1080:2", "1280x720"},
                 {"testsrc:64x48:3", "32x24"},
                 {"testsrc:640x480:2", "1280x960"},
                 {"testsrc:64x48:2", "48x64"},
                 // Geometry that two even bands cannot split exactly.
                 {"testsrc:64x48:2", "33x21"},
                 {"testsrc:64x48:2", "7x480"},
                 {"testsrc:63x47:2", "50x30"},
                 {"testsrc:1920x1081:2", "1280x719"},
                 {"testsrc:100x7:2", "50x3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " to " + c.to);
        ASSERT_EQ(run_vframe({"resize", c.source, dir / "one.yuv", "--to", c.to, "-q"}).status, 0);
        ASSERT_EQ(
            run_vframe({"resize", c.source, dir / "two.yuv", "--to", c.to, "--threads", "2", "-q"})
                .status,
            0);
        // Byte equality is asked for, so the bands may not differ from the whole-frame run even by
        // rounding at their edge.
        EXPECT_TRUE(read_file(dir / "one.yuv") == read_file(dir / "two.yuv"));
    }
}

// The resize is the library's vframe_scale on the frames' three planes, with
// the filter (auto settled by the region), the grid and the crop the options
// name: odd sizes, odd crop origins and both grids, every plane byte for
// byte.
TEST_F(ToolRun, ResizeIsThePlaneCallWithTheOptionsGiven) {
    // Each row states the request twice: as command line options and as the arguments the library
    // call should get. The two halves must be kept in step by hand.
    const struct {
        FrameSize source, to;
        const char* interp;  // nullptr: the default, auto
        const char* grid;    // nullptr: the default, centre
        const char* crop;    // nullptr: the whole frame
        // Where interp is null this is what auto should settle on. The last two rows crop 31x27:
        // going to 21x13 shrinks both ways and gives area, while 40x13 is wider than the crop and
        // gives bilinear, although 40 is less than the frame's 64.
        int filter;
        unsigned flags;
        // The crop as x, y, width and height in luma pixels, or the whole frame when there is no
        // crop.
        vframe_rect region;
    } cases[] = {
        {{64, 48},
         {33, 21},
         "bilinear",
         nullptr,
         nullptr,
         VFRAME_FILTER_BILINEAR,
         0,
         {0, 0, 64, 48}},
        {{64, 48},
         {33, 21},
         "bilinear",
         "corner",
         nullptr,
         VFRAME_FILTER_BILINEAR,
         VFRAME_GRID_CORNER,
         {0, 0, 64, 48}},
        {{33, 21}, {64, 47}, "cubic", "centre", nullptr, VFRAME_FILTER_CUBIC, 0, {0, 0, 33, 21}},
        {{33, 21},
         {64, 47},
         "nearest",
         "corner",
         nullptr,
         VFRAME_FILTER_NEAREST,
         VFRAME_GRID_CORNER,
         {0, 0, 33, 21}},
        {{64, 48}, {3, 3}, nullptr, nullptr, nullptr, VFRAME_FILTER_AREA, 0, {0, 0, 64, 48}},
        {{64, 48},
         {21, 13},
         nullptr,
         "corner",
         "5,3,31,27",
         VFRAME_FILTER_AREA,
         VFRAME_GRID_CORNER,
         {5, 3, 31, 27}},
        {{64, 48},
         {40, 13},
         nullptr,
         nullptr,
         "5,3,31,27",
         VFRAME_FILTER_BILINEAR,
         0,
         {5, 3, 31, 27}},
    };
    unsigned seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(to_string(c.source) + " -> " + to_string(c.to) + " " +
                     (c.interp ? c.interp : "auto") + " " + (c.grid ? c.grid : "centre") + " " +
                     (c.crop ? c.crop : ""));
        // Not const, because the library takes a writable pointer to the pixels even for the
        // source.
        std::string input = random_i420(c.source, 1, seed++);
        write_file(dir / "in.yuv", input);
        std::vector<std::string> args = {"resize",
                                         dir / "in.yuv",
                                         dir / "out.yuv",
                                         "-s",
                                         to_string(c.source),
                                         "--to",
                                         to_string(c.to),
                                         "-q"};
        // An option is added only when the row names it, so the null rows test the tool's defaults
        // and not an explicit "auto" or "centre".
        if (c.interp) args = with(args, {"--interp", c.interp});
        if (c.grid) args = with(args, {"--grid", c.grid});
        if (c.crop) args = with(args, {"--crop", c.crop});
        const RunResult r = run_vframe(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Sized before it is wrapped: the scaler writes straight into this string's bytes, so it
        // must not be resized until the comparison.
        std::string expected(static_cast<std::size_t>(frame_bytes(c.to)), '\0');
        vframe_image src{}, dst{};
        // The last argument is the row stride. Passing the width itself means packed rows, which
        // matches the raw files.
        ASSERT_EQ(vframe_image_wrap(&src, VFRAME_I420, c.source.width, c.source.height,
                                    reinterpret_cast<std::uint8_t*>(&input[0]), c.source.width),
                  VFRAME_OK);
        ASSERT_EQ(vframe_image_wrap(&dst, VFRAME_I420, c.to.width, c.to.height,
                                    reinterpret_cast<std::uint8_t*>(&expected[0]), c.to.width),
                  VFRAME_OK);
        ASSERT_EQ(vframe_scale(&src, &c.region, &dst, c.filter, c.flags), VFRAME_OK);
        EXPECT_TRUE(read_file(dir / "out.yuv") == expected);
    }
}

// A crop resizes only the named region: with nearest sampling it equals the
// resize of the region cut out beforehand.
TEST_F(ToolRun, CropResizesTheSourceRegion) {
    const FrameSize s{64, 48};
    const std::string frames = random_i420(s, 1, 21);
    write_file(dir / "in.yuv", frames);
    // Even origin and even size, so in the chroma planes the region is a whole block of samples
    // too: 16x12 at (4, 3).
    const int x = 8, y = 6, w = 32, h = 24;
    std::string cut;
    const char* plane = frames.data();
    for (int p = 0; p < 3; ++p) {
        // Size of the source plane and origin of the region within it, halved for chroma.
        const int sw = p ? 32 : 64, sh = p ? 24 : 48, px = p ? x / 2 : x, py = p ? y / 2 : y;
        const int pw = p ? w / 2 : w, ph = p ? h / 2 : h;
        // Copies the region one row at a time. The first luma row starts at 6 * 64 + 8 = 392, the
        // first chroma row at 3 * 32 + 4 = 100 within its plane.
        for (int r = 0; r < ph; ++r) cut.append(plane + (py + r) * sw + px, pw);
        plane += sw * sh;
    }
    write_file(dir / "cut.yuv", cut);
    // Both runs shrink 32x24 to 16x12, so they have the same ratio and differ just in whether the
    // tool or the test did the cutting.
    ASSERT_EQ(run_vframe({"resize", dir / "in.yuv", dir / "a.yuv", "-s", "64x48", "--crop",
                          "8,6,32,24", "--to", "16x12", "--interp", "nearest", "-q"})
                  .status,
              0);
    ASSERT_EQ(run_vframe({"resize", dir / "cut.yuv", dir / "b.yuv", "-s", "32x24", "--to", "16x12",
                          "--interp", "nearest", "-q"})
                  .status,
              0);
    EXPECT_TRUE(read_file(dir / "a.yuv") == read_file(dir / "b.yuv"));
    // Two empty or two short files would also compare equal, so the size is checked separately:
    // 192 + 48 + 48 = 288 bytes.
    EXPECT_EQ(read_file(dir / "a.yuv").size(), static_cast<std::size_t>(frame_bytes({16, 12})));
}

// Reads the size of a PNG and decodes all of it, so a file with a good header and broken picture
// data gives false as well. w and h are set once the header has been read, so they mean something
// only if the result is true.
bool png_size(const std::string& path, int& w, int& h) {
    png_image image;
    // libpng's simplified API requires the structure to be zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 asks for packed rows, and the two null pointers mean no background colour
    // and no colour map. This call also releases what the begin call set up.
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST_F(ToolRun, PngPicturesDecodeAtTheOutputSize) {
    // The directory is made here, ahead of the run that writes into it.
    ASSERT_EQ(mkdir((dir / "pics").c_str(), 0777), 0);
    RunResult r =
        run_vframe({"rotate", "testsrc:64x48:3", dir / "pics/r%03d.png", "--angle", "90"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Numbering starts at 1, so three frames give r001 to r003, and the list shows that nothing
    // else was left in the directory.
    EXPECT_EQ(dir.list("pics"), (std::vector<std::string>{"r001.png", "r002.png", "r003.png"}));
    // The closing line says where the pictures are.
    EXPECT_EQ(r.err, "vframe: wrote 3 PNG pictures 48x64: " + (dir / "pics/r001.png") + " ... " +
                         (dir / "pics/r003.png") + "\n");
    for (const auto& name : dir.list("pics")) {
        int w = 0, h = 0;
        ASSERT_TRUE(png_size(dir / ("pics/" + name), w, h)) << name;
        EXPECT_EQ(w, 48);
        EXPECT_EQ(h, 64);
    }
    // A plain name takes the first frame only.
    r = run_vframe({"resize", "testsrc:64x48:5", dir / "one.png", "--to", "33x21", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(dir / "one.png", w, h));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 21);
}

TEST_F(ToolRun, InfoDescribesTheStream) {
    const struct {
        std::vector<std::string> args;
        // Lines that must appear in the report. Their order is not checked, and other lines may be
        // present.
        std::vector<std::string> lines;
    } cases[] = {
        {{"info", "testsrc:33x21:7"},
         {"format:      test picture", "size:        33x21", "frames:      7", "frame rate:  none",
          "chroma:      4:2:0",
          "siting:      chroma at the centre of each 2x2 block of luma (MPEG-1/JPEG), as resize "
          "takes it",
          "grid:        resize samples on the centre grid, pixel centres aligned (--grid corner: "
          "the corner grid)"}},
        {{"info", "in.yuv", "-s", "7x5"},
         {"format:      raw I420", "size:        7x5", "frames:      3",
          "frame rate:  none (raw video)"}},
        {{"info", "in.y4m"},
         {"format:      YUV4MPEG2", "size:        7x5", "frames:      3",
          "frame rate:  30000:1001 (29.97 fps)", "chroma:      4:2:0 (C420paldv)",
          "interlacing: interlaced, bottom field first", "aspect:      4:3"}},
        {{"info", "in.x.y4m"}, {"chroma:      4:2:0 (XYSCSS=420PALDV, no C tag)"}},
    };
    const std::string frames = random_i420({7, 5}, 3, 8);
    write_file(dir / "in.yuv", frames);
    write_file(dir / "in.y4m", y4m_stream("YUV4MPEG2 W7 H5 F30000:1001 Ib A4:3 C420paldv\n", frames,
                                          frame_bytes({7, 5})));
    // Has no C tag, so the chroma siting has to be taken from the XYSCSS extension, and the report
    // says so.
    write_file(dir / "in.x.y4m",
               y4m_stream("YUV4MPEG2 W7 H5 XYSCSS=420PALDV\n", frames, frame_bytes({7, 5})));
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Table entries starting with "in." are files and get the temporary directory in front;
        // the test picture's name goes through unchanged.
        if (args[1].find("in.") == 0) args[1] = dir / args[1];
        const RunResult r = run_vframe(args, with_files("/dev/null", dir / "info.txt"));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string text = read_file(dir / "info.txt");
        // The added newline ties the text to the end of a line, so "7x5" would not be satisfied by
        // "7x50".
        for (const auto& line : c.lines)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace

namespace {

// --interp area gives the mean of each covered area: at 2:1 that is the 2x2
// mean, which the centre grid's bilinear takes too (the corner grid's takes
// single samples), and at 8:3 it differs from bilinear's two samples. auto is
// area when both directions shrink and bilinear otherwise, with or without a
// crop.
TEST_F(ToolRun, AreaAndAutoInterpolation) {
    // Runs one resize and returns the output's bytes. Every call overwrites out.yuv, so results
    // are compared as strings held in memory. A null interp leaves the option out. The status
    // check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    auto run = [&](const std::string& to, const char* interp, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"resize", "testsrc:64x48:2", dir / "out.yuv", "--to", to};
        if (interp) args.insert(args.end(), {"--interp", interp});
        args = with(args, extra);
        args.push_back("-q");
        const RunResult r = run_vframe(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return read_file(dir / "out.yuv");
    };
    const std::string area = run("32x24", "area");
    // Two frames of 768 + 192 + 192 bytes, 2304 in all, which makes sure the equalities below do
    // not compare empty results.
    EXPECT_EQ(area.size(), 2u * static_cast<std::size_t>(frame_bytes({32, 24})));
    // At 2:1 on the centre grid the first destination centre falls at 0.5 * 2 - 0.5 = 0.5, halfway
    // between samples 0 and 1, so bilinear weighs both equally in each direction.
    EXPECT_TRUE(area == run("32x24", "bilinear"));
    EXPECT_FALSE(area == run("32x24", "bilinear", {"--grid", "corner"}));
    // The grid must make no difference to area, which averages what a pixel covers.
    EXPECT_TRUE(area == run("32x24", "area", {"--grid", "corner"}));
    // 64 to 24 is a ratio of 8:3, so a destination pixel covers about 2.67 samples in each
    // direction, more than the two that bilinear blends.
    EXPECT_FALSE(run("24x18", "area") == run("24x18", "bilinear"));
    EXPECT_TRUE(area == run("32x24", "auto"));
    EXPECT_TRUE(area == run("32x24", nullptr));
    // bicubic is cubic by FFmpeg's name.
    const std::string cubic = run("21x17", "cubic");
    EXPECT_TRUE(run("21x17", "bicubic") == cubic);
    // Shows that the names choose different filters; otherwise the equality above would prove
    // little.
    EXPECT_FALSE(run("21x17", "bilinear") == cubic);
    struct Case {
        std::string to;
        std::vector<std::string> extra;
        const char* same_as;
    };
    // Keeping the size, 64x48, does not count as shrinking, and one growing direction is enough
    // for bilinear, as with 96x24 and 32x60. With the 32x24 crop, 30x20 shrinks both ways but
    // 40x20 is wider than the crop, so the crop and not the 64 pixel frame decides.
    const Case cases[] = {
        {"21x17", {}, "area"},
        {"64x48", {}, "bilinear"},
        {"96x24", {}, "bilinear"},
        {"32x60", {}, "bilinear"},
        {"30x20", {"--crop", "8,6,32,24"}, "area"},
        {"40x20", {"--crop", "8,6,32,24"}, "bilinear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to + " like " + c.same_as);
        // Runs the default and the named filter with the same crop, so the choice of filter is all
        // that can differ.
        EXPECT_TRUE(run(c.to, nullptr, c.extra) == run(c.to, c.same_as, c.extra));
    }
    for (const char* threads : {"1", "2"}) {
        const RunResult r = run_vframe({"resize", "testsrc:64x48:2", dir / "odd.yuv", "--to",
                                        "33x21", "--interp", "area", "--threads", threads, "-q"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The test picture has no zero sample: every destination byte was written.
        const std::string out = read_file(dir / "odd.yuv");
        // The size is settled first, since a search for a zero byte would also find none in an
        // empty file.
        ASSERT_EQ(out.size(), 2u * static_cast<std::size_t>(frame_bytes({33, 21})));
        EXPECT_EQ(out.find('\0'), std::string::npos) << "threads " << threads;
    }
}

TEST_F(ToolRun, ResizeHelpNamesAreaAndAuto) {
    // Help needs neither input nor output paths, must succeed, and goes to standard output, which
    // is captured in a file.
    const RunResult r = run_vframe({"resize", "--help"}, with_files("/dev/null", dir / "help.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(dir / "help.txt");
    EXPECT_NE(text.find("area when the picture shrinks in both directions"), std::string::npos)
        << text;
}

}  // namespace
