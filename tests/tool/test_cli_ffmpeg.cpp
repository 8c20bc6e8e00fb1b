// FFmpeg and vframe read each other's files and pipes: Y4M headers FFmpeg
// writes, vframe's Y4M and raw output decoded by FFmpeg, FFmpeg's own
// transpose as a second opinion on the quarter turn and its area scaler on
// the area resize. Skipped without ffmpeg.
#include <gtest/gtest.h>

#include <cstdio>

#include "resize_quality.h"
#include "tool_runner.h"
#include "tool_test_util.h"

using namespace vframe_tool;
using namespace vframe_tool_test;

namespace {

// Fixture for tests that run the real ffmpeg and ffprobe through a shell. Clips, decoded video and
// probe text share one temporary folder, made anew for each test. The helpers reuse fixed file
// names there, so they return the contents as strings that stay valid after the next call.
class WithFFmpeg : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use ffmpeg
        // without asking again.
        if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    }
    // Writes a 3-frame test clip with FFmpeg; extra holds output options.
    std::string ffmpeg_clip(const std::string& name, const std::string& size,
                            const std::string& extra = "") {
        const std::string path = dir / name;
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns a string. The extra options stand after the input, where FFmpeg
        // applies them to the output file.
        EXPECT_EQ(run_shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + size +
                            ":rate=25 -frames:v 3 -pix_fmt yuv420p " + extra + " '" + path + "'"),
                  0);
        return path;
    }
    // Decodes any input FFmpeg reads into raw I420.
    std::string ffmpeg_decode(const std::string& input_options, const std::string& path) {
        // One fixed name for all calls, overwritten through -y. Two results can still be compared,
        // since each call returns the bytes and not the path.
        const std::string raw = dir / "decoded.yuv";
        EXPECT_EQ(run_shell("ffmpeg -nostdin -v error -y " + input_options + " -i '" + path +
                            "' -f rawvideo -pix_fmt yuv420p '" + raw + "'"),
                  0);
        return read_file(raw);
    }
    std::string ffprobe(const std::string& path) {
        const std::string text = dir / "probe.txt";
        // -count_frames makes ffprobe decode the stream and count, so nb_read_frames is what could
        // really be read. The lines come in ffprobe's own order, not the order asked for:
        // r_frame_rate stands before nb_read_frames in the expected texts.
        run_shell(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,nb_read_frames,r_frame_rate -of default=nw=1 '" +
            path + "' > '" + text + "'");
        return read_file(text);
    }
    TempDir dir;
};

TEST_F(WithFFmpeg, ReadsTheY4mHeadersFFmpegWrites) {
    const struct {
        const char* name;
        const char* size;
        const char* extra;
        const char* info;
    } cases[] = {
        {"jpeg.y4m", "64x48", "", "chroma:      4:2:0 (C420jpeg)"},
        {"mpeg2.y4m", "33x21", "-chroma_sample_location left", "chroma:      4:2:0 (C420mpeg2)"},
        {"paldv.y4m", "64x48", "-chroma_sample_location topleft", "chroma:      4:2:0 (C420paldv)"},
        {"tff.y4m", "64x48", "-vf setparams=field_mode=tff", "interlacing: interlaced, top field"},
    };
    // The clips differ in the chroma and interlacing tags FFmpeg puts in the header; the 33x21 one
    // also has odd sides, so its chroma planes are rounded up to 17x11.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = ffmpeg_clip(c.name, c.size, c.extra);
        const RunResult r = run_vframe({"info", clip}, with_files("/dev/null", dir / "info.txt"));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string info = read_file(dir / "info.txt");
        EXPECT_NE(info.find(std::string("size:        ") + c.size + "\n"), std::string::npos)
            << info;
        EXPECT_NE(info.find("frames:      3\n"), std::string::npos) << info;
        EXPECT_NE(info.find(c.info), std::string::npos) << info;
        // And the frames themselves are FFmpeg's, byte for byte.
        ASSERT_EQ(run_vframe({"flip", clip, dir / "v.yuv", "--vertical", "-q"}).status, 0);
        // A second vertical flip undoes the first, so vv.yuv must hold the clip's own frames. The
        // raw file between the two runs has no header, hence the -s.
        ASSERT_EQ(
            run_vframe({"flip", dir / "v.yuv", dir / "vv.yuv", "--vertical", "-s", c.size, "-q"})
                .status,
            0);
        EXPECT_TRUE(read_file(dir / "vv.yuv") == ffmpeg_decode("", clip));
    }
}

