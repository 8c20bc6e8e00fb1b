// Exact tables of small resizes, composites and mask stretches, and the rules
// for alpha at the edges, wide mask samples and the cubic resize of pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageResize/ImageResize.h"
#include "bitmap_test_util.h"

using namespace bitmap_test;

namespace {

using Rows = std::vector<std::vector<int>>;

// The 3 x 2 source of the small examples: colour byte 0 (bytes 1 and 2 get
// byte 0 + 1 and byte 0 + 2) and alpha, region rows top to bottom.
Image small_source() {
    const int colour[2][3] = {{10, 20, 40}, {50, 60, 80}};
    const int alpha[2][3] = {{255, 128, 0}, {64, 32, 16}};
    Image src = make_image(3, 2, 4, 1, 1, 1, 1, 2, 9);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            for (int k = 0; k < 3; ++k)
                src.at(x, y, k) = static_cast<unsigned char>(colour[y][x] + k);
            src.at(x, y, 3) = static_cast<unsigned char>(alpha[y][x]);
        }
    return src;
}

Image filled_destination(int w, int h, const unsigned char px[4]) {
    Image dst = make_image(w, h, 4, 2, 1, 1, 2, 3, 10);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) dst.at(x, y, k) = px[k];
    return dst;
}

Rows plane_of(Image& im, int k) {
    Rows rows(im.rh, std::vector<int>(im.rw));
    for (int y = 0; y < im.rh; ++y)
        for (int x = 0; x < im.rw; ++x) rows[y][x] = im.at(x, y, k);
    return rows;
}

TEST(BitmapExamples, BilinearAndNearestThreeByTwoToFiveByThree) {
    struct Case {
        IMAGE_INTERPOLATION interp;
        Rows colour, alpha;
    };
    const Case cases[] = {
        {INTERPOLATION_BILINEAR,
         {{10, 15, 20, 30, 40}, {30, 35, 40, 50, 40}, {50, 50, 60, 60, 80}},
         {{255, 255, 128, 128, 0}, {255, 255, 128, 128, 0}, {64, 64, 32, 32, 16}}},
        {INTERPOLATION_DEFAULT,
         {{10, 15, 20, 30, 40}, {30, 35, 40, 50, 40}, {50, 50, 60, 60, 80}},
         {{255, 255, 128, 128, 0}, {255, 255, 128, 128, 0}, {64, 64, 32, 32, 16}}},
        {INTERPOLATION_NEAREST,
         {{10, 10, 20, 20, 40}, {10, 10, 20, 20, 40}, {50, 50, 60, 60, 80}},
         {{255, 255, 128, 128, 0}, {255, 255, 128, 128, 0}, {64, 64, 32, 32, 16}}},
    };
    const unsigned char grey[4] = {7, 7, 7, 7};
    for_each_path([&](CpuPath) {
        for (const Case& c : cases) {
            Image src = small_source();
            Image dst = filled_destination(5, 3, grey);
            const std::vector<unsigned char> before = dst.bytes;
            IMG_PARAM s = src.param(), d = dst.param();
            ASSERT_EQ(1, ImageResize(s, d, c.interp));
            EXPECT_EQ(c.colour, plane_of(dst, 0)) << c.interp;
            Rows plus1 = c.colour, plus2 = c.colour;
            for (auto& r : plus1)
                for (int& v : r) v += 1;
            for (auto& r : plus2)
                for (int& v : r) v += 2;
            EXPECT_EQ(plus1, plane_of(dst, 1));
            EXPECT_EQ(plus2, plane_of(dst, 2));
            EXPECT_EQ(c.alpha, plane_of(dst, 3));
            EXPECT_TRUE(outside_untouched(dst, before));
        }
    });
}

