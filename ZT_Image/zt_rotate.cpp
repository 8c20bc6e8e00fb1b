// Rotation of one 8-bit plane about pixel centres. Destination pixel (X, Y)
// takes the source point p with
//   (X + 0.5, Y + 0.5) = (px cos a + py sin a + xs, -px sin a + py cos a + ys),
// sampled at (px - 0.5, py - 0.5), and is written only when p lies inside the
// source region.
#include <cmath>

#include "zt_internal.h"

namespace zt_internal {

namespace {

// cos and sin of an angle in degrees, exact at multiples of 90 so that right
// angles give whole-pixel sample positions.
void exact_cos_sin(double angle, double* c, double* s) {
    double r = std::fmod(angle, 360.0);
    if (r < 0) r += 360.0;
    if (r == 0) {
        *c = 1, *s = 0;
    } else if (r == 90) {
        *c = 0, *s = 1;
    } else if (r == 180) {
        *c = -1, *s = 0;
    } else if (r == 270) {
        *c = 0, *s = -1;
    } else {
        const double rad = angle * (3.14159265358979323846 / 180.0);
        *c = std::cos(rad);
        *s = std::sin(rad);
    }
}

int clamp_to(int i, int size) { return i < 0 ? 0 : i >= size ? size - 1 : i; }

}  // namespace

void rotate_plane(const PlaneRotate& r) {
    double c, s;
    exact_cos_sin(r.angle, &c, &s);
    const double x_lo = r.rx, x_hi = static_cast<double>(r.rx) + r.rw;
    const double y_lo = r.ry, y_hi = static_cast<double>(r.ry) + r.rh;
    for (int Y = r.dy; Y < r.dy + r.dh; ++Y) {
        std::uint8_t* out = r.dst + static_cast<std::ptrdiff_t>(Y) * r.dst_step;
        const double v = Y + 0.5 - r.y_shift;
        for (int X = r.dx; X < r.dx + r.dw; ++X) {
            const double u = X + 0.5 - r.x_shift;
            const double px = c * u - s * v;
            const double py = s * u + c * v;
            if (!(px >= x_lo && px < x_hi && py >= y_lo && py < y_hi)) continue;
            if (r.filter == Filter::kNearest) {
                // px - 0.5 rounded half up; inside the region by the test above.
                const int sx = static_cast<int>(std::floor(px));
                const int sy = static_cast<int>(std::floor(py));
                out[X] = r.src[static_cast<std::ptrdiff_t>(sy) * r.src_step + sx];
                continue;
            }
            const double fxp = px - 0.5, fyp = py - 0.5;
            const double bx = std::floor(fxp), by = std::floor(fyp);
            const double fx = fxp - bx, fy = fyp - by;
            const int x0 = clamp_to(static_cast<int>(bx), r.src_w), x1 = clamp_to(static_cast<int>(bx) + 1, r.src_w);
            const int y0 = clamp_to(static_cast<int>(by), r.src_h), y1 = clamp_to(static_cast<int>(by) + 1, r.src_h);
            const std::uint8_t* row0 = r.src + static_cast<std::ptrdiff_t>(y0) * r.src_step;
            const std::uint8_t* row1 = r.src + static_cast<std::ptrdiff_t>(y1) * r.src_step;
            const double top = row0[x0] + (row0[x1] - row0[x0]) * fx;
            const double bottom = row1[x0] + (row1[x1] - row1[x0]) * fx;
            const double val = top + (bottom - top) * fy;
            const int q = static_cast<int>(std::floor(val + 0.5));
            out[X] = static_cast<std::uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
        }
    }
}

}  // namespace zt_internal
