// Planes and descriptors shared by the 8-bit and chroma-plane resize tests.
#ifndef VFRAME_TESTS_PLANE8_TEST_UTIL_H
#define VFRAME_TESTS_PLANE8_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageResize/ImageResize.h"
#include "ImageResize/plane8_reference.h"

namespace plane8_test {

inline IMG_PARAM desc(unsigned char* data, int width, int height, int pitch, int rx, int ry, int rw,
                      int rh) {
    return IMG_PARAM{data, width, height, pitch, 8, rx, ry, rw, rh};
}

// How a kernel addresses its destination, to tell which bytes it may write.
enum class Rows { kBottomUp, kTopDown, kChroma };

// Byte offsets a kernel writes for destination descriptor d.
inline std::vector<std::size_t> written_offsets(Rows rows, const IMG_PARAM& d) {
    std::vector<std::size_t> out;
    if (rows == Rows::kChroma) {
        for (int v = 0; v < d.roi_height; v += 2)
            for (int u = 0; u < d.roi_width; u += 2)
                out.push_back(std::size_t((d.roi_y + v) / 2) * d.pitch + (d.roi_x + u) / 2);
        return out;
    }
    for (int y = 0; y < d.roi_height; ++y) {
        const int mem_row = rows == Rows::kBottomUp ? d.height - 1 - d.roi_y - y : d.roi_y + y;
        for (int x = 0; x < d.roi_width; ++x)
            out.push_back(std::size_t(mem_row) * d.pitch + d.roi_x + x);
    }
    return out;
}

using Kernel = int (*)(IMG_PARAM const&, IMG_PARAM&);

}  // namespace plane8_test

#endif  // VFRAME_TESTS_PLANE8_TEST_UTIL_H