TEST(BitmapExamples, DownscaleFiveToThreeColumns) {
    for_each_path([&](CpuPath) {
        for (auto kernel : {DIB_ResizeNear, DIB_ResizeBiLiner}) {
            Image src = make_image(5, 2, 4, 0, 0, 0, 0, 0, 1);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 5; ++x)
                    for (int k = 0; k < 4; ++k)
                        src.at(x, y, k) = static_cast<unsigned char>(100 * y + 10 * x + k);
            Image dst = make_image(3, 2, 4, 0, 0, 0, 0, 0, 2);
            IMG_PARAM s = src.param(), d = dst.param();
            ASSERT_EQ(1, kernel(s, d));
            EXPECT_EQ((Rows{{0, 20, 40}, {100, 120, 140}}), plane_of(dst, 0));
            EXPECT_EQ((Rows{{3, 23, 43}, {103, 123, 143}}), plane_of(dst, 3));
        }
    });
}

// Composite over (200, 200, 200, 100). The last column and the last row get the
// same alpha rule as the interior, with the alpha of their own source pixel.
TEST(BitmapExamples, AlphaCompositeThreeByTwoToFiveByThree) {
    const Rows colour = {
        {10, 15, 109, 114, 200}, {30, 35, 119, 124, 200}, {162, 162, 182, 182, 192}};
    const Rows alpha = {
        {255, 255, 177, 177, 100}, {255, 255, 177, 177, 100}, {138, 138, 119, 119, 109}};
    const unsigned char bg[4] = {200, 200, 200, 100};
    for_each_path([&](CpuPath) {
        for (int interp : {0, 1, 2, 3, 7, -1}) {
            Image src = small_source();
            Image dst = filled_destination(5, 3, bg);
            const std::vector<unsigned char> before = dst.bytes;
            IMG_PARAM s = src.param(), d = dst.param();
            ASSERT_EQ(1, ImageAlphaResize(s, d, static_cast<IMAGE_INTERPOLATION>(interp)));
            EXPECT_EQ(colour, plane_of(dst, 0)) << interp;
            EXPECT_EQ(alpha, plane_of(dst, 3)) << interp;
            EXPECT_TRUE(outside_untouched(dst, before));
        }
    });
}

// Opaque sources put the bilinear result everywhere with alpha 255, edges
// included; transparent sources leave the destination as it was.
TEST(BitmapExamples, AlphaOpaqueAndTransparentSources) {
    for_each_path([&](CpuPath) {
        for (int a : {255, 0}) {
            Image src = make_image(13, 7, 4, 1, 2, 1, 1, 0, 3);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 13; ++x) src.at(x, y, 3) = static_cast<unsigned char>(a);
            Image dst = make_image(20, 11, 4, 1, 1, 2, 2, 1, 4);
            Image plain = dst;
            const std::vector<unsigned char> before = dst.bytes;
            IMG_PARAM s = src.param(), d = dst.param(), q = plain.param();
            ASSERT_EQ(1, DIB_AlphaResizeBiLiner(s, d));
            if (a == 0) {
                EXPECT_TRUE(dst.bytes == before);
                continue;
            }
            ASSERT_EQ(1, DIB_ResizeBiLiner(s, q));
            for (int k = 0; k < 4; ++k) EXPECT_EQ(plane_of(plain, k), plane_of(dst, k));
        }
    });
}

