// Bad input and bad command lines end the run with one line on standard error
// naming the problem, status 2 for usage and 1 for data, and leave no output
// file behind.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>

#include "MacVersion/MacVersion.h"
#include "tool_runner.h"
#include "tool_test_util.h"

using namespace vframe_tool;
using namespace vframe_tool_test;

namespace {

// Google Test builds a new fixture for each test, so the tests share no files. The inputs made
// here are mostly one sound 3-frame 64x48 clip, as Y4M and as raw video, plus variants that each
// break a single rule. Tests run the tool on them and then compare exit status, standard error and
// what is left in the output folder.
class ToolErrors : public ::testing::Test {
protected:
    void SetUp() override {
        const FrameSize s{64, 48};
        const std::string frames = random_i420(s, 3, 3);
        // One 64x48 frame in 4:2:0 is 64 * 48 * 3 / 2 = 4608 bytes, the frame size given here. The
        // offsets used below follow from it: the header line is 24 bytes, and each frame is
        // "FRAME\n" (6 bytes) plus 4608, so 4614.
        const std::string y4m = y4m_stream("YUV4MPEG2 W64 H48 F25:1\n", frames, 4608);
        write_file(in / "good.y4m", y4m);
        // The cut falls inside frame 3, which keeps 3608 of its 4608 bytes, so two whole frames
        // come before it. The raw file below is cut by the same amount and gives the same counts
        // in its messages.
        write_file(in / "short.y4m", y4m.substr(0, y4m.size() - 1000));
        write_file(in / "good.yuv", frames);
        write_file(in / "short.yuv", frames.substr(0, frames.size() - 1000));
        write_file(in / "c422.y4m", "YUV4MPEG2 W64 H48 F25:1 C422\nFRAME\n" + frames);
        write_file(in / "x422.y4m", "YUV4MPEG2 W64 H48 F25:1 XYSCSS=422\nFRAME\n" + frames);
        // Two whole frames end at byte 24 + 2 * 4614 = 9252, so the bad marker stands exactly
        // where the header of frame 3 belongs. It is a full line of the right length, which makes
        // it damage and not a cut.
        write_file(in / "damaged.y4m", y4m.substr(0, 24 + 2 * 4614) + "FRAMX\n" + frames);
        // Of these 1000 bytes, 24 are the stream header and 6 the frame header, which leaves 970
        // bytes of picture. That is the 4608 - 970 = 3638 missing bytes in the expected message.
        write_file(in / "cut1.y4m", y4m.substr(0, 1000));
        write_file(in / "mixed.y4m", "YUV4MPEG2 W64 H48 Im\nFRAME Ixyz\n" + frames);
        write_file(in / "nosig.y4m", "YUV4MPEG W64 H48\n");
        write_file(in / "huge.y4m", "YUV4MPEG2 W16385 H16\nFRAME\n");
        // 4294967360 is 2^32 + 64, which would turn into a plausible width of 64 if it were cut to
        // 32 bits. The case holds only if the size check sees the full number.
        write_file(in / "wrap.y4m", "YUV4MPEG2 W4294967360 H16\nFRAME\n");
        write_file(in / "empty.yuv", "");
        write_file(in / "hdronly.y4m", "YUV4MPEG2 W64 H48 F25:1\n");
        // An ordinary file that a test uses as if it were a folder, in plain/out.y4m, so that
        // creating the output fails with "Not a directory" whatever the user's permissions.
        write_file(in / "plain", "");
        write_file(in / "escape.y4m", "YUV4MPEG2 W64 H48 Q\x1b[31m\nFRAME\n");
        write_file(in / "crlf.y4m", "YUV4MPEG2 W64 H48 F25:1\r\nFRAME\r\n");
        // The .y4m ending lets the folder pass as a named Y4M input, so the refusal has to come
        // from what it is and not from its name.
        mkdir((in / "folder.y4m").c_str(), 0777);
        // No process opens the other end. An ordinary open for writing would wait for a reader, so
        // the case that names this FIFO as output relies on the tool refusing the name first.
        mkfifo((in / "fifo").c_str(), 0666);
    }
    TempDir in;   // inputs
    // Kept apart from the inputs so that a test can list this folder and see exactly what the runs
    // left behind.
    TempDir out;  // the only place outputs go
};

// Several cases sit just past a limit: 16385 is one over 16384, 0x5a is 90 written in hexadecimal,
// and the crop 4,4,6,6 ends at 4 + 6 = 10 in an 8-pixel frame. Status 2 marks a command line that
// can't be used, status 1 an input or output that fails once the command line is accepted.
TEST_F(ToolErrors, OneLineNamingTheProblemAndTheRightStatus) {
    const std::string o = out / "out.y4m";
    const struct {
        std::vector<std::string> args;
        int status;
        // Compared in full, so a change to the tool's wording has to be made here too. Paths are
        // joined in at run time because the folders are temporary.
        std::string message;  // the whole line after "vframe: "
    } cases[] = {
        {{"rotate", "testsrc:8x8:1", o, "--angle", "90", "--spin"},
         2,
         "--spin is unknown to rotate (see vframe rotate --help)"},
        {{"rotate", "testsrc:8x8:1", o, "--angle", "91"},
         2,
         "--angle: expected 90, 180 or 270, got '91'"},
        {{"resize", "testsrc:8x8:1", o, "--to", "4x4", "--interp", "box"},
         2,
         "--interp: box not in {nearest,bilinear,cubic,bicubic,area,auto} (see vframe --help)"},
        {{"resize", "testsrc:8x8:1", o, "--to", "4x4", "--crop", "4,4,6,6"},
         2,
         "--crop 4,4,6,6 reaches outside the 8x8 input"},
        {{"resize", "testsrc:8x8:1", o, "--to", "16385x4"},
         2,
         "--to: frame size 16385x4 exceeds the limit of 16384 in a direction"},
        {{"flip", in / "good.yuv", o, "--vertical"},
         2,
         in / "good.yuv" + ": raw video needs its frame size, e.g. -s 1920x1080"},
        // A damaged frame header is an error; a cut one is not (see below),
        // unless no whole frame comes before it.
        {{"flip", in / "damaged.y4m", o, "--vertical"},
         1,
         in / "damaged.y4m" + ": frame 3: expected a FRAME header, found 'FRAMX'"},
        {{"flip", in / "cut1.y4m", o, "--vertical"},
         1,
         in / "cut1.y4m" +
             ": frame 1 is truncated: 3638 of 4608 bytes missing; there is no whole frame to "
             "write"},
        {{"flip", in / "mixed.y4m", o, "--vertical"},
         1,
         in / "mixed.y4m" + ": frame 1: bad interlacing 'Ixyz' in its FRAME header"},
        {{"flip", in / "c422.y4m", o, "--vertical"},
         1,
         in / "c422.y4m" + ": unsupported chroma layout 'C422': only 4:2:0 (C420jpeg, C420mpeg2, "
                           "C420paldv, C420) is supported"},
        {{"flip", in / "x422.y4m", o, "--vertical"},
         1,
         in / "x422.y4m" + ": unsupported chroma layout 'XYSCSS=422': only 4:2:0 (C420jpeg, "
                           "C420mpeg2, C420paldv, C420) is supported"},
        {{"flip", in / "nosig.y4m", o, "--vertical"},
         1,
         in / "nosig.y4m" + ": not a YUV4MPEG2 stream (no 'YUV4MPEG2 ' signature)"},
        {{"flip", in / "huge.y4m", o, "--vertical"},
         1,
         in / "huge.y4m" + ": frame size 16385x16 exceeds the limit of 16384 in a direction"},
        {{"flip", in / "wrap.y4m", o, "--vertical"},
         1,
         in / "wrap.y4m" + ": frame width 4294967360 exceeds the limit of 16384"},
        {{"flip", in / "empty.yuv", o, "--vertical", "-s", "8x8"},
         1,
         in / "empty.yuv" + ": no frames"},
        {{"flip", in / "hdronly.y4m", o, "--vertical"}, 1, in / "hdronly.y4m" + ": no frames"},
        {{"flip", in / "none.y4m", o, "--vertical"},
         1,
         "cannot open " + in / "none.y4m" + ": No such file or directory"},
        {{"flip", "testsrc:8x8:1", in / "plain/out.y4m", "--vertical"},
         1,
         "cannot write " + in / "plain/out.y4m" + ": Not a directory"},
        {{"flip", "testsrc:8x8:1", out / "out.mkv", "--vertical"},
         2,
         "cannot tell the format of " + out / "out.mkv" +
             ": name it .y4m, .yuv or .png, or give --format y4m|yuv"},
        // Bytes from a file are escaped: one line, nothing for the terminal.
        {{"flip", in / "escape.y4m", o, "--vertical"},
         1,
         in / "escape.y4m" + ": malformed Y4M header: unknown tag 'Q\\x1b[31m'"},
        {{"flip", in / "crlf.y4m", o, "--vertical"},
         1,
         in / "crlf.y4m" + ": malformed Y4M header: it ends in CR LF; Y4M lines end in LF alone"},
        {{"flip", in / "folder.y4m", o, "--vertical"},
         1,
         in / "folder.y4m" + " is a folder, not a video file"},
        {{"flip", "testsrc:8x8:1", out.path() + "/", "--vertical"},
         2,
         out.path() + "/: OUT names a folder; give a file name, e.g. " + out.path() + "/out.y4m"},
        {{"flip", "testsrc:8x8:1", o, "--vertical", "--threads", "2"},
         2,
         "--threads is not an option of flip (see vframe flip --help)"},
        {{"rotate", "testsrc:8x8:1", o, "--angle", "0x5a"},
         2,
         "--angle: expected 90, 180 or 270, got '0x5a'"},
        // Options that cannot apply are refused, not ignored.
        {{"flip", in / "good.y4m", o, "--vertical", "-s", "64x48"},
         2,
         "-s applies to raw input; " + in / "good.y4m" + " has its size in its Y4M header"},
        {{"flip", in / "good.y4m", o, "--vertical", "--pix-fmt", "yv12"},
         2,
         "--pix-fmt applies to raw input or output; neither is raw here"},
        {{"flip", in / "good.y4m", o + ".yuv", "--vertical", "--in-pix-fmt", "nv12"},
         2,
         "--in-pix-fmt applies to raw input; IN is not raw here"},
        {{"flip", "testsrc:8x8:1", o, "--vertical", "--out-pix-fmt", "nv21"},
         2,
         "--out-pix-fmt applies to raw output; OUT is not raw here"},
        {{"flip", in / "good.y4m", o, "--vertical", "--format", "yuv"},
         2,
         "--format applies to '-' or to a name without .y4m or .yuv; here both names tell their "
         "format"},
        {{"flip", in / "good.y4m", o, "--vertical", "-r", "25"},
         2,
         "-r applies to raw and testsrc input; " + in / "good.y4m" +
             " states its own frame rate (or none)"},
        {{"info", in / "good.y4m", "--format", "y4m"},
         2,
         "--format applies to '-' or to a name without .y4m or .yuv; here the name tells its "
         "format"},
        {{"flip", in / "good.y4m", o, "--vertical", "--in-format", "yuv"},
         2,
         "--in-format applies to '-' or to an IN without .y4m or .yuv; here IN tells its format"},
        {{"flip", "-", o, "--vertical", "--out-format", "yuv"},
         2,
         "--out-format applies to '-' or to an OUT without .y4m, .yuv or .png; here OUT tells "
         "its format"},
        // A FIFO is no device: its name must tell the format.
        {{"flip", "testsrc:8x8:1", in / "fifo", "--vertical"},
         2,
         "cannot tell the format of " + in / "fifo" +
             ": name it .y4m, .yuv or .png, or give --format y4m|yuv"},
        {{"flip", "testsrc:8x8:1", out / "o.yuv", "--vertical", "-r", "25"},
         2,
         "-r applies to Y4M output only; raw video and PNG pictures keep no frame rate"},
        {{"flip", "testsrc:8x8:1", out / "f%s.png", "--vertical"},
         2,
         "output pattern '" + out / "f%s.png" +
             "': only %d, %Nd or %0Nd (N from 1 to 9) may number the frames"},
    };
    // The cases share one output folder, so a file left by one case would also fail those after
    // it. The trace shows the message of the case at fault.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = run_vframe(c.args);
        EXPECT_EQ(r.status, c.status);
        // Equality, not a search: a second line, a progress report or an unescaped byte from the
        // input would fail here.
        EXPECT_EQ(r.err, "vframe: " + c.message + "\n");
        // The streamed part is evaluated only when the check fails, that is when the list has a
        // first entry, so indexing it is valid.
        EXPECT_TRUE(out.list().empty()) << out.list()[0];
    }
}

