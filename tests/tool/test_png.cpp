// PNG pictures: BT.601 limited-range conversion, file name patterns, and files
// that libpng reads back at the right size.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "png_writer.h"
#include "tool_error.h"

using namespace vframe_tool;

namespace {

TEST(PngConversion, Bt601LimitedRangeColours) {
    // Y, U, V and the RGB they stand for (75% bars and the range ends).
    const struct {
        // Limited range maps luma 16 to 0 and 235 to 255, so 126 gives (126 - 16) * 255 / 219,
        // about 128. Luma 0 and 255 lie outside that range and must clamp to black and white, not
        // wrap.
        unsigned char y, u, v;
        int r, g, b;
    } cases[] = {
        {16, 128, 128, 0, 0, 0},   {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128},
        {0, 128, 128, 0, 0, 0},    {255, 128, 128, 255, 255, 255}, {81, 90, 240, 255, 0, 0},
        {145, 54, 34, 0, 255, 0},  {41, 240, 110, 0, 0, 255},      {162, 44, 142, 191, 191, 0},
        {35, 212, 114, 0, 0, 191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "," + std::to_string(c.u) + "," + std::to_string(c.v));
        // A 2x1 frame has a single sample in each chroma plane, shared by both pixels. With equal
        // luma the two RGB triples must therefore match byte for byte.
        Frame f({2, 1});
        f.y()[0] = f.y()[1] = c.y;
        f.u()[0] = c.u;
        f.v()[0] = c.v;
        unsigned char rgb[6];
        yuv_row_to_rgb(f, 0, rgb);
        // The YUV inputs are themselves rounded to whole numbers, so the colours can only be met
        // within a small tolerance.
        EXPECT_NEAR(rgb[0], c.r, 2);
        EXPECT_NEAR(rgb[1], c.g, 2);
        EXPECT_NEAR(rgb[2], c.b, 2);
        EXPECT_EQ(std::memcmp(rgb, rgb + 3, 3), 0);
    }
}

TEST(PngConversion, EachChromaSampleCoversItsTwoByTwoBlock) {
    // An odd width of 3 gives two chroma columns, and the second one covers pixel column 2 alone.
    Frame f({3, 3});
    std::memset(f.y(), 126, f.luma_bytes());
    // Chroma 2x2: left column neutral, right column strongly blue.
    for (int y = 0; y < 2; ++y) {
        f.u()[y * 2 + 0] = 128;
        f.u()[y * 2 + 1] = 240;
        f.v()[y * 2 + 0] = f.v()[y * 2 + 1] = 128;
    }
    for (int row = 0; row < 3; ++row) {
        unsigned char rgb[9];
        yuv_row_to_rgb(f, row, rgb);
        // Bytes 2, 5 and 8 are the blue values of the three pixels, the channel that U moves most.
        EXPECT_EQ(rgb[2], rgb[5]);       // columns 0 and 1 share chroma column 0
        EXPECT_GT(rgb[8], rgb[5] + 50);  // column 2 takes chroma column 1
    }
}

// There are three outcomes: false without a frame number, true with exactly one, and a ToolError
// for any other use of a percent sign. A doubled percent sign is literal text and does not count
// as a number.
TEST(PngPattern, RecognisesOneFrameNumber) {
    EXPECT_FALSE(is_png_pattern("out.png"));
    EXPECT_FALSE(is_png_pattern("100%%.png"));
    EXPECT_TRUE(is_png_pattern("frame%d.png"));
    EXPECT_TRUE(is_png_pattern("out/rotated%03d.png"));
    EXPECT_TRUE(is_png_pattern("a%%b%5d.png"));
    for (const char* bad : {"f%s.png", "f%x.png", "f%d%d.png", "f%.png", "f%012d.png", "f%"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(is_png_pattern(bad), ToolError);
    }
    EXPECT_EQ(expand_png_pattern("out/rotated%03d.png", 7), "out/rotated007.png");
    EXPECT_EQ(expand_png_pattern("f%d.png", 1234), "f1234.png");
    // Without a leading zero the width pads with blanks, so 42 in five places gets three of them.
    // The doubled percent sign shrinks to one.
    EXPECT_EQ(expand_png_pattern("a%%b%5d.png", 42), "a%b   42.png");
}

// Reads a PNG back with libpng: its size and its RGB rows.
bool read_png(std::FILE* file, int& width, int& height, std::vector<unsigned char>& rgb) {
    png_image image;
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&image, file)) return false;
    // Beginning the read fills in the file's own format. Replacing it asks libpng to convert to
    // 8-bit RGB, and this has to precede PNG_IMAGE_SIZE, which computes the buffer size from the
    // format.
    image.format = PNG_FORMAT_RGB;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

TEST(PngFile, DecodesToTheFrameSizeAndPixels) {
    for (FrameSize s : {FrameSize{1, 1}, FrameSize{33, 21}, FrameSize{64, 48}}) {
        SCOPED_TRACE(to_string(s));
        Frame f(s);
        // The ramp runs from 16 to 215, inside the limited range, so neighbouring pixels differ
        // and a shifted row is noticed.
        for (std::size_t i = 0; i < f.luma_bytes(); ++i)
            f.y()[i] = static_cast<unsigned char>(16 + i % 200);
        // One fill covers both chroma planes because V directly follows U.
        std::memset(f.u(), 128, 2 * f.chroma_bytes());
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::string message;
        ASSERT_TRUE(write_png(file, f, message)) << message;
        // A stream open for update must be repositioned between writing and reading, and the
        // reader has to start at the PNG signature.
        std::rewind(file);
        int w = 0, h = 0;
        std::vector<unsigned char> rgb;
        ASSERT_TRUE(read_png(file, w, h, rgb));
        std::fclose(file);
        EXPECT_EQ(w, s.width);
        EXPECT_EQ(h, s.height);
        std::vector<unsigned char> expected(static_cast<std::size_t>(s.width) * 3);
        for (int y = 0; y < s.height; ++y) {
            // The expected rows come from the same converter, so this checks only that the PNG
            // carries them unchanged. The colours themselves are checked by the conversion tests.
            yuv_row_to_rgb(f, y, expected.data());
            ASSERT_EQ(std::memcmp(expected.data(), rgb.data() + y * s.width * 3, expected.size()),
                      0)
                << "row " << y;
        }
    }
}

TEST(PngFile, ReportsAWriteFailure) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // On /dev/full each write fails for lack of space. Without buffering, the error arises at the
    // write itself instead of waiting in the stdio buffer for a later flush. The call must come
    // before any other operation on the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    Frame f({64, 48});
    std::string message;
    EXPECT_FALSE(write_png(full, f, message));
    EXPECT_FALSE(message.empty());
    std::fclose(full);
}

}  // namespace