// Mask 3 x 2 (255 128 0 / 0 64 255) over (10, 20, 30, 200).
TEST(BitmapExamples, StretchMaskThreeByTwoToFiveByThree) {
    struct Case {
        const char* name;
        int (*kernel)(IMG_PARAM const&, IMG_PARAM&);
        Rows alpha;
    };
    const Case cases[] = {
        {"bilinear",
         StretchMaskResizeBiLiner,
         {{200, 149, 100, 50, 0}, {99, 87, 75, 87, 0}, {0, 0, 50, 50, 200}}},
        {"ImageStretchMask",
         ImageStretchMask,
         {{200, 149, 100, 50, 0}, {99, 87, 75, 87, 0}, {0, 0, 50, 50, 200}}},
        {"nearest",
         StretchMaskResizeNear,
         {{255, 255, 128, 128, 0}, {255, 255, 128, 128, 0}, {0, 0, 64, 64, 255}}},
    };
    const int m[2][3] = {{255, 128, 0}, {0, 64, 255}};
    const unsigned char px[4] = {10, 20, 30, 200};
    for_each_path([&](CpuPath) {
        for (const Case& c : cases) {
            Image mask = make_image(3, 2, 1, 2, 1, 1, 1, 3, 5);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) mask.at(x, y) = static_cast<unsigned char>(m[y][x]);
            Image dst = filled_destination(5, 3, px);
            const std::vector<unsigned char> before = dst.bytes;
            IMG_PARAM s = mask.param(), d = dst.param();
            ASSERT_EQ(1, c.kernel(s, d));
            EXPECT_EQ(c.alpha, plane_of(dst, 3)) << c.name;
            for (int k = 0; k < 3; ++k) {
                Rows expect = c.alpha;
                for (auto& r : expect)
                    for (int& v : r) v = v ? px[k] : 0;
                EXPECT_EQ(expect, plane_of(dst, k)) << c.name;
            }
            EXPECT_TRUE(outside_untouched(dst, before));
        }
    });
}

// A bilinear blend of 0 and 1 truncates to 0 and clears like a true 0.
TEST(BitmapExamples, StretchMaskBlendTruncatingToZeroClears) {
    Image mask = make_image(2, 2, 1, 0, 0, 0, 0, 0, 1);
    mask.at(0, 0) = 0;
    mask.at(1, 0) = 1;
    mask.at(0, 1) = 0;
    mask.at(1, 1) = 1;
    const unsigned char px[4] = {10, 20, 30, 200};
    Image dst = filled_destination(3, 2, px);
    IMG_PARAM s = mask.param(), d = dst.param();
    ASSERT_EQ(1, StretchMaskResizeBiLiner(s, d));
    // The last column keeps its colour: its mask value 1 is not 0, though it
    // scales alpha 200 down to 0.
    EXPECT_EQ((Rows{{0, 0, 0}, {0, 0, 0}}), plane_of(dst, 3));
    EXPECT_EQ((Rows{{0, 0, 10}, {0, 0, 10}}), plane_of(dst, 0));
}

// Wide mask samples: the bilinear kernel reads byte B - 1 of each B-byte sample
// and agrees with an 8-bit mask made of those bytes; other bit counts read
// 8-bit samples.
TEST(BitmapExamples, StretchMaskSampleWidths) {
    using vframe_test::GuardedBuffer;
    const int ws = 9, hs = 6, wd = 14, hd = 5;
    Image plane8 = make_image(ws, hs, 1, 0, 0, 0, 0, 0, 21);
    IMG_PARAM m8 = plane8.param();
    for_each_path([&](CpuPath) {
        Image expect = make_image(wd, hd, 4, 1, 1, 0, 0, 0, 22);
        IMG_PARAM e = expect.param();
        ASSERT_EQ(1, StretchMaskResizeBiLiner(m8, e));
        for (int bytes : {2, 3, 4}) {
            for (auto placement : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
                GuardedBuffer wide(static_cast<std::size_t>(ws) * bytes * hs, placement);
                wide.fill_random(23);
                IMG_PARAM mw{wide.data(), ws, hs, ws * bytes, 8 * bytes, 0, 0, ws, hs};
                for (int y = 0; y < hs; ++y)
                    for (int x = 0; x < ws; ++x)
                        wide[static_cast<std::size_t>(y) * ws * bytes + x * bytes + bytes - 1] =
                            plane8.bytes[static_cast<std::size_t>(y) * ws + x];
                Image got = make_image(wd, hd, 4, 1, 1, 0, 0, 0, 22);
                IMG_PARAM d = got.param();
                ASSERT_EQ(1, StretchMaskResizeBiLiner(mw, d));
                EXPECT_TRUE(got.bytes == expect.bytes) << bytes << " bytes";
            }
        }
        for (int bit_count : {0, 1, 8, 12, 40, -8}) {
            IMG_PARAM m = m8;
            m.bit_count = bit_count;
            Image got = make_image(wd, hd, 4, 1, 1, 0, 0, 0, 22);
            IMG_PARAM d = got.param();
            ASSERT_EQ(1, StretchMaskResizeBiLiner(m, d));
            EXPECT_TRUE(got.bytes == expect.bytes) << "bit_count " << bit_count;
        }
    });
}

