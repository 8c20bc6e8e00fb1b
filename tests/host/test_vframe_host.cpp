// The helpers the tool and the plugin share: the auto interpolation rule and
// the chroma edges completed after a resize, at the plugin's padded pitches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vframe_host.h"

namespace {

TEST(VframeHost, AutoIsAreaOnlyWhereTheFrameShrinksBothWays) {
    struct Case {
        int sw, sh, dw, dh, expected;
    };
    const Case cases[] = {
        {640, 480, 320, 240, VFRAME_FILTER_AREA},     {640, 480, 639, 479, VFRAME_FILTER_AREA},
        {640, 480, 640, 240, VFRAME_FILTER_BILINEAR}, {640, 480, 320, 480, VFRAME_FILTER_BILINEAR},
        {640, 480, 320, 960, VFRAME_FILTER_BILINEAR}, {640, 480, 1280, 960, VFRAME_FILTER_BILINEAR},
        {640, 480, 640, 480, VFRAME_FILTER_BILINEAR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vframe_host::auto_interpolation(c.sw, c.sh, c.dw, c.dh), c.expected)
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
}

// Chroma planes with a pitch beyond their width, as a padded output frame has:
// the last column and row of odd sizes take the ones before them, and no byte
// past the chroma width of a row changes.
TEST(VframeHost, CompletesTheChromaEdgesOfOddSizesAtAnyPitch) {
    for (const int extra : {0, 3, 17})
        for (int w = 1; w <= 7; ++w)
            for (int h = 1; h <= 7; ++h) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " pitch +" +
                             std::to_string(extra));
                const int cw = (w + 1) / 2, ch = (h + 1) / 2, pitch = cw + extra;
                const int written_w = w / 2 > 0 ? w / 2 : 1, written_h = h / 2 > 0 ? h / 2 : 1;
                std::vector<std::uint8_t> u(static_cast<std::size_t>(pitch) * ch, 0xEE), v = u;
                for (auto* plane : {&u, &v})
                    for (int y = 0; y < written_h; ++y)
                        for (int x = 0; x < written_w; ++x)
                            (*plane)[y * pitch + x] =
                                static_cast<std::uint8_t>((plane == &u ? 1 : 100) + y * 10 + x);
                vframe_host::complete_chroma_edges(u.data(), v.data(), w, h, pitch);
                for (auto* plane : {&u, &v})
                    for (int y = 0; y < ch; ++y)
                        for (int x = 0; x < pitch; ++x) {
                            const int sx = x < written_w ? x : written_w - 1;
                            const int sy = y < written_h ? y : written_h - 1;
                            const int expected =
                                x >= cw ? 0xEE : (plane == &u ? 1 : 100) + sy * 10 + sx;
                            EXPECT_EQ((*plane)[y * pitch + x], expected) << x << "," << y;
                        }
            }
}

}  // namespace
