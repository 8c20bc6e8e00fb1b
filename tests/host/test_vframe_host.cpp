// The helpers the tool and the plugin share: the auto interpolation rule.
#include <gtest/gtest.h>

#include "vframe_host.h"

namespace {

TEST(VframeHost, AutoIsAreaOnlyWhereTheFrameShrinksBothWays) {
    struct Case {
        int sw, sh, dw, dh, expected;
    };
    // Area needs both sides strictly smaller: 639x479 qualifies by one pixel each way. Keeping one
    // side (640x240), growing one while the other shrinks (320x960) or changing neither gives
    // bilinear.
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

}  // namespace
