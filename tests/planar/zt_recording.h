// A recording stand-in for the imaging library: a shared test library that
// defines the four zt_ entry points, writes nothing, and keeps every call's
// arguments for the test to read. Linked ahead of libZT_Image.so, it takes the
// place of the imaging library for libvframe's dynamic references.
#ifndef VFRAME_TEST_ZT_RECORDING_H
#define VFRAME_TEST_ZT_RECORDING_H

#include <ostream>
#include <vector>

#include "vframe_common.h"

#define ZT_RECORDING_API __attribute__((visibility("default")))

namespace zt_recording {

enum class Fn { Resize, ResizeCenter, Rotate, Mirror };

// One call's arguments. Fields a function does not take stay zero.
struct Call {
    Fn fn = Fn::Resize;
    const unsigned char* src = nullptr;
    IppiSize src_size = {0, 0};
    int src_step = 0;
    IppiRect src_roi = {0, 0, 0, 0};
    unsigned char* dst = nullptr;
    int dst_step = 0;
    IppiSize dst_size = {0, 0};       // resize, resize about a centre, mirror
    IppiRect dst_roi = {0, 0, 0, 0};  // rotate
    double x_factor = 0, y_factor = 0;
    double x_center = 0, y_center = 0;
    double angle = 0, x_shift = 0, y_shift = 0;
    int interpolation = 0;  // the mirror's axis for Fn::Mirror
};

// The records of one call of each kind, argument for argument: the recording
// stand-in keeps them and the tests write the calls they expect with them.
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
                   unsigned char* dst, int dst_step, IppiRect dst_roi, double angle, double x_shift,
                   double y_shift, int code) {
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

// Forgets the recorded calls and makes every later call return status 0.
ZT_RECORDING_API void reset();
// The calls recorded since the last reset, in order.
ZT_RECORDING_API std::vector<Call> calls();
// Status returned by the call with the given 0-based index since the reset;
// calls without an entry return 0.
ZT_RECORDING_API void set_status_of_call(int index, int status);

}  // namespace zt_recording

inline bool operator==(const IppiSize& a, const IppiSize& b) {
    return a.width == b.width && a.height == b.height;
}
inline bool operator==(const IppiRect& a, const IppiRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline std::ostream& operator<<(std::ostream& os, const IppiSize& s) {
    return os << "(" << s.width << ", " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const IppiRect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

#endif  // VFRAME_TEST_ZT_RECORDING_H