// As FFmpeg does, a stream cut inside its last frame gives the whole frames
// before the cut, every output in place, a warning naming the cut and status 0.
TEST_F(ToolErrors, ACutLastFrameKeepsTheWholeFramesBeforeIt) {
    // The same arguments as in SetUp give the same clip, which lets this test cut reference files
    // that match short.y4m and short.yuv frame for frame.
    const FrameSize s{64, 48};
    const std::string frames = random_i420(s, 3, 3);
    const std::string y4m = y4m_stream("YUV4MPEG2 W64 H48 F25:1\n", frames, 4608);
    write_file(in / "two.y4m", y4m.substr(0, 24 + 2 * 4614));
    write_file(in / "two.yuv", frames.substr(0, 2 * 4608));
    // Four bytes past the second frame leaves "FRAM", an unfinished header. Unlike the FRAMX line
    // it is a correct beginning, so it counts as a cut, with all 4608 picture bytes still to come.
    write_file(in / "cuthdr.y4m", y4m.substr(0, 24 + 2 * 4614 + 4));
    // IN and OUT hold places 1 and 2, which the loop overwrites by index. Any further option has
    // to go after them.
    const std::vector<std::string> y4m_args = {"flip", "IN", "OUT", "--vertical"};
    const std::vector<std::string> raw_args = {"flip", "IN", "OUT", "--vertical", "-s", "64x48"};
    const std::string cut = "frame 3 is truncated: 1000 of 4608 bytes missing";
    const struct {
        std::string input;  // read from standard input through a pipe when piped
        bool piped;
        bool raw;
        std::string whole;  // the same stream without the cut frame
        std::string out;
        std::string warning;
    } cases[] = {
        {"short.y4m", false, false, "two.y4m", "o.y4m", in / "short.y4m" + ": " + cut},
        {"short.y4m", true, false, "two.y4m", "o.yuv", "standard input: " + cut},
        {"cuthdr.y4m", false, false, "two.y4m", "o.y4m",
         in / "cuthdr.y4m" +
             ": frame 3 is truncated: the end of its FRAME header and all 4608 bytes missing"},
        {"short.yuv", false, true, "two.yuv", "o.yuv", in / "short.yuv" + ": " + cut},
        {"short.yuv", true, true, "two.yuv", "o.y4m", "standard input: " + cut},
        {"short.y4m", false, false, "two.y4m", "p%d.png", in / "short.y4m" + ": " + cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input + (c.piped ? " piped to " : " to ") + c.out);
        // The expected files come from running the tool itself on the stream without the cut
        // frame. The test therefore says that the cut changes nothing in the frames before it, not
        // that the flip is right.
        TempDir expected;
        std::vector<std::string> args = c.raw ? raw_args : y4m_args;
        args[2] = expected / c.out;
        args[1] = in / c.whole;
        ASSERT_EQ(run_vframe(args).status, 0);
        RunOptions options;
        if (c.piped) {
            options.stdin_is_pipe = true;
            options.stdin_path = in / c.input;
        }
        args[1] = c.piped ? "-" : in / c.input;
        args[2] = out / c.out;
        // A pipe has no name to tell its format, so raw input must be declared. The piped Y4M case
        // goes without the option, since standard input is read as Y4M by default.
        if (c.piped && c.raw) args.insert(args.end(), {"--format", "yuv"});
        const RunResult r = run_vframe(args, options);
        EXPECT_EQ(r.status, 0);
        // The two lines are expected in this order, warning then summary. An output name starting
        // with p selects the PNG wording, where the pattern p%d.png numbers the two frames from 1.
        EXPECT_EQ(r.err, "vframe: warning: " + c.warning +
                             "; the 2 whole frames before it are written\nvframe: wrote " +
                             (c.out[0] == 'p' ? "2 PNG pictures 64x48: " + out / "p1.png" +
                                                    " ... " + out / "p2.png"
                                              : "2 frames 64x48 to " + out / c.out) +
                             "\n");
        // Comparing the folder listings first catches an extra or a lacking file, such as a p3.png
        // for the cut frame. The loop below then compares only the contents.
        EXPECT_EQ(out.list(), expected.list());
        for (const auto& name : expected.list())
            EXPECT_TRUE(read_file(out / name) == read_file(expected / name)) << name;
        // Several cases write o.y4m or o.yuv, so the folder is emptied for the next listing. The
        // star stands outside the quotes so that the shell expands it.
        std::system(("rm -f '" + out.path() + "'/*").c_str());
    }
    // info counts the whole frames and names the cut.
    for (const auto& [input, raw] :
         {std::pair<std::string, bool>{"short.y4m", false}, {"short.yuv", true}}) {
        SCOPED_TRACE(input);
        std::vector<std::string> args = {"info", in / input};
        if (raw) args.insert(args.end(), {"-s", "64x48"});
        const RunResult r = run_vframe(args, with_files("/dev/null", out / "info.txt"));
        EXPECT_EQ(r.status, 0);
        // For info the cut is part of the report on standard output, so no warning is expected on
        // standard error.
        EXPECT_EQ(r.err, "");
        const std::string text = read_file(out / "info.txt");
        // The leading newline ties the match to the start of a line, and the two lines must follow
        // one another directly.
        EXPECT_NE(text.find("\nframes:      2\ntruncated:   frame 3, 1000 of 4608 bytes "
                            "missing\n"),
                  std::string::npos)
            << text;
    }
}

