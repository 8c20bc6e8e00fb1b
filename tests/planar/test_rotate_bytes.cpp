// The frame rotation through the imaging library gives the same bytes as the
// library's own right-angle kernels for packed frames of even size, on every
// processor path of the kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DataProcess_Rotate.h"
#include "ImageResize/ImageResize.h"
#include "cpu_paths.h"
#include "yv12_frame.h"

namespace {

using vframe_test::Chroma;
using vframe_test::Yv12Frame;

// Packed frames with truncated chroma, as the descriptor-based rotation takes them.
Yv12Frame frame(int w, int h) { return Yv12Frame(w, h, w, Chroma::kTruncated); }

// The source is rotated once through ImageRotateYV12, then the same rotation runs on each kernel
// path and is compared with that one result. All sizes are even, so halving them for chroma loses
// nothing, yet 18x10 still gives odd chroma planes of 9x5.
TEST(RotateYv12Bytes, MatchesRightAngleKernels) {
    const int sizes[][2] = {{2, 2},   {4, 2},   {2, 6},   {16, 16},   {18, 10},
                            {34, 70}, {64, 48}, {70, 34}, {320, 240}, {642, 362}};
    std::uint32_t seed = 1;
    for (const auto& size : sizes) {
        const int W = size[0], H = size[1];
        Yv12Frame src = frame(W, H);
        src.fill_random(seed);
        seed += 3;
        for (int angle : {90, 180, 270}) {
            const bool quarter = angle != 180;
            // A quarter turn swaps the sides: 320x240 becomes 240x320 with 120x160 chroma, while
            // 180 degrees keeps 320x240.
            const int dw = quarter ? H : W, dh = quarter ? W : H;
            const IMG_PARAM s = {nullptr, W, H, W, 8, 0, 0, W, H};
            const IMG_PARAM d = {nullptr, dw, dh, dw, 8, 0, 0, dw, dh};
            // Right angles move whole pixels, so both interpolation codes must lead to the same
            // bytes.
            for (int interp : {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR}) {
                SCOPED_TRACE(testing::Message()
                             << W << "x" << H << " at " << angle << ", interpolation " << interp);
                Yv12Frame got = frame(dw, dh);
                // The filler makes a byte that the call leaves unwritten stand out against the
                // kernels' output.
                got.fill(0xA5);
                // A refused call ends the test here, since its planes would not be worth
                // comparing.
                ASSERT_EQ(
                    ImageRotateYV12(s, src.y.data(), src.u.data(), src.v.data(), W, W / 2, W / 2, d,
                                    got.y.data(), got.u.data(), got.v.data(), dw, dw / 2, dw / 2,
                                    static_cast<IMAGE_INTERPOLATION>(interp), angle),
                    1);
                vframe_test::for_each_path([&](vframe_test::CpuPath) {
                    Yv12Frame want = frame(dw, dh);
                    // Destination planes and pitch come before the source's here, the reverse of
                    // the library call above.
                    Rotate_dispatch_SThread(want.y.data(), want.u.data(), want.v.data(),
                                            src.y.data(), src.u.data(), src.v.data(), dw, W, dw, dh,
                                            angle);
                    EXPECT_EQ(got.y.bytes(), want.y.bytes()) << "Y plane";
                    EXPECT_EQ(got.u.bytes(), want.u.bytes()) << "U plane";
                    EXPECT_EQ(got.v.bytes(), want.v.bytes()) << "V plane";
                });
            }
        }
    }
}

}  // namespace
