// The imaging stand-in's four calls on planes derived from the input: sizes,
// regions, steps, factors, centres, angles, shifts and interpolation codes,
// invalid ones included. Every instruction-set path must return the same status
// and write the same bytes as the byte code; rotations are also held to the
// per-pixel rotation. Resizes run again on the same geometry, with and
// without the plan cache and after other geometries, and must repeat their
// bytes. Sources span exactly the source size (the stand-in may read
// neighbours of the region inside it), destinations exactly what the call may
// write.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "cpu_path_scope.h"
#include "fuzz_plane.h"
#include "zt_image.h"
#include "zt_internal.h"
#include "zt_plan.h"

using vframe_fuzz::input_plane;
using vframe_fuzz::Plane;
using vframe_fuzz::plane_span;
using vframe_fuzz::require_same;

namespace {

// The plane of w x h with the given step, the step raised to the width (a
// call refuses a shorter one), and one byte for empty planes.
Plane input_for(FuzzedDataProvider& in, int w, int h, int step) {
    if (w <= 0 || h <= 0) return input_plane(in, 1, 1, 1);
    return input_plane(in, w, h, std::max(step, w));
}

// The bytes of input_for's plane.
std::size_t span_for(int w, int h, int step) {
    if (w <= 0 || h <= 0) return 1;
    return plane_span(w, h, std::max(step, w));
}

// A positive extent most of the time, sometimes 0 or negative.
int extent(FuzzedDataProvider& in, int max) {
    const int v = in.ConsumeIntegralInRange(-1, max);
    return v == -1 ? -in.ConsumeIntegralInRange(0, 1 << 20) : v;
}

// A step at or a little above the row length, sometimes shorter or negative.
int step_for(FuzzedDataProvider& in, int row) {
    const int v = in.ConsumeIntegralInRange(-2, 12);
    if (v == -2) return -in.ConsumeIntegralInRange(0, 100);
    if (v == -1) return std::max(row, 1) - in.ConsumeIntegralInRange(1, 3);
    return std::max(row, 1) + v;
}

// A region of a w x h size: mostly inside, sometimes across or beyond an edge.
IppiRect region(FuzzedDataProvider& in, int w, int h) {
    IppiRect r;
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
        r.x = in.ConsumeIntegralInRange(-20, 100);
        r.y = in.ConsumeIntegralInRange(-20, 100);
        r.width = extent(in, 100);
        r.height = extent(in, 100);
        return r;
    }
    const int W = std::max(w, 1), H = std::max(h, 1);
    r.x = in.ConsumeIntegralInRange(0, W - 1);
    r.y = in.ConsumeIntegralInRange(0, H - 1);
    r.width = in.ConsumeIntegralInRange(1, W - r.x);
    r.height = in.ConsumeIntegralInRange(1, H - r.y);
    return r;
}

// A scale factor: a ratio of small whole numbers (exact positions), any
// double in a useful range, or a value the call must refuse.
double factor(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: {
            const double bad[] = {0.0,
                                  -1.0,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  1e-300,
                                  1e300};
            return bad[in.ConsumeIntegralInRange(0, 5)];
        }
        case 1:
        case 2:
        case 3: return in.ConsumeFloatingPointInRange(0.01, 40.0);
        default:
            return static_cast<double>(in.ConsumeIntegralInRange(1, 24)) /
                   static_cast<double>(in.ConsumeIntegralInRange(1, 24));
    }
}

// A coordinate: whole most of the time, otherwise any value near the picture.
double coordinate(FuzzedDataProvider& in, int around) {
    around = std::clamp(around, 0, 200);
    if (in.ConsumeIntegralInRange(0, 3) == 0) return in.ConsumeFloatingPointInRange(-100.0, 200.0);
    return static_cast<double>(in.ConsumeIntegralInRange(-8, around + 8));
}

int interpolation(FuzzedDataProvider& in, bool rotate) {
    const int codes[] = {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC, ZT_INTER_SUPER, 0, 3, 16,
                         -1};
    const int i = in.ConsumeIntegralInRange(0, 11);
    if (i >= 8) return rotate ? ZT_INTER_LINEAR : (i & 1 ? ZT_INTER_CUBIC : ZT_INTER_SUPER);
    return codes[i];
}