// These runs go through a shell because it can close standard input with <&- and redirect a file
// into it. Standard error goes to a file that each command overwrites, so it must be read before
// the next run.
TEST_F(ToolErrors, StandardInputProblemsAreNamed) {
    const std::string tool = "'" + vframe_path() + "'";
    const std::string err = out / "err.txt";
    // Closed, and raw bytes where Y4M is assumed.
    EXPECT_EQ(run_shell(tool + " info - <&- 2>'" + err + "'"), 1);
    EXPECT_EQ(read_file(err), "vframe: standard input is closed\n");
    EXPECT_EQ(run_shell(tool + " flip - '" + out / "o.yuv" + "' --vertical -s 64x48 <'" +
                        in / "good.yuv" + "' 2>'" + err + "'"),
              2);
    EXPECT_EQ(read_file(err),
              "vframe: -s applies to raw input: standard input is read as Y4M unless --in-format "
              "yuv is given; add it for raw video\n");
    EXPECT_EQ(run_shell(tool + " flip - '" + out / "o.yuv" + "' --vertical <'" + in / "good.yuv" +
                        "' 2>'" + err + "'"),
              1);
    const std::string hint = "; for raw video on standard input add --in-format yuv -s WxH\n";
    const std::string text = read_file(err);
    // Only the end of the message is checked. The min keeps the start position from wrapping below
    // zero when the text is shorter than the hint; the whole text is then compared and shown.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), hint.size())), hint) << text;
}

