// Bottom-up test bitmaps and masks, and region pixel access.
#ifndef VFRAME_TESTS_BITMAP_TEST_UTIL_H
#define VFRAME_TESTS_BITMAP_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "guarded_buffer.h"
#include "vframe_common.h"

namespace bitmap_test {

// A buffer of height rows of pitch bytes with a region, bytes per pixel bpp.
struct Image {
    int width = 0, height = 0, pitch = 0, bpp = 4;
    int rx = 0, ry = 0, rw = 0, rh = 0;
    std::vector<unsigned char> bytes;

    IMG_PARAM param() {
        return IMG_PARAM{bytes.data(), width, height, pitch, 8 * bpp, rx, ry, rw, rh};
    }
    // Byte k of region pixel (x, y), rows bottom-up.
    unsigned char& at(int x, int y, int k = 0) {
        return bytes[static_cast<std::size_t>(height - 1 - ry - y) * pitch +
                     static_cast<std::size_t>(bpp) * (rx + x) + k];
    }
    bool in_region(std::size_t offset) const {
        const int row = static_cast<int>(offset / pitch);
        const int col = static_cast<int>(offset % pitch);
        const int y = height - 1 - ry - row;
        return y >= 0 && y < rh && col >= bpp * rx && col < bpp * (rx + rw);
    }
};

// A region of rw x rh pixels at (rx, ry) inside a buffer extra_w pixels wider,
// extra_h rows higher and pad bytes longer per row, filled from seed.
inline Image make_image(int rw, int rh, int bpp, int rx, int ry, int extra_w, int extra_h, int pad,
                        std::uint32_t seed) {
    Image im;
    im.bpp = bpp;
    im.rx = rx;
    im.ry = ry;
    im.rw = rw;
    im.rh = rh;
    im.width = rx + rw + extra_w;
    im.height = ry + rh + extra_h;
    im.pitch = im.width * bpp + pad;
    im.bytes = vframe_test::random_bytes(static_cast<std::size_t>(im.pitch) * im.height, seed);
    return im;
}

// Every byte outside the region equals the same byte of before.
inline ::testing::AssertionResult outside_untouched(const Image& after,
                                                    const std::vector<unsigned char>& before) {
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!after.in_region(i) && after.bytes[i] != before[i])
            return ::testing::AssertionFailure() << "byte " << i << " outside the region changed";
    return ::testing::AssertionSuccess();
}

using vframe_test::CpuPath;
using vframe_test::for_each_path;

}  // namespace bitmap_test

#endif  // VFRAME_TESTS_BITMAP_TEST_UTIL_H