// Runs the call on every path from the same starting bytes of dst; the
// statuses and the written bytes must agree with the byte code's.
void on_every_path(Plane& dst, const std::function<int(unsigned char*)>& call) {
    using vframe_test::CpuPath;
    const Plane start = dst;
    int want_status;
    {
        vframe_test::ScopedCpuPath scope(CpuPath::kByte);
        want_status = call(dst.data());
    }
    const Plane want = dst;
    if (want_status < 0 || want_status == ztStsWrongIntersectROI) require_same(start, want);
    for (CpuPath path : vframe_test::available_paths()) {
        if (path == CpuPath::kByte) continue;
        Plane got = start;
        vframe_test::ScopedCpuPath scope(path);
        if (call(got.data()) != want_status) __builtin_trap();
        require_same(want, got);
    }
}

void fuzz_resize(FuzzedDataProvider& in, bool centre) {
    const IppiSize src_size{extent(in, 72), extent(in, 72)};
    const int src_step = step_for(in, src_size.width);
    const IppiRect roi = region(in, src_size.width, src_size.height);
    const IppiSize dst_size{extent(in, 72), extent(in, 72)};
    const int dst_step = step_for(in, dst_size.width);
    const double xf = factor(in), yf = factor(in);
    const double xc = centre ? coordinate(in, dst_size.width) : 0;
    const double yc = centre ? coordinate(in, dst_size.height) : 0;
    const int interp = interpolation(in, false);
    const bool null_src = in.ConsumeIntegralInRange(0, 63) == 0;
    Plane src = input_for(in, src_size.width, src_size.height, src_step);
    Plane dst = input_for(in, dst_size.width, dst_size.height, dst_step);
    const unsigned char* s = null_src ? nullptr : src.data();
    auto call = [&](unsigned char* d) {
        return centre ? zt_ippiResizeCenter_8u_C1R(s, src_size, src_step, roi, d, dst_step,
                                                   dst_size, xf, yf, xc, yc, interp)
                      : zt_ippiResize_8u_C1R(s, src_size, src_step, roi, d, dst_step, dst_size, xf,
                                             yf, interp);
    };
    const Plane start = dst;
    on_every_path(dst, call);
    // The plan cache: the same geometry again (its plans now kept), after a
    // call on another geometry and with the cache off, gives the same bytes.
    const int repeat = in.ConsumeIntegralInRange(0, 3);
    if (repeat == 0) return;
    if (repeat >= 2) {
        Plane other = input_for(in, dst_size.width, dst_size.height, dst_step);
        zt_ippiResize_8u_C1R(src.data(), src_size, src_step, roi, other.data(), dst_step, dst_size,
                             yf, xf, ZT_INTER_LINEAR);
    }
    Plane again = start;
    zt_internal::plan_cache_enable_for_testing(repeat != 3);
    call(again.data());
    zt_internal::plan_cache_enable_for_testing(true);
    require_same(dst, again);
}

double angle(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeFloatingPointInRange(-720.0, 720.0);
        case 1: return static_cast<double>(in.ConsumeIntegralInRange(-720, 720));
        default: return 90.0 * in.ConsumeIntegralInRange(-4, 8);
    }
}

void fuzz_rotate(FuzzedDataProvider& in) {
    const IppiSize src_size{extent(in, 64), extent(in, 64)};
    const int src_step = step_for(in, src_size.width);
    const IppiRect roi = region(in, src_size.width, src_size.height);
    IppiRect dst_roi;
    dst_roi.x = in.ConsumeIntegralInRange(-6, 6);
    dst_roi.y = in.ConsumeIntegralInRange(-6, 6);
    dst_roi.width = extent(in, 64);
    dst_roi.height = extent(in, 64);
    const int dst_row = dst_roi.x + dst_roi.width, dst_rows = dst_roi.y + dst_roi.height;
    const int dst_step = step_for(in, dst_row);
    const double a = angle(in);
    const double xs = coordinate(in, 64), ys = coordinate(in, 64);
    const int interp = interpolation(in, true);
    Plane src = input_for(in, src_size.width, src_size.height, src_step);
    Plane dst = input_for(in, dst_row, dst_rows, dst_step);
    on_every_path(dst, [&](unsigned char* d) {
        return zt_ippiRotate_8u_C1R(src.data(), src_size, src_step, roi, d, dst_step, dst_roi, a,
                                    xs, ys, interp);
    });
}