// ------------------------------------------------------------- cubic pixels

// Value 3: each byte of the pixels is its own channel, resized by the imaging
// library's cubic from a top-down plane of the region; the result lands in the
// destination region rows bottom-up, like the own kernels. Doubling four
// columns: even columns take the samples, odd ones the cubic through the four
// nearest (-1, 9, 9, -1) / 16, edges repeated, clamped to 0..255; the rows
// stay as they are.
TEST(BitmapCubic, DoublingTheColumnsOfFourPixels) {
    const int top[4][4] = {{0, 0, 160, 160}, {200, 200, 40, 40}, {77, 77, 77, 77}, {0, 16, 32, 48}};
    const Rows want_top = {{0, 0, 0, 80, 160, 170, 160, 160},
                           {200, 210, 200, 120, 40, 30, 40, 40},
                           {77, 77, 77, 77, 77, 77, 77, 77},
                           {0, 7, 16, 24, 32, 41, 48, 49}};
    Image src = make_image(4, 2, 4, 2, 1, 1, 2, 3, 31);
    for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 4; ++k) {
            src.at(x, 0, k) = static_cast<unsigned char>(top[k][x]);
            src.at(x, 1, k) = 5;
        }
    Image dst = make_image(8, 2, 4, 1, 2, 2, 1, 1, 32);
    const std::vector<unsigned char> before = dst.bytes;
    IMG_PARAM s = src.param(), d = dst.param();
    ASSERT_EQ(1, ImageResize(s, d, INTERPOLATION_CONVOLVE));
    for (int k = 0; k < 4; ++k) {
        Rows got = plane_of(dst, k);
        EXPECT_EQ(got[0], want_top[k]) << "byte " << k << ", top row";
        EXPECT_EQ(got[1], std::vector<int>(8, 5)) << "byte " << k << ", bottom row";
    }
    EXPECT_TRUE(outside_untouched(dst, before));
}

// Constant channels stay constant (nothing leaks between bytes), a picture
// that is dark at the top stays dark at the top, and equal regions copy.
TEST(BitmapCubic, ChannelsAndOrientation) {
    Image src = make_image(12, 10, 4, 1, 1, 1, 1, 0, 41);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            src.at(x, y, 0) = 30;
            src.at(x, y, 1) = 200;
            src.at(x, y, 2) = static_cast<unsigned char>(y < 5 ? 0 : 250);
            src.at(x, y, 3) = 255;
        }
    Image dst = make_image(20, 18, 4, 0, 0, 0, 0, 0, 42);
    IMG_PARAM s = src.param(), d = dst.param();
    ASSERT_EQ(1, ImageResize(s, d, INTERPOLATION_CONVOLVE));
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(30, dst.at(x, y, 0));
            ASSERT_EQ(200, dst.at(x, y, 1));
            ASSERT_EQ(255, dst.at(x, y, 3));
        }
    EXPECT_EQ(0, dst.at(10, 0, 2));
    EXPECT_EQ(250, dst.at(10, 17, 2));

    Image same = make_image(12, 10, 4, 3, 2, 1, 1, 5, 43);
    const std::vector<unsigned char> before = same.bytes;
    IMG_PARAM q = same.param();
    ASSERT_EQ(1, ImageResize(s, q, INTERPOLATION_CONVOLVE));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            for (int k = 0; k < 4; ++k) ASSERT_EQ(src.at(x, y, k), same.at(x, y, k));
    EXPECT_TRUE(outside_untouched(same, before));
}

}  // namespace
