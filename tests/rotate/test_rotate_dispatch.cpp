// The exported rotate entry point: every flag but 1 runs the single-thread
// path, flag 1 the band split, and both give the single-thread bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "DataProcess_Rotate.h"
#include "guarded_buffer.h"

namespace {

struct Planes {
    std::vector<unsigned char> y, u, v;
    Planes(int pitch, int rows, unsigned seed)
        : y(vframe_test::random_bytes(std::size_t(pitch) * rows, seed)),
          u(vframe_test::random_bytes(std::size_t((pitch + 1) / 2) * ((rows + 1) / 2), seed + 1)),
          v(vframe_test::random_bytes(u.size(), seed + 2)) {}
    bool operator==(const Planes& o) const { return y == o.y && u == o.u && v == o.v; }
};

// Packed frames: destination w x h; the source is h x w for a quarter turn.
TEST(RotateDispatch, EveryFlagGivesTheSingleThreadBytes) {
    const int sizes[][2] = {{1080, 1920}, {1920, 1080}, {6, 9}, {7, 10}, {5, 7}, {3, 1}, {17, 2}};
    for (const auto& s : sizes)
        for (int angle : {90, 180, 270, 45, 0}) {
            const int w = s[0], h = s[1];
            const int Ps = angle == 90 || angle == 270 ? h : w;
            const int src_rows = angle == 90 || angle == 270 ? w : h;
            const Planes src(Ps, src_rows, unsigned(w + h));
            Planes want(w, h, 99);
            Rotate_dispatch_SThread(want.y.data(), want.u.data(), want.v.data(),
                                    const_cast<unsigned char*>(src.y.data()),
                                    const_cast<unsigned char*>(src.u.data()),
                                    const_cast<unsigned char*>(src.v.data()), w, Ps, w, h, angle);
            for (int flag : {0, 2, -1, 1, 1}) {
                Planes got(w, h, 99);
                Rotate_dispatch(got.y.data(), got.u.data(), got.v.data(),
                                const_cast<unsigned char*>(src.y.data()),
                                const_cast<unsigned char*>(src.u.data()),
                                const_cast<unsigned char*>(src.v.data()), w, Ps, w, h, angle, flag);
                ASSERT_TRUE(got == want) << w << "x" << h << " angle " << angle << " flag " << flag;
            }
            if (angle != 90 && angle != 180 && angle != 270) {
                EXPECT_TRUE(want == Planes(w, h, 99)) << "angle " << angle << " wrote";
            }
        }
}

}  // namespace
