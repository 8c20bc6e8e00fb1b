// Frame layout, sizes and the test picture.
#include <gtest/gtest.h>

#include <cstring>

#include "frame.h"
#include "testsrc.h"
#include "tool_error.h"

using namespace vframe_tool;

namespace {

// Each chroma side is half the luma side, rounded up. For 5x3 that is 3x2, so a frame takes 15 + 2
// * 6 = 27 bytes. Rounding down would lose the chroma of the last odd column and row.
TEST(Frame, PackedLayoutRoundsChromaUp) {
    const struct {
        FrameSize size;
        std::int64_t bytes;
        int cw, ch;
    } cases[] = {
        {{1, 1}, 3, 1, 1},
        {{5, 3}, 27, 3, 2},
        {{64, 48}, 4608, 32, 24},
        {{33, 21}, 33 * 21 + 2 * 17 * 11, 17, 11},
        {{1920, 1080}, 3110400, 960, 540},
        // Beyond 2^31 bytes once several frames are counted; one frame stays exact.
        {{16384, 16384}, 402653184, 8192, 8192},
        {{16383, 16383}, 16383LL * 16383 + 2LL * 8192 * 8192, 8192, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_string(c.size));
        EXPECT_EQ(frame_bytes(c.size), c.bytes);
        // The largest sizes check the arithmetic only; building a Frame of 16384x16384 would take
        // about 400 MB.
        if (c.size.width > 2000) continue;
        Frame f(c.size);
        EXPECT_EQ(static_cast<std::int64_t>(f.bytes()), c.bytes);
        EXPECT_EQ(f.chroma_width(), c.cw);
        EXPECT_EQ(f.chroma_height(), c.ch);
        // The planes follow each other without padding: in a 5x3 frame U starts 15 bytes after Y,
        // and V 6 bytes after U.
        EXPECT_EQ(f.u() - f.y(), static_cast<std::ptrdiff_t>(c.size.width) * c.size.height);
        EXPECT_EQ(f.v() - f.u(), static_cast<std::ptrdiff_t>(c.cw) * c.ch);
    }
}

// The second argument is the option's name, which the message puts in front. A capital X is
// accepted, and 16384 itself is within the limit.
TEST(Frame, ParsesSizesAndRefusesBadOnes) {
    EXPECT_EQ(parse_size("1920x1080", "-s"), (FrameSize{1920, 1080}));
    EXPECT_EQ(parse_size("33X21", "-s"), (FrameSize{33, 21}));
    EXPECT_EQ(parse_size("16384x1", "-s"), (FrameSize{16384, 1}));
    // 4294967300 is 2^32 + 4 and would become a valid 4 if cut to 32 bits. The count of twenty
    // nines does not fit in 64 bits either, and both must be reported as too large.
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"", "-s: expected WIDTHxHEIGHT, got ''"},
        {"1920", "expected WIDTHxHEIGHT"},
        {"x1080", "expected WIDTHxHEIGHT"},
        {"1920x", "expected WIDTHxHEIGHT"},
        {"19a0x1080", "expected WIDTHxHEIGHT"},
        {"-2x4", "expected WIDTHxHEIGHT"},
        {"0x4", "frame size 0x4 is empty"},
        {"16385x4", "frame size 16385x4 exceeds the limit of 16384"},
        {"4x4294967300", "exceeds the limit of 16384"},
        {"99999999999999999999x4", "exceeds the limit of 16384"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text);
        try {
            parse_size(c.text, "-s");
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Only the bare word, or the word followed by a colon, is the test picture, so a file called
// testsrc.y4m stays a file. Size and frame count are optional in that order: without them they are
// 640x480 and 50.
TEST(Testsrc, ParsesItsName) {
    EXPECT_TRUE(is_testsrc_name("testsrc"));
    EXPECT_TRUE(is_testsrc_name("testsrc:64x48"));
    EXPECT_FALSE(is_testsrc_name("testsrc.y4m"));
    EXPECT_FALSE(is_testsrc_name("mytestsrc"));
    TestsrcParams s = parse_testsrc("testsrc");
    EXPECT_EQ(s.size, (FrameSize{640, 480}));
    EXPECT_EQ(s.frames, 50);
    s = parse_testsrc("testsrc:33x21");
    EXPECT_EQ(s.size, (FrameSize{33, 21}));
    EXPECT_EQ(s.frames, 50);
    s = parse_testsrc("testsrc:1920x1080:300");
    EXPECT_EQ(s.size, (FrameSize{1920, 1080}));
    EXPECT_EQ(s.frames, 300);
    // A colon promises a value, so nothing after it is a mistake. A frame count has to be at least
    // 1.
    for (const char* bad : {"testsrc:", "testsrc:64", "testsrc:64x48:", "testsrc:64x48:0",
                            "testsrc:64x48:x", "testsrc:64x48:-1", "testsrc:20000x2"}) {
        SCOPED_TRACE(bad);
        try {
            parse_testsrc(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.status(), kExitUsage);
        }
    }
}

// 0xEE is no value the picture uses, so any byte left at it was not drawn.
TEST(Testsrc, DrawsEveryByteAtEverySize) {
    // Single rows and columns and odd sides are where rounded-up chroma planes or the picture's
    // edges are easiest to miss.
    for (FrameSize s : {FrameSize{1, 1}, FrameSize{2, 1}, FrameSize{1, 7}, FrameSize{5, 3},
                        FrameSize{33, 21}, FrameSize{64, 48}, FrameSize{641, 479}}) {
        SCOPED_TRACE(to_string(s));
        Frame f(s);
        std::memset(f.data(), 0xEE, f.bytes());
        draw_testsrc(f, 7);
        // Runs over the whole buffer, chroma included. ASSERT stops at the first byte missed,
        // which avoids one failure for each byte after it.
        for (std::size_t i = 0; i < f.bytes(); ++i) ASSERT_NE(f.data()[i], 0xEE) << "byte " << i;
    }
}

// Frames 0 and 1 must differ, and drawing frame 1 twice must give the same bytes: the picture
// depends on the size and the frame number alone.
TEST(Testsrc, MovesFromFrameToFrameAndHasNoSymmetry) {
    Frame a({64, 48}), b({64, 48});
    draw_testsrc(a, 0);
    draw_testsrc(b, 1);
    EXPECT_NE(std::memcmp(a.data(), b.data(), a.bytes()), 0);
    Frame again({64, 48});
    draw_testsrc(again, 1);
    EXPECT_EQ(std::memcmp(b.data(), again.data(), b.bytes()), 0);
    // Neither mirror nor the half turn leaves the luma plane as it was.
    const int w = 64, h = 48;
    // Each flag turns true at the first pixel that differs from its partner and stays so. If the
    // picture equalled its mirror image, a flip that did nothing would look right.
    bool differs_h = false, differs_v = false, differs_180 = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char p = a.y()[y * w + x];
            // Column x is paired with w - 1 - x, so 0 meets 63. The next two lines do the same for
            // rows, and for both at once.
            differs_h |= p != a.y()[y * w + (w - 1 - x)];
            differs_v |= p != a.y()[(h - 1 - y) * w + x];
            differs_180 |= p != a.y()[(h - 1 - y) * w + (w - 1 - x)];
        }
    EXPECT_TRUE(differs_h);
    EXPECT_TRUE(differs_v);
    EXPECT_TRUE(differs_180);
}

}  // namespace