// --threads is checked against the processors the tool may run on: here two,
// however many the machine has.
TEST_F(ToolErrors, ThreadsAreCheckedAgainstTheProcessorsTheToolMayUse) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // With two processors or fewer the narrowing would change nothing, and the test couldn't tell
    // the process's own set from the machine's total.
    if (CPU_COUNT(&all) < 3) GTEST_SKIP() << "needs 3 processors to narrow to 2";
    RunOptions two_processors;
    // Runs in the child process, so the test program keeps its full set of processors. The lambda
    // holds a reference to all, which has to outlive the runs below.
    two_processors.in_child = [&all] {
        cpu_set_t two;
        CPU_ZERO(&two);
        // Takes the first two processors from the allowed set, since numbers 0 and 1 may not be in
        // it: from {2, 3, 5} it picks 2 and 3.
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu)
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &two);
        // _exit ends the child without running the test program's exit handlers or flushing its
        // buffers a second time. No case expects this status, so a failed call shows up as a
        // failed test.
        if (sched_setaffinity(0, sizeof two, &two) != 0) _exit(126);
    };
    const struct {
        const char* threads;
        int status;
        const char* err;
    } cases[] = {
        {"3", 2,
         "vframe: --threads: expected 1 to 2 (the processors this process may use) or auto, got "
         "'3'\n"},
        {"2", 0, ""},
        {"auto", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threads);
        // With -q a successful run prints nothing, which is why the accepted values expect an
        // empty standard error.
        const RunResult r = run_vframe({"rotate", "testsrc:8x8:1", out / "o.yuv", "--angle", "90",
                                        "--threads", c.threads, "-q"},
                                       two_processors);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(ToolErrors, VersionIsTheLibrarys) {
    char version[64] = {};
    // The call passes no length, so the buffer has to be large enough for the library's text. That
    // text separates its numbers with commas and the tool prints dots: 1,2,3,4 would be expected
    // as 1.2.3.4.
    GetMultiVersion(version);
    std::string dotted = version;
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    const RunResult r = run_vframe({"--version"}, with_files("/dev/null", out / "v.txt"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(out / "v.txt"), "vframe " + dotted + "\n");
}

// The damaged input has two good frames before the bad header, so the failure comes after the tool
// has had frames to work on. The earlier file must still be there byte for byte.
TEST_F(ToolErrors, AFailedRunKeepsAnEarlierOutputWhole) {
    ASSERT_EQ(run_vframe({"flip", in / "good.y4m", out / "o.y4m", "--vertical", "-q"}).status, 0);
    const std::string before = read_file(out / "o.y4m");
    EXPECT_EQ(run_vframe({"flip", in / "damaged.y4m", out / "o.y4m", "--vertical"}).status, 1);
    EXPECT_EQ(read_file(out / "o.y4m"), before);
    // The listing also shows that the failed run left no partial or temporary file next to the old
    // output.
    EXPECT_EQ(out.list(), std::vector<std::string>{"o.y4m"});
    // A PNG pattern removes the pictures of the frames before the failure.
    EXPECT_EQ(run_vframe({"flip", in / "damaged.y4m", out / "p%d.png", "--vertical"}).status, 1);
    EXPECT_EQ(out.list(), std::vector<std::string>{"o.y4m"});
}

// The format is given because "-" has no ending to tell it. Without it the run could stop at
// another usage error and not reach the terminal check.
TEST_F(ToolErrors, RefusesToWriteVideoToATerminal) {
    for (const char* format : {"y4m", "yuv"}) {
        SCOPED_TRACE(format);
        RunOptions terminal;
        terminal.stdout_is_terminal = true;
        const RunResult r = run_vframe(
            {"rotate", "testsrc:8x8:1", "-", "--angle", "90", "--format", format}, terminal);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
                  "vframe: refusing to write video to a terminal: redirect standard output or "
                  "name an output file\n");
    }
    // Info writes text, which may go to a terminal.
    RunOptions terminal;
    terminal.stdout_is_terminal = true;
    EXPECT_EQ(run_vframe({"info", "testsrc:8x8:1"}, terminal).status, 0);
}

TEST_F(ToolErrors, NoProgressOrSummaryWhenQuiet) {
    const RunResult quiet =
        run_vframe({"flip", "testsrc:8x8:4", out / "o.y4m", "--vertical", "-q"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    // Standard error is a file here, not a terminal: only the summary appears.
    const RunResult loud = run_vframe({"flip", "testsrc:8x8:4", out / "o.y4m", "--vertical"});
    // This run writes over the file of the quiet run, and the overwrite adds nothing to standard
    // error.
    EXPECT_EQ(loud.err, "vframe: wrote 4 frames 8x8 to " + out / "o.y4m" + "\n");
}

}  // namespace