// The plane rotation itself (region inside the source, destination at a
// non-negative origin): the fast permutation path of right angles against the
// per-pixel path.
void fuzz_rotate_plane(FuzzedDataProvider& in) {
    const int sw = in.ConsumeIntegralInRange(1, 64), sh = in.ConsumeIntegralInRange(1, 64);
    const int ss = sw + in.ConsumeIntegralInRange(0, 9);
    const IppiRect roi = region(in, sw, sh);
    if (roi.x < 0 || roi.y < 0 || roi.width <= 0 || roi.height <= 0 || roi.x + roi.width > sw ||
        roi.y + roi.height > sh)
        return;
    const int dx = in.ConsumeIntegralInRange(0, 4), dy = in.ConsumeIntegralInRange(0, 4);
    const int dw = in.ConsumeIntegralInRange(1, 64), dh = in.ConsumeIntegralInRange(1, 64);
    const int ds = dx + dw + in.ConsumeIntegralInRange(0, 9);
    const double a = 90.0 * in.ConsumeIntegralInRange(-4, 8);
    const double xs = in.ConsumeIntegralInRange(-8, 72), ys = in.ConsumeIntegralInRange(-8, 72);
    const zt_internal::Filter filter =
        in.ConsumeBool() ? zt_internal::Filter::kNearest : zt_internal::Filter::kLinear;
    Plane src = input_plane(in, sw, sh, ss);
    Plane want = input_plane(in, dx + dw, dy + dh, ds);
    const Plane start = want;
    zt_internal::PlaneRotate r{src.data(), sw,         sh,          ss, roi.x, roi.y,
                               roi.width,  roi.height, want.data(), ds, dx,    dy,
                               dw,         dh,         a,           xs, ys,    filter};
    {
        vframe_test::ScopedCpuPath scope(vframe_test::CpuPath::kByte);
        zt_internal::rotate_plane_general(r);
    }
    for (vframe_test::CpuPath path : vframe_test::available_paths()) {
        Plane got = start;
        r.dst = got.data();
        vframe_test::ScopedCpuPath scope(path);
        zt_internal::rotate_plane(r);
        require_same(want, got);
    }
}

void fuzz_mirror(FuzzedDataProvider& in) {
    const IppiSize roi{extent(in, 140), extent(in, 40)};
    const int src_step = step_for(in, roi.width), dst_step = step_for(in, roi.width);
    const int flips[] = {ZT_AXS_HORIZONTAL, ZT_AXS_VERTICAL, ZT_AXS_BOTH, 3, -1};
    const int flip = flips[in.ConsumeIntegralInRange(0, 4)];
    const int layout = in.ConsumeIntegralInRange(0, 2);  // apart, in place, overlapping
    if (layout == 0) {
        Plane src = input_for(in, roi.width, roi.height, src_step);
        Plane dst = input_for(in, roi.width, roi.height, dst_step);
        on_every_path(dst, [&](unsigned char* d) {
            return zt_ippiMirror_8u_C1R(src.data(), src_step, d, dst_step, roi, flip);
        });
    } else if (layout == 1) {
        Plane buf = input_for(in, roi.width, roi.height, src_step);
        on_every_path(buf, [&](unsigned char* d) {
            return zt_ippiMirror_8u_C1R(d, src_step, d, src_step, roi, flip);
        });
    } else {
        // Destination a few bytes or rows after the source in the same block.
        const std::size_t shift = in.ConsumeIntegralInRange<std::size_t>(1, 300);
        const std::size_t span = std::max(span_for(roi.width, roi.height, src_step),
                                          span_for(roi.width, roi.height, dst_step));
        const int block = static_cast<int>(span + shift);
        Plane buf = input_plane(in, block, 1, block);
        const bool dst_first = in.ConsumeBool();
        on_every_path(buf, [&](unsigned char* d) {
            unsigned char* s = dst_first ? d + shift : d;
            unsigned char* t = dst_first ? d : d + shift;
            return zt_ippiMirror_8u_C1R(s, src_step, t, dst_step, roi, flip);
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: fuzz_resize(in, false); break;
        case 1: fuzz_resize(in, true); break;
        case 2: fuzz_rotate(in); break;
        case 3: fuzz_rotate_plane(in); break;
        default: fuzz_mirror(in); break;
    }
    return 0;
}
