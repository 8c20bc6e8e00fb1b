// The exported rotate entry point gives the single-thread bytes for every flag
// (which flag splits the frame into bands is seen in the pool's tests).
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "DataProcess_Rotate.h"
#include "yv12_frame.h"

namespace {

using vframe_test::Yv12Frame;

Yv12Frame random_frame(int pitch, int rows, unsigned seed) {
    Yv12Frame f(pitch, rows, pitch);
    f.fill_random(seed);
    return f;
}

// Packed frames: destination w x h; the source is h x w for a quarter turn.
TEST(RotateDispatch, EveryFlagGivesTheSingleThreadBytes) {
    const int sizes[][2] = {{1080, 1920}, {1920, 1080}, {6, 9}, {7, 10}, {5, 7}, {3, 1}, {17, 2}};
    for (const auto& s : sizes)
        for (int angle : {90, 180, 270, 45, 0}) {
            const int w = s[0], h = s[1];
            const int Ps = angle == 90 || angle == 270 ? h : w;
            const int src_rows = angle == 90 || angle == 270 ? w : h;
            Yv12Frame src = random_frame(Ps, src_rows, unsigned(w + h));
            Yv12Frame want = random_frame(w, h, 99);
            Rotate_dispatch_SThread(want.y.data(), want.u.data(), want.v.data(), src.y.data(),
                                    src.u.data(), src.v.data(), w, Ps, w, h, angle);
            for (int flag : {0, 2, -1, 1, 1}) {
                Yv12Frame got = random_frame(w, h, 99);
                Rotate_dispatch(got.y.data(), got.u.data(), got.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), w, Ps, w, h, angle, flag);
                ASSERT_TRUE(got == want) << w << "x" << h << " angle " << angle << " flag " << flag;
            }
            if (angle != 90 && angle != 180 && angle != 270) {
                EXPECT_TRUE(want == random_frame(w, h, 99)) << "angle " << angle << " wrote";
            }
        }
}

}  // namespace
