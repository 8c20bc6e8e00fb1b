// Expected imaging-library calls and their comparison with the recorded ones.
#ifndef VFRAME_TEST_CALL_EXPECT_H
#define VFRAME_TEST_CALL_EXPECT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "zt_recording.h"

namespace call_expect {

using zt_recording::Call;
using zt_recording::Fn;

// Distinct plane addresses inside one allocation, so that region offsets stay
// inside an object. The recording stand-in never dereferences them.
inline unsigned char* plane(int index) {
    static std::vector<unsigned char> arena(std::size_t(16) << 20);
    return arena.data() + (std::size_t(index) << 20);
}

inline Call resize(const unsigned char* src, IppiSize src_size, int src_step, IppiRect src_roi,
                   unsigned char* dst, int dst_step, IppiSize dst_size, double xf, double yf,
                   int code) {
    Call c;
    c.fn = Fn::Resize;
    c.src = src;
    c.src_size = src_size;
    c.src_step = src_step;
    c.src_roi = src_roi;
    c.dst = dst;
    c.dst_step = dst_step;
    c.dst_size = dst_size;
    c.x_factor = xf;
    c.y_factor = yf;
    c.interpolation = code;
    return c;
}

inline Call resize_center(const unsigned char* src, IppiSize src_size, int src_step,
                          IppiRect src_roi, unsigned char* dst, int dst_step, IppiSize dst_size,
                          double xf, double yf, double xc, double yc, int code) {
    Call c = resize(src, src_size, src_step, src_roi, dst, dst_step, dst_size, xf, yf, code);
    c.fn = Fn::ResizeCenter;
    c.x_center = xc;
    c.y_center = yc;
    return c;
}

inline Call rotate(const unsigned char* src, IppiSize src_size, int src_step, IppiRect src_roi,
                   unsigned char* dst, int dst_step, IppiRect dst_roi, double angle,
                   double x_shift, double y_shift, int code) {
    Call c;
    c.fn = Fn::Rotate;
    c.src = src;
    c.src_size = src_size;
    c.src_step = src_step;
    c.src_roi = src_roi;
    c.dst = dst;
    c.dst_step = dst_step;
    c.dst_roi = dst_roi;
    c.angle = angle;
    c.x_shift = x_shift;
    c.y_shift = y_shift;
    c.interpolation = code;
    return c;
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

inline IMG_PARAM desc(int width, int height, int roi_x, int roi_y, int roi_width,
                      int roi_height, unsigned char* data = nullptr, int pitch = 0,
                      int bit_count = 8) {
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
