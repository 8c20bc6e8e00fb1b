// The frame rotation through the imaging library gives the same bytes as the
// library's own right-angle kernels for packed frames of even size, on every
// processor path of the kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DataProcess_Rotate.h"
#include "ImageResize/ImageResize.h"
#include "cpu_paths.h"
#include "guarded_buffer.h"

namespace {

using vframe_test::GuardedBuffer;

struct Frame {
    int w, h;
    GuardedBuffer y, u, v;
    Frame(int w_, int h_)
        : w(w_), h(h_), y(std::size_t(w_) * h_), u(std::size_t(w_ / 2) * (h_ / 2)),
          v(std::size_t(w_ / 2) * (h_ / 2)) {}
};

std::vector<unsigned char> bytes(const GuardedBuffer& b) { return b.copy(); }

TEST(RotateYv12Bytes, MatchesRightAngleKernels) {
    const int sizes[][2] = {{2, 2},   {4, 2},  {2, 6},   {16, 16},  {18, 10},
                            {34, 70}, {64, 48}, {70, 34}, {320, 240}, {642, 362}};
    std::uint32_t seed = 1;
    for (const auto& size : sizes) {
        const int W = size[0], H = size[1];
        Frame src(W, H);
        src.y.fill_random(seed++);
        src.u.fill_random(seed++);
        src.v.fill_random(seed++);
        for (int angle : {90, 180, 270}) {
            const bool quarter = angle != 180;
            const int dw = quarter ? H : W, dh = quarter ? W : H;
            const IMG_PARAM s = {nullptr, W, H, W, 8, 0, 0, W, H};
            const IMG_PARAM d = {nullptr, dw, dh, dw, 8, 0, 0, dw, dh};
            for (int interp : {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR}) {
                SCOPED_TRACE(testing::Message() << W << "x" << H << " at " << angle
                                                << ", interpolation " << interp);
                Frame got(dw, dh);
                got.y.fill(0xA5);
                got.u.fill(0xA5);
                got.v.fill(0xA5);
                ASSERT_EQ(ImageRotateYV12(s, src.y.data(), src.u.data(), src.v.data(), W, W / 2,
                                          W / 2, d, got.y.data(), got.u.data(), got.v.data(), dw,
                                          dw / 2, dw / 2, static_cast<IMAGE_INTERPOLATION>(interp),
                                          angle),
                          1);
                vframe_test::for_each_path([&](vframe_test::CpuPath) {
                    Frame want(dw, dh);
                    Rotate_dispatch_SThread(want.y.data(), want.u.data(), want.v.data(),
                                            src.y.data(), src.u.data(), src.v.data(), dw, W, dw,
                                            dh, angle);
                    EXPECT_EQ(bytes(got.y), bytes(want.y)) << "Y plane";
                    EXPECT_EQ(bytes(got.u), bytes(want.u)) << "U plane";
                    EXPECT_EQ(bytes(got.v), bytes(want.v)) << "V plane";
                });
            }
        }
    }
}

}  // namespace
