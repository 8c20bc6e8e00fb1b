// YUV4MPEG2 header parsing and writing.
#include <gtest/gtest.h>

#include "tool_error.h"
#include "y4m.h"

using namespace vframe_tool;

namespace {

// Checks how a Y4M header line becomes a Y4mHeader and back, and how rate and aspect strings are
// converted. The parsing tests walk tables whose rows pair a header line with the fields it must
// give, or with a piece of the error it must raise. The writing test passes the output of
// format_y4m_header to parse_y4m_header again. Scaled aspects are compared as text where a short
// exact ratio exists, and by value otherwise.
struct GoodHeader {
    const char* line;
    int width, height;
    const char* rate;
    char interlace;
    const char* aspect;
    const char* chroma;
    // Tells a written C tag from a derived layout: C420jpeg and a bare W2 H2 both give 420jpeg,
    // but only the first sets this.
    bool has_chroma_tag;
    // Text of the X tags without the X, in line order: XA XB=2 gives A and B=2. An XYSCSS tag
    // stays here even when it has also named the chroma layout.
    std::vector<std::string> extras;
};

TEST(Y4mHeader, ParsesHeadersAsFFmpegAndX264WriteThem) {
    const GoodHeader cases[] = {
        {"YUV4MPEG2 W64 H48 F25:1 Ip A1:1 C420jpeg XYSCSS=420JPEG",
         64,
         48,
         "25:1",
         'p',
         "1:1",
         "420jpeg",
         true,
         {"YSCSS=420JPEG"}},
        {"YUV4MPEG2 W1920 H1080 F30000:1001 It A0:0 C420mpeg2 XYSCSS=420MPEG2",
         1920,
         1080,
         "30000:1001",
         't',
         "0:0",
         "420mpeg2",
         true,
         {"YSCSS=420MPEG2"}},
        {"YUV4MPEG2 W720 H576 F25:1 Ib A16:15 C420paldv",
         720,
         576,
         "25:1",
         'b',
         "16:15",
         "420paldv",
         true,
         {}},
        {"YUV4MPEG2 W33 H21 F24:1 Im A1:1 C420", 33, 21, "24:1", 'm', "1:1", "420", true, {}},
        // No C tag means 4:2:0 with JPEG siting; a missing F stays unknown,
        // missing I/A take defaults.
        {"YUV4MPEG2 W2 H2", 2, 2, "", 'p', "0:0", "420jpeg", false, {}},
        {"YUV4MPEG2 H3 W5 XA XB=2", 5, 3, "", 'p', "0:0", "420jpeg", false, {"A", "B=2"}},
        {"YUV4MPEG2  W16384  H1 ", 16384, 1, "", 'p', "0:0", "420jpeg", false, {}},
        // Leading zeros are digits: the limit is on the value.
        {"YUV4MPEG2 W0000000008 H00000000000000000000006",
         8,
         6,
         "",
         'p',
         "0:0",
         "420jpeg",
         false,
         {}},
        // XYSCSS names the layout when no C tag does; C wins beside it.
        {"YUV4MPEG2 W8 H6 XYSCSS=420MPEG2",
         8,
         6,
         "",
         'p',
         "0:0",
         "420mpeg2",
         false,
         {"YSCSS=420MPEG2"}},
        {"YUV4MPEG2 W8 H6 C420jpeg XYSCSS=420PALDV",
         8,
         6,
         "",
         'p',
         "0:0",
         "420jpeg",
         true,
         {"YSCSS=420PALDV"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Y4mHeader h = parse_y4m_header(c.line, "in.y4m");
        EXPECT_EQ(h.size.width, c.width);
        EXPECT_EQ(h.size.height, c.height);
        EXPECT_EQ(h.rate, c.rate);
        EXPECT_EQ(h.interlace, c.interlace);
        EXPECT_EQ(h.aspect, c.aspect);
        EXPECT_EQ(h.chroma, c.chroma);
        EXPECT_EQ(h.has_chroma_tag, c.has_chroma_tag);
        EXPECT_EQ(h.extras, c.extras);
    }
}

// The size rows probe number parsing as well as the limit: 4294967344 is 2^32 + 48, so a value cut
// to 32 bits would pass as a height of 48, and W00000000016385 must be judged as 16385 despite its
// leading zeros.
TEST(Y4mHeader, RefusesMalformedHeadersWithOneNamedProblem) {
    const struct {
        const char* line;
        // A fragment the error text must contain, not the whole text, so a row can leave out a
        // prefix or an ending.
        const char* message;
    } cases[] = {
        {"", "in.y4m: not a YUV4MPEG2 stream"},
        {"YUV4MPEG W64 H48", "in.y4m: not a YUV4MPEG2 stream"},
        {"YUV4MPEG2W64 H48", "in.y4m: not a YUV4MPEG2 stream"},
        {"YUV4MPEG2 H48", "malformed Y4M header: no W tag"},
        {"YUV4MPEG2 W64", "malformed Y4M header: no H tag"},
        {"YUV4MPEG2 W H48", "bad W tag 'W'"},
        {"YUV4MPEG2 W64 H4x8", "bad H tag 'H4x8'"},
        {"YUV4MPEG2 W-64 H48", "bad W tag 'W-64'"},
        {"YUV4MPEG2 W64 H48 F25", "bad frame rate 'F25'"},
        {"YUV4MPEG2 W64 H48 A1", "bad aspect 'A1'"},
        {"YUV4MPEG2 W64 H48 Ix", "bad interlacing 'Ix'"},
        {"YUV4MPEG2 W64 H48 Q1", "unknown tag 'Q1'"},
        {"YUV4MPEG2 W64 H48 C444", "unsupported chroma layout 'C444': only 4:2:0"},
        {"YUV4MPEG2 W64 H48 C422", "unsupported chroma layout 'C422'"},
        {"YUV4MPEG2 W64 H48 Cmono", "unsupported chroma layout 'Cmono'"},
        {"YUV4MPEG2 W64 H48 C420p10", "unsupported chroma layout 'C420p10'"},
        {"YUV4MPEG2 W0 H48", "frame size 0x48 is empty"},
        {"YUV4MPEG2 W16385 H48", "frame size 16385x48 exceeds the limit of 16384"},
        {"YUV4MPEG2 W64 H99999", "frame size 64x99999 exceeds the limit of 16384"},
        {"YUV4MPEG2 W64 H4294967344", "frame height 4294967344 exceeds the limit of 16384"},
        {"YUV4MPEG2 W00000000016385 H48", "frame size 16385x48 exceeds the limit of 16384"},
        // Any subsampling but 4:2:0 is refused here, whichever tag names it.
        {"YUV4MPEG2 W64 H48 XYSCSS=422", "unsupported chroma layout 'XYSCSS=422': only 4:2:0"},
        {"YUV4MPEG2 W64 H48 C420jpeg XYSCSS=444", "unsupported chroma layout 'XYSCSS=444'"},
        {"YUV4MPEG2 W64 H48 XYSCSS=420P10", "unsupported chroma layout 'XYSCSS=420P10'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            parse_y4m_header(c.line, "in.y4m");
            // Reached only when parsing returns normally. The failure is recorded without leaving
            // the loop, so the remaining rows still run; an exception of another type is not
            // caught here and ends the test.
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status(), kExitData);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(Y4mHeader, WritesTagsInOrderAndReadsThemBack) {
    Y4mHeader h;
    h.size = {33, 21};
    h.rate = "30000:1001";
    h.interlace = 't';
    h.aspect = "4:3";
    h.chroma = "420mpeg2";
    h.has_chroma_tag = true;
    // Extras are held without their X; the writer puts it back, so YSCSS=420MPEG2 is written as
    // XYSCSS=420MPEG2.
    h.extras = {"YSCSS=420MPEG2", "COLORRANGE=LIMITED"};
    const std::string line = format_y4m_header(h);
    EXPECT_EQ(line,
              "YUV4MPEG2 W33 H21 F30000:1001 It A4:3 C420mpeg2 XYSCSS=420MPEG2 "
              "XCOLORRANGE=LIMITED\n");
    // The writer ends the line with a newline, while the parser is given lines without one, as in
    // the tables above, so the last character is dropped first.
    const Y4mHeader back = parse_y4m_header(line.substr(0, line.size() - 1), "x");
    EXPECT_EQ(back.size, h.size);
    EXPECT_EQ(back.rate, h.rate);
    EXPECT_EQ(back.interlace, h.interlace);
    EXPECT_EQ(back.aspect, h.aspect);
    EXPECT_EQ(back.chroma, h.chroma);
    EXPECT_EQ(back.extras, h.extras);
}

TEST(Y4mHeader, RateAsFramesPerSecond) {
    EXPECT_DOUBLE_EQ(rate_to_fps("25:1"), 25.0);
    EXPECT_NEAR(rate_to_fps("30000:1001"), 29.97, 0.01);
    // The rate 0:0 must come out as 0, where a plain floating-point 0 / 0 would give NaN.
    EXPECT_DOUBLE_EQ(rate_to_fps("0:0"), 0.0);
}

// The sample aspect that keeps the picture's shape: reduced, unknown kept,
// and where the reduced ratio needs more than 9 digits a part, a tag that
// does not, within a millionth of it.
TEST(Y4mAspect, KeepsThePicturesShapeWithinWhatATagHolds) {
    const struct {
        const char* ratio;
        // The ratio is multiplied by from.width * to.height and divided by from.height * to.width.
        // For 10:11 from 6x4 to 12x2 that is 10 * 6 * 2 over 11 * 4 * 12, or 120:528, which
        // reduces to 5:22.
        FrameSize from, to;
        const char* exact;  // nullptr: too long for a tag, checked by its value
    } cases[] = {
        {"1:1", {1920, 1080}, {1280, 1080}, "3:2"},
        {"64:45", {720, 576}, {720, 576}, "64:45"},
        {"10:11", {6, 4}, {12, 2}, "5:22"},
        {"0:0", {64, 48}, {8, 8}, "0:0"},
        {"999999999:999999998", {16383, 16381}, {16381, 16383}, nullptr},
        {"123456789:987654321", {1920, 1080}, {1280, 720}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const std::string got = scaled_aspect(c.ratio, c.from, c.to);
        if (c.exact) {
            EXPECT_EQ(got, c.exact);
            continue;
        }
        const auto colon = got.find(':');
        ASSERT_NE(colon, std::string::npos) << got;
        const std::string num = got.substr(0, colon), den = got.substr(colon + 1);
        EXPECT_LE(num.size(), 9u) << got;
        EXPECT_LE(den.size(), 9u) << got;
        const std::string ratio = c.ratio;
        const double n = std::stod(ratio.substr(0, ratio.find(':')));
        const double d = std::stod(ratio.substr(ratio.find(':') + 1));
        // Both products start from a double, so they are worked out in floating point; 999999999 *
        // 16383 * 16383 is about 2.7e17, far beyond a 32-bit int.
        const double want = n * c.from.width * c.to.height / (d * c.from.height * c.to.width);
        // Dividing by want makes the tolerance relative. For 123456789:987654321 want is about
        // 0.125, since 1920x1080 and 1280x720 have the same shape, and an absolute 1e-6 would be
        // eight times looser there.
        EXPECT_NEAR(std::stod(num) / std::stod(den) / want, 1.0, 1e-6) << got;
    }
    EXPECT_EQ(swap_ratio("10:11"), "11:10");
}

}  // namespace
