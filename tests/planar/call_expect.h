// Expected imaging-library calls and their comparison with the recorded ones.
#ifndef VFRAME_TEST_CALL_EXPECT_H
#define VFRAME_TEST_CALL_EXPECT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ImageResize/ImageResize.h"
#include "zt_recording.h"

namespace call_expect {

using zt_recording::Call;
using zt_recording::Fn;
using zt_recording::resize;
using zt_recording::resize_center;
using zt_recording::rotate;

// Distinct plane addresses inside one allocation, so that region offsets stay
// inside an object. The recording stand-in never dereferences them.
inline unsigned char* plane(int index) {
    static std::vector<unsigned char> arena(std::size_t(16) << 20);
    return arena.data() + (std::size_t(index) << 20);
}

// Plane arguments of one YV12 frame call: source Y, U, V then destination Y,
// U, V. Distinct pitches, so a plane handed another plane's pitch shows.
struct Yv12Planes {
    unsigned char* sy = plane(0);
    unsigned char* su = plane(1);
    unsigned char* sv = plane(2);
    unsigned char* dy = plane(3);
    unsigned char* du = plane(4);
    unsigned char* dv = plane(5);
    int psy = 648, psu = 328, psv = 336;
    int pdy = 704, pdu = 352, pdv = 360;
};

// The frame operations that take a YV12 frame share one argument list.
using Yv12Op = int (*)(IMG_PARAM const&, unsigned char*, unsigned char*, unsigned char*, int, int,
                       int, IMG_PARAM const&, unsigned char*, unsigned char*, unsigned char*, int,
                       int, int, IMAGE_INTERPOLATION, int);

inline int call_yv12(Yv12Op op, const IMG_PARAM& s, const IMG_PARAM& d, const Yv12Planes& p,
                     int interp, int angle) {
    return op(s, p.sy, p.su, p.sv, p.psy, p.psu, p.psv, d, p.dy, p.du, p.dv, p.pdy, p.pdu, p.pdv,
              static_cast<IMAGE_INTERPOLATION>(interp), angle);
}

// Doubles are quotients formed the same way on both sides; the tolerance of
// EXPECT_DOUBLE_EQ (4 ulps) only absorbs a different order of the same
// operations. Infinities must match exactly.
inline void expect_same(double got, double want, const char* what) {
    if (got == want) return;
    EXPECT_DOUBLE_EQ(got, want) << what;
}

inline void expect_call(const Call& got, const Call& want) {
    EXPECT_EQ(static_cast<int>(got.fn), static_cast<int>(want.fn));
    EXPECT_EQ(got.src, want.src) << "source pointer";
    EXPECT_EQ(got.src_size, want.src_size) << "source size";
    EXPECT_EQ(got.src_step, want.src_step) << "source step";
    EXPECT_EQ(got.src_roi, want.src_roi) << "source region";
    EXPECT_EQ(got.dst, want.dst) << "destination pointer";
    EXPECT_EQ(got.dst_step, want.dst_step) << "destination step";
    EXPECT_EQ(got.dst_size, want.dst_size) << "destination size";
    EXPECT_EQ(got.dst_roi, want.dst_roi) << "destination region";
    expect_same(got.x_factor, want.x_factor, "x factor");
    expect_same(got.y_factor, want.y_factor, "y factor");
    expect_same(got.x_center, want.x_center, "x centre");
    expect_same(got.y_center, want.y_center, "y centre");
    expect_same(got.angle, want.angle, "angle");
    expect_same(got.x_shift, want.x_shift, "x shift");
    expect_same(got.y_shift, want.y_shift, "y shift");
    EXPECT_EQ(got.interpolation, want.interpolation) << "interpolation";
}

inline void expect_calls(const std::vector<Call>& got, const std::vector<Call>& want) {
    ASSERT_EQ(got.size(), want.size()) << "number of imaging calls";
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "call " << i);
        expect_call(got[i], want[i]);
    }
}

inline IMG_PARAM desc(int width, int height, int roi_x, int roi_y, int roi_width, int roi_height,
                      unsigned char* data = nullptr, int pitch = 0, int bit_count = 8) {
    return IMG_PARAM{data, width, height, pitch, bit_count, roi_x, roi_y, roi_width, roi_height};
}

// Clears the log before each test and leaves every call succeeding.
class RecordedCalls : public testing::Test {
protected:
    void SetUp() override { zt_recording::reset(); }
    void TearDown() override { zt_recording::reset(); }
    static std::vector<Call> take() {
        std::vector<Call> c = zt_recording::calls();
        zt_recording::reset();
        return c;
    }
};

}  // namespace call_expect

#endif  // VFRAME_TEST_CALL_EXPECT_H
