// Frame sources and sinks over real files: Y4M and raw reading in both plane
// orders, truncation and length messages, and outputs that appear only whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "tool_error.h"
#include "tool_test_util.h"
#include "frame_sink.h"
#include "frame_source.h"
#include "output_file.h"

using namespace vframe_tool;
using namespace vframe_tool_test;

namespace {

// The length is passed because the frame holds binary data: a zero byte would end a plain C string
// early.
std::string frame_string(const Frame& f) {
    return std::string(reinterpret_cast<const char*>(f.data()), f.bytes());
}

// Reads until the source reports its end and joins the frames, setting count to the number read.
// The one buffer is reused, so each frame is copied out before the next read. Size and layout come
// from the source, since a raw NV12 source fills NV12 frames. A ToolError from read goes on to the
// caller.
std::string read_all(FrameSource& source, int& count) {
    Frame f(source.info().header.size, source.info().layout);
    std::string out;
    count = 0;
    while (source.read(f)) {
        out += frame_string(f);
        ++count;
    }
    return out;
}

// Runs the call and gives back its message, with the exit status in status. A run without an error
// gives status 0 and no text, so callers check both. Exceptions of other types are not caught.
std::string error_of(const std::function<void()>& run, int& status) {
    try {
        run();
    } catch (const ToolError& e) {
        status = e.status();
        return e.what();
    }
    status = 0;
    return "";
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder, and the
// directory listings below see only that test's files.
class VideoIo : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(VideoIo, ReadsY4mFramesWithAndWithoutFrameParameters) {
    const FrameSize s{5, 3};
    const std::string frames = random_i420(s, 3, 1);
    // A 5x3 frame is 27 bytes. The header carries rate, interlacing and aspect in values of its
    // own, so a reader that ignored them would be noticed.
    std::string stream = "YUV4MPEG2 W5 H3 F30000:1001 It A10:11 C420mpeg2 XYSCSS=420MPEG2\n";
    // Only the second FRAME line has parameters, which makes it 5 bytes longer. The data after the
    // header is then 3 * 33 + 5 = 104 bytes, no multiple of the 33 of a plain record.
    for (int i = 0; i < 3; ++i)
        stream += std::string(i == 1 ? "FRAME Ixyz\n" : "FRAME\n") + frames.substr(i * 27, 27);
    write_file(dir / "in.y4m", stream);
    InputOptions request;
    request.name = dir / "in.y4m";
    auto source = open_source(request);
    EXPECT_EQ(source->info().header.size, s);
    EXPECT_EQ(source->info().header.rate, "30000:1001");
    EXPECT_EQ(source->info().header.interlace, 't');
    EXPECT_EQ(source->info().header.aspect, "10:11");
    // The parameters make the length no multiple of plain frames: count unknown.
    EXPECT_EQ(source->info().frame_count, -1);
    // An unknown count must not keep the frames from being read: all three arrive, without the
    // parameter text mixed in.
    int count = 0;
    EXPECT_EQ(read_all(*source, count), frames);
    EXPECT_EQ(count, 3);
}

// Each plain record is the 6 bytes of "FRAME" and its newline plus 4608 bytes of picture. Dividing
// the length after the header by 4614 gives the 4 frames before any of them is read.
TEST_F(VideoIo, CountsPlainY4mFramesFromTheLength) {
    const FrameSize s{64, 48};
    write_file(dir / "in.y4m",
               y4m_stream("YUV4MPEG2 W64 H48 F25:1\n", random_i420(s, 4, 2), frame_bytes(s)));
    InputOptions request;
    request.name = dir / "in.y4m";
    EXPECT_EQ(open_source(request)->info().frame_count, 4);
}

// Both files hold the same pictures, one with its chroma planes swapped. Reading them must give
// the same bytes, so later steps need not know which order the file had.
TEST_F(VideoIo, ReadsRawFramesInEitherPlaneOrder) {
    const FrameSize s{7, 5};
    const std::string i420 = random_i420(s, 2, 3);
    write_file(dir / "a.yuv", i420);
    write_file(dir / "b.yuv", swap_chroma_planes(i420, s));
    // The first entry spells out the pair type, and the second takes it from there.
    for (const auto& [name, order] :
         {std::pair<std::string, PlaneOrder>{"a.yuv", PlaneOrder::kI420},
          {"b.yuv", PlaneOrder::kYV12}}) {
        SCOPED_TRACE(name);
        InputOptions request;
        request.name = dir / name;
        request.size = s;
        request.order = order;
        auto source = open_source(request);
        // A 7x5 frame is 35 + 2 * 12 = 59 bytes, so the 118 bytes of the file make 2 frames.
        EXPECT_EQ(source->info().frame_count, 2);
        int count = 0;
        EXPECT_EQ(read_all(*source, count), i420);  // always held as I420
        EXPECT_EQ(count, 2);
    }
}

// NV12 and NV21 files are held in their own layout, Y and the pairs as they
// lie in the file.
TEST_F(VideoIo, ReadsInterleavedRawFramesInTheirOwnLayout) {
    const FrameSize s{7, 5};
    const std::string i420 = random_i420(s, 2, 5);
    for (PlaneOrder order : {PlaneOrder::kNV12, PlaneOrder::kNV21}) {
        SCOPED_TRACE(pix_fmt_label(order));
        // The last argument puts V before U in each pair, which is what sets NV21 apart from NV12.
        const std::string file = interleave_chroma(i420, s, order == PlaneOrder::kNV21);
        write_file(dir / "n.yuv", file);
        InputOptions request;
        request.name = dir / "n.yuv";
        request.size = s;
        request.order = order;
        auto source = open_source(request);
        // The layout tells callers which kind of Frame to pass to read; read_all builds its buffer
        // from it.
        EXPECT_EQ(source->info().layout, order);
        EXPECT_EQ(source->info().kind, std::string("raw ") + pix_fmt_label(order));
        int count = 0;
        EXPECT_EQ(read_all(*source, count), file);
        EXPECT_EQ(count, 2);
    }
}

// A stream cut inside a frame gives the whole frames before it, then ends
// naming the cut; a damaged FRAME header is still an error.
TEST_F(VideoIo, ReadsTheWholeFramesBeforeACutAndNamesIt) {
    const FrameSize s{64, 48};  // 4608 bytes a frame
    const std::string frames = random_i420(s, 3, 4);
    // The stream header is 18 bytes and each record 6 + 4608 = 4614, which the cuts below count
    // from. Taking 4611 off the end leaves 3 bytes of the third FRAME line, 4608 leaves the line
    // and no picture, and 4614 ends cleanly after frame 2. The first 30 bytes hold both headers
    // and 6 bytes of picture, so 4602 are missing.
    const std::string y4m = y4m_stream("YUV4MPEG2 W64 H48\n", frames, 4608);
    const struct {
        std::string data;
        bool raw;
        int whole;
        const char* missing;
    } cases[] = {
        {y4m.substr(0, y4m.size() - 100), false, 2, "100 of 4608 bytes missing"},
        {y4m.substr(0, y4m.size() - 4608), false, 2, "4608 of 4608 bytes missing"},
        {y4m.substr(0, y4m.size() - 4611), false, 2,
         "the end of its FRAME header and all 4608 bytes missing"},
        {y4m.substr(0, y4m.size() - 4609), false, 2,
         "the end of its FRAME header and all 4608 bytes missing"},
        {y4m.substr(0, y4m.size() - 4614), false, 2, ""},  // ends after frame 2
        {y4m.substr(0, y4m.size() - 4615), false, 1, "1 of 4608 bytes missing"},
        {y4m.substr(0, 30), false, 0, "4602 of 4608 bytes missing"},
        {frames.substr(0, 4608 * 2 + 8), true, 2, "4600 of 4608 bytes missing"},
        {frames.substr(0, 10), true, 0, "4598 of 4608 bytes missing"},
        {frames, true, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.data.size()) + " bytes");
        const std::string path = dir / (c.raw ? "t.yuv" : "t.y4m");
        write_file(path, c.data);
        InputOptions request;
        request.name = path;
        // Raw data carries no header, so its size has to be given; the Y4M files bring their own.
        if (c.raw) request.size = s;
        auto source = open_source(request);
        int count = 0;
        EXPECT_EQ(read_all(*source, count), frames.substr(0, 4608 * c.whole));
        EXPECT_EQ(count, c.whole);
        // Frames count from 1: after 2 whole frames the cut one is number 3. Zero means that the
        // stream ended between frames. This is read after read_all, because the cut is met only
        // while reading.
        EXPECT_EQ(source->truncation().frame, *c.missing ? c.whole + 1 : 0);
        EXPECT_EQ(source->truncation().missing, c.missing);
        if (c.raw) {
            // The count from a raw file's length leaves out the part frame: 9224 bytes at 4608
            // each are 2 frames.
            EXPECT_EQ(source->info().frame_count, c.whole);
        }
    }
    // Takes off the third record and puts back one of the same length with a wrong first line, so
    // nothing is missing and only the header can be at fault.
    write_file(dir / "bad.y4m",
               y4m.substr(0, y4m.size() - 4608 - 6) + "FRAMX\n" + frames.substr(0, 4608));
    InputOptions request;
    request.name = dir / "bad.y4m";
    int status = 0;
    // Opening and reading are both inside the call. The file opens well, and the error comes when
    // the reader gets to the third frame.
    const std::string message = error_of(
        [&] {
            auto source = open_source(request);
            int count = 0;
            read_all(*source, count);
        },
        status);
    EXPECT_EQ(status, kExitData);
    EXPECT_EQ(message, dir / "bad.y4m" + ": frame 3: expected a FRAME header, found 'FRAMX'");
}

// Usage status is for requests that could not work as given, data status for files that are
// missing or malformed. x.yuv and p.png are never created, yet they get their own messages: those
// refusals come from the name, before the file is looked for.
TEST_F(VideoIo, RefusesInputsItCannotRead) {
    write_file(dir / "x.avi", "data");
    // 5000 letters take the header line past the 4096 bytes that a reader will search for a
    // newline.
    write_file(dir / "long.y4m", "YUV4MPEG2 W2 H2 X" + std::string(5000, 'a') + "\n");
    write_file(dir / "nonl.y4m", "YUV4MPEG2 W2 H2");
    write_file(dir / "empty.y4m", "");
    const struct {
        std::string name;
        bool with_size;
        int status;
        std::string message;
    } cases[] = {
        {dir / "missing.y4m", false, kExitData,
         "cannot open " + (dir / "missing.y4m") + ": No such file or directory"},
        {dir / "x.avi", false, kExitUsage, "cannot tell the format of " + (dir / "x.avi")},
        {dir / "x.yuv", false, kExitUsage, "raw video needs its frame size, e.g. -s 1920x1080"},
        {dir / "p.png", false, kExitUsage, "PNG pictures are not read"},
        {dir / "long.y4m", false, kExitData, "malformed Y4M header: longer than 4096 bytes"},
        {dir / "nonl.y4m", false, kExitData, "malformed Y4M header: no newline"},
        {dir / "empty.y4m", false, kExitData, "empty input, no Y4M header"},
        {"testsrc:0x1", false, kExitUsage, "frame size 0x1 is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputOptions request;
        request.name = c.name;
        int status = 0;
        const std::string message = error_of([&] { open_source(request); }, status);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// The blocks matter: leaving one destroys the OutputFile, and the checks after it see what the
// destructor left behind.
TEST_F(VideoIo, OutputAppearsOnlyWhenCommitted) {
    {
        OutputFile out(dir / "a.y4m");
        out.write("abc", 3);
        // Only the hidden temporary file exists while writing.
        const auto names = dir.list();
        ASSERT_EQ(names.size(), 1u);
        // rfind with position 0 looks only at the start, so this checks the prefix of the name.
        EXPECT_EQ(names[0].rfind(".vframe-", 0), 0u) << names[0];
        // The finished file gets its real name here. Without this call the destructor discards
        // what was written.
        out.commit();
    }
    EXPECT_EQ(read_file(dir / "a.y4m"), "abc");
    {
        OutputFile out(dir / "b.y4m");
        out.write("partial", 7);
    }  // abandoned: nothing may be left behind
    // Neither b.y4m nor its hidden temporary file may be there.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"a.y4m"});
    {
        OutputFile out(dir / "a.y4m");
        out.write("new", 3);
    }  // an abandoned rewrite keeps the old file whole
    EXPECT_EQ(read_file(dir / "a.y4m"), "abc");
}

TEST_F(VideoIo, ReportsMissingFoldersAndUnwritablePlaces) {
    // A plain file, not a folder, so that a path going through it cannot be opened.
    write_file(dir / "plain", "");
    for (const std::string& bad :
         {dir / "deep/er/x.yuv", dir / "plain/x.y4m", std::string("/proc/vframe/x.y4m")}) {
        SCOPED_TRACE(bad);
        int status = 0;
        // Constructing the object is enough to fail, so a bad destination is reported before any
        // frame is written.
        const std::string message = error_of([&] { OutputFile out(bad); }, status);
        EXPECT_EQ(status, kExitData);
        EXPECT_EQ(message.rfind("cannot write " + bad + ": ", 0), 0u) << message;
    }
    // The missing folders deep/er must not have been created on the way, nor a temporary file
    // left.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"plain"});
}

// Writes pictures through a numbered pattern twice, once without finish and once with it. Only
// finish makes them appear under their own names.
TEST_F(VideoIo, PngPatternSinkRemovesItsPicturesWhenTheRunFails) {
    Y4mHeader header;
    header.size = {8, 6};
    Frame f(header.size);
    // The sink gets a folder that exists; ASSERT stops the test if it could not be made.
    ASSERT_EQ(mkdir((dir / "p").c_str(), 0777), 0);
    {
        auto sink = open_sink({dir / "p/f%02d.png", std::nullopt, PlaneOrder::kI420}, header);
        sink->write(f);
        sink->write(f);
        // The pictures wait in one hidden folder until the run is done.
        const auto names = dir.list("p");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind(".vframe-", 0), 0u) << names[0];
    }  // not finished
    // The sink was destroyed without finish, so the hidden folder and both pictures in it are
    // gone.
    EXPECT_TRUE(dir.list("p").empty());
    {
        auto sink = open_sink({dir / "p/f%02d.png", std::nullopt, PlaneOrder::kI420}, header);
        sink->write(f);
        sink->finish();
        EXPECT_NE(sink->summary().find("f01.png"), std::string::npos);
    }
    // Numbering starts at 1, %02d pads it to 01, and the hidden folder is gone after finish as
    // well.
    EXPECT_EQ(dir.list("p"), std::vector<std::string>{"f01.png"});
}

// A raw NV12 or NV21 sink takes frames of its own layout and writes them as
// they lie; every other sink takes I420 frames.
TEST_F(VideoIo, InterleavedRawSinksTakeFramesOfTheirLayout) {
    const FrameSize s{5, 3};
    const std::string data = random_i420(s, 1, 10);
    Y4mHeader header;
    header.size = s;
    for (PlaneOrder order : {PlaneOrder::kNV12, PlaneOrder::kNV21}) {
        SCOPED_TRACE(pix_fmt_label(order));
        Frame f(s, order);
        // The bytes were made as I420, but the size is the same 27 in each layout, and the test
        // asks only that they reach the file unchanged.
        std::memcpy(f.data(), data.data(), data.size());
        auto sink = open_sink({dir / "n.yuv", std::nullopt, order}, header);
        // Callers ask the sink which layout it takes and must pass write a frame of that kind.
        EXPECT_EQ(sink->layout(), order);
        sink->write(f);
        sink->finish();
        EXPECT_EQ(read_file(dir / "n.yuv"), data);
        // Y4M is planar whatever the raw layout asked for.
        EXPECT_EQ(open_sink({dir / "o.y4m", std::nullopt, order}, header)->layout(),
                  PlaneOrder::kI420);
    }
}

TEST_F(VideoIo, WritesY4mAndRawInTheRequestedOrder) {
    const FrameSize s{5, 3};
    const std::string data = random_i420(s, 1, 9);
    Frame f(s);
    std::memcpy(f.data(), data.data(), data.size());
    Y4mHeader header;
    header.size = s;
    header.rate = "24:1";
    // The Y4M row asks for YV12 and still expects the planes in I420 order, as its header names no
    // other. Only the raw file p.yuv has U and V swapped. The header also shows what is written
    // for interlacing and aspect when they were not set: Ip and A0:0.
    for (const auto& [name, order, expected] :
         {std::tuple<std::string, PlaneOrder, std::string>{
              "o.y4m", PlaneOrder::kYV12, "YUV4MPEG2 W5 H3 F24:1 Ip A0:0 C420jpeg\nFRAME\n" + data},
          {"o.yuv", PlaneOrder::kI420, data},
          {"p.yuv", PlaneOrder::kYV12, swap_chroma_planes(data, s)}}) {
        SCOPED_TRACE(name);
        auto sink = open_sink({dir / name, std::nullopt, order}, header);
        sink->write(f);
        // The file takes its name only at finish, so it has to come before the file is read back.
        sink->finish();
        EXPECT_EQ(read_file(dir / name), expected);
    }
}

}  // namespace