TEST_F(WithFFmpeg, RefusesFFmpegsOtherChromaLayouts) {
    const std::string clip = dir / "c422.y4m";
    ASSERT_EQ(run_shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48 -frames:v 1 "
                        "-pix_fmt yuv422p '" +
                        clip + "'"),
              0);
    const RunResult r = run_vframe({"rotate", clip, dir / "o.y4m", "--angle", "90"});
    EXPECT_EQ(r.status, 1);
    // A search rather than equality, because the line also names the temporary path and the
    // supported layouts.
    EXPECT_NE(r.err.find("unsupported chroma layout 'C422'"), std::string::npos) << r.err;
}

TEST_F(WithFFmpeg, FFmpegDecodesWhatVframeWrites) {
    const std::string clip = ffmpeg_clip("in.y4m", "64x48");
    const struct {
        std::vector<std::string> args;
        const char* probe;
    } cases[] = {
        {{"rotate", "--angle", "90"}, "width=48\nheight=64\nr_frame_rate=25/1\nnb_read_frames=3\n"},
        {{"resize", "--to", "33x21"}, "width=33\nheight=21\nr_frame_rate=25/1\nnb_read_frames=3\n"},
        {{"flip", "--horizontal"}, "width=64\nheight=48\nr_frame_rate=25/1\nnb_read_frames=3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> y4m = c.args, raw = c.args;
        // The file names go after the operation's own options here, so the cases also show that IN
        // and OUT may follow them.
        y4m.insert(y4m.end(), {clip, dir / "out.y4m", "-q"});
        raw.insert(raw.end(), {clip, dir / "out.yuv", "-q"});
        ASSERT_EQ(run_vframe(y4m).status, 0);
        ASSERT_EQ(run_vframe(raw).status, 0);
        EXPECT_EQ(ffprobe(dir / "out.y4m"), c.probe);
        const std::string expected = read_file(dir / "out.yuv");
        // The same operation is run once to Y4M and once to raw. FFmpeg's reading of the Y4M must
        // give the raw bytes, which checks the header and frame markers around the same pictures.
        EXPECT_TRUE(ffmpeg_decode("", dir / "out.y4m") == expected);
        // Raw video carries no size, so FFmpeg has to be told it: a quarter turn of 64x48 is
        // 48x64, and the flip keeps 64x48.
        const std::string size = c.args[0] == "rotate"   ? "48x64"
                                 : c.args[0] == "resize" ? "33x21"
                                                         : "64x48";
        EXPECT_TRUE(ffmpeg_decode("-f rawvideo -pix_fmt yuv420p -s " + size, dir / "out.yuv") ==
                    expected);
    }
}

TEST_F(WithFFmpeg, QuarterTurnsAgreeWithFFmpegsTransposeThroughPipes) {
    const std::string clip = ffmpeg_clip("in.y4m", "64x48");
    const struct {
        // In FFmpeg transpose=2 turns counter-clockwise and transpose=1 clockwise, so this table
        // also fixes the direction of the tool's angles: 90 is counter-clockwise.
        const char* angle;
        const char* transpose;
    } cases[] = {{"90", "2"}, {"270", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const std::string ours = dir / "ours.yuv", theirs = dir / "theirs.yuv";
        ASSERT_EQ(
            run_shell("ffmpeg -nostdin -v error -i '" + clip + "' -f yuv4mpegpipe - | '" +
                      vframe_path() + "' rotate - - --angle " + c.angle +
                      " -q | ffmpeg -v error -y -f yuv4mpegpipe -i - -f rawvideo '" + ours + "'"),
            0);
        ASSERT_EQ(run_shell("ffmpeg -nostdin -v error -y -i '" + clip + "' -vf transpose=" +
                            c.transpose + " -f rawvideo -pix_fmt yuv420p '" + theirs + "'"),
                  0);
        // A shell reports the status of the last command in a pipe, so an earlier stage could stop
        // short unnoticed. The size check covers that: three frames of 4608 bytes, the same number
        // for 48x64 as for 64x48.
        EXPECT_EQ(read_file(ours).size(), 3u * 4608);
        EXPECT_TRUE(read_file(ours) == read_file(theirs));
    }
}

// FFmpeg's area scaler (scale=W:H:flags=area) on a 1920x1080 frame of its
// testsrc2: the tool's area resize agrees at 60 dB or more on every plane,
// at odd and tiny sizes too, where each chroma plane has its own exact size
// (an edge column or row copied from its neighbour, or chroma sampled at the
// luma's positions, fall far below that); where FFmpeg's rounding strays from
// the exact mean, the tool keeps to the exact mean (resize_quality.h).
TEST_F(WithFFmpeg, AreaResizeAgreesWithFFmpegsOnEveryPlane) {
    const std::string src = dir / "src.yuv";
    ASSERT_EQ(run_shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 "
                        "-frames:v 1 -pix_fmt yuv420p -f rawvideo '" +
                        src + "'"),
              0);
    const std::string source = read_file(src);
    ASSERT_EQ(source.size(), static_cast<std::size_t>(frame_bytes({1920, 1080})));
    // For 853x480 the chroma planes are 427x240, the width rounded up from 426.5, while 854 halves
    // exactly. A 3x3 frame has 9 luma bytes and two 2x2 chroma planes, 17 bytes in all.
    for (const FrameSize d : {FrameSize{853, 480}, FrameSize{854, 480}, FrameSize{3, 3}}) {
        SCOPED_TRACE(to_string(d));
        const std::string ours = dir / "ours.yuv", theirs = dir / "theirs.yuv";
        const RunResult r = run_vframe({"resize", src, ours, "-s", "1920x1080", "--to",
                                        to_string(d), "--interp", "area", "-q"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(run_shell("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 "
                            "-i '" +
                            src + "' -vf scale=" + std::to_string(d.width) + ":" +
                            std::to_string(d.height) +
                            ":flags=area -f rawvideo -pix_fmt yuv420p '" + theirs + "'"),
                  0);
        const std::string a = read_file(ours), b = read_file(theirs);
        // Both sizes are asserted before the comparison, which gets bare pointers and dimensions
        // and would read past the end of a short file.
        ASSERT_EQ(a.size(), static_cast<std::size_t>(frame_bytes(d)));
        ASSERT_EQ(b.size(), a.size());
        vframe_test::expect_area_like_ffmpeg(
            "vframe resize --interp area", reinterpret_cast<const std::uint8_t*>(source.data()),
            1920, 1080, reinterpret_cast<const std::uint8_t*>(a.data()),
            reinterpret_cast<const std::uint8_t*>(b.data()), d.width, d.height);
    }
}

// "WxH" of a Y4M stream's header line.
std::string y4m_size(const std::string& y4m) {
    // In "YUV4MPEG2 W33 H21 F25:1" the W tag is found at 9 and the next space at 13, so 13 - 9 - 2
    // = 2 characters give "33". If H is the last tag there is no next space, and the oversized
    // length makes substr stop at the end of the line.
    const std::string line = y4m.substr(0, y4m.find('\n'));
    const std::size_t w = line.find(" W"), h = line.find(" H");
    // A line without one of the tags is returned whole, so that a failed comparison shows what was
    // read.
    if (w == std::string::npos || h == std::string::npos) return line;
    return line.substr(w + 2, line.find(' ', w + 2) - w - 2) + "x" +
           line.substr(h + 2, line.find(' ', h + 2) - h - 2);
}

// A -1 or -2 side comes out as FFmpeg's scale=W:H makes it, odd sizes, ties
// and all.
TEST_F(WithFFmpeg, KeepShapeSizesAreThoseOfFFmpegsScale) {
    // The sizes are chosen for their rounding. 4x5 at width 2 has an exact height of 2.5, a tie
    // between 2 and 3. 2x3 with -2 has an exact height of 3, halfway between the even sizes 2 and
    // 4.
    const struct {
        const char* size;
        const char* to;
    } cases[] = {
        {"33x21", "16:-1"},     {"33x21", "16:-2"},       {"4x5", "2:-1"},  {"2x3", "2:-2"},
        {"10x3", "-1:5"},       {"10x3", "-2:5"},         {"10x3", "-2:3"}, {"10x9", "5:-2"},
        {"10x11", "5:-2"},      {"7x5", "5:-2"},          {"14x5", "3:-2"}, {"1001x563", "-1:360"},
        {"1001x563", "640:-2"}, {"1920x1080", "1280:-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " scale=" + c.to);
        const std::string in = dir / "in.y4m", ours = dir / "ours.y4m", theirs = dir / "theirs.y4m";
        // Only the size matters here, so the flip merely serves to turn the built-in test source
        // into a Y4M file that both programs can read.
        ASSERT_EQ(
            run_vframe({"flip", std::string("testsrc:") + c.size + ":1", in, "--vertical", "-q"})
                .status,
            0);
        const RunResult r = run_vframe({"resize", in, ours, "--to", c.to, "-q"});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(run_shell("ffmpeg -nostdin -v error -y -i '" + in + "' -vf scale=" + c.to +
                            " -f yuv4mpegpipe '" + theirs + "'"),
                  0);
        EXPECT_EQ(y4m_size(read_file(ours)), y4m_size(read_file(theirs)));
    }
}

}  // namespace
