// Rotation of one 8-bit plane about pixel centres. Destination pixel (X, Y)
// takes the source point p with
//   (X + 0.5, Y + 0.5) = (px cos a + py sin a + xs, -px sin a + py cos a + ys),
// sampled at (px - 0.5, py - 0.5), and is written only when p lies inside the
// source region.
#include <algorithm>
#include <cmath>
#include <cstring>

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

void transpose16_c(const std::uint8_t* const src[16], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 16; ++j) dst[i * dst_stride + j] = src[j][i];
}

void transpose32_c(const std::uint8_t* const src[32], std::uint8_t* dst, std::ptrdiff_t dst_stride, int n) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 32; ++j) dst[i * dst_stride + j] = src[j][i];
}

namespace {

// Right angle with whole shifts: every written pixel copies one source pixel,
// (sx, sy) = (X - xs, Y - ys) at 0 degrees, (ys - 1 - Y, X - xs) at 90,
// (xs - 1 - X, ys - 1 - Y) at 180 and (Y - ys, xs - 1 - X) at 270. The
// written pixels form one rectangle; rows move by copies and reversals, and
// quarter turns by 16 x 16 transposes.
bool rotate_permutation(const PlaneRotate& r) {
    double c, s;
    exact_cos_sin(r.angle, &c, &s);
    const int quarter = c == 1 ? 0 : s == 1 ? 1 : c == -1 ? 2 : s == -1 ? 3 : -1;
    const double lim = 1 << 30;
    if (quarter < 0 || !(std::fabs(r.x_shift) < lim) || !(std::fabs(r.y_shift) < lim) ||
        r.x_shift != std::floor(r.x_shift) || r.y_shift != std::floor(r.y_shift))
        return false;
    const long long xs = static_cast<long long>(r.x_shift), ys = static_cast<long long>(r.y_shift);
    // Ranges of X and Y whose source column and row fall inside the region.
    long long xa, xb, ya, yb;
    switch (quarter) {
        case 0: xa = xs + r.rx, xb = xa + r.rw, ya = ys + r.ry, yb = ya + r.rh; break;
        case 1: ya = ys - r.rx - r.rw, yb = ys - r.rx, xa = xs + r.ry, xb = xa + r.rh; break;
        case 2: xa = xs - r.rx - r.rw, xb = xs - r.rx, ya = ys - r.ry - r.rh, yb = ys - r.ry; break;
        default: ya = ys + r.rx, yb = ya + r.rw, xa = xs - r.ry - r.rh, xb = xs - r.ry; break;
    }
    xa = std::max<long long>(xa, r.dx), xb = std::min<long long>(xb, static_cast<long long>(r.dx) + r.dw);
    ya = std::max<long long>(ya, r.dy), yb = std::min<long long>(yb, static_cast<long long>(r.dy) + r.dh);
    if (xb <= xa || yb <= ya) return true;
    const int X0 = static_cast<int>(xa), X1 = static_cast<int>(xb), Y0 = static_cast<int>(ya),
              Y1 = static_cast<int>(yb);
    const int n = X1 - X0;
    const CpuPath path = cpu_path();
    const GeometryKernels k = geometry_kernels(path);
    auto src_at = [&](long long x, long long y) { return r.src + static_cast<std::ptrdiff_t>(y) * r.src_step + x; };
    auto dst_row = [&](int y) { return r.dst + static_cast<std::ptrdiff_t>(y) * r.dst_step; };
    if (quarter == 0 || quarter == 2) {
        for (int Y = Y0; Y < Y1; ++Y) {
            if (quarter == 0)
                std::memcpy(dst_row(Y) + X0, src_at(X0 - xs, Y - ys), static_cast<std::size_t>(n));
            else
                k.reverse_row(src_at(xs - X1, ys - 1 - Y), dst_row(Y) + X0, n);
        }
        return true;
    }
    // Quarter turns: destination row Y is source column sx(Y), destination
    // column X source row sy(X). Source columns are walked upwards, so at 90
    // degrees the destination rows go from Y1 - 1 down.
    const int rows = Y1 - Y0;
    const long long col0 = quarter == 1 ? ys - Y1 : Y0 - ys;
    std::uint8_t* d0 = quarter == 1 ? dst_row(Y1 - 1) : dst_row(Y0);
    const std::ptrdiff_t stride = quarter == 1 ? -r.dst_step : r.dst_step;
    auto sy = [&](int X) { return quarter == 1 ? X - xs : xs - 1 - X; };
    // Tiles of 64 destination columns by 256 destination rows keep both the
    // source rows and the destination lines of a tile in the near caches.
    constexpr int kTileX = 64, kTileY = 256;
    auto blocks = [&](int x_begin, int x_end, int block) {
        for (int xt = x_begin; xt < x_end; xt += kTileX) {
            const int xe = std::min(xt + kTileX, x_end);
            for (int i0 = 0; i0 < rows; i0 += kTileY) {
                const int ni = std::min(kTileY, rows - i0);
                for (int X = xt; X < xe; X += block) {
                    const std::uint8_t* src_rows[32];
                    for (int j = 0; j < block; ++j) src_rows[j] = src_at(col0 + i0, sy(X + j));
                    if (block == 32)
                        k.transpose32(src_rows, d0 + i0 * stride + X, stride, ni);
                    else
                        k.transpose16(src_rows, d0 + i0 * stride + X, stride, ni);
                }
            }
        }
    };
    // Whole blocks, then one more block ending at X1 that overlaps the last
    // one: the overlap is written twice with the same bytes, which keeps the
    // ragged columns out of the byte loop.
    // Blocks of 32 columns pay with AVX2 (two 16 x 16 tiles at once).
    const int block = path >= CpuPath::kAvx2 && n >= 32 ? 32 : 16;
    int x_blocks_end = X0;
    if (n >= block) {
        x_blocks_end = X0 + (n / block) * block;
        blocks(X0, x_blocks_end, block);
        if (x_blocks_end < X1) {
            blocks(X1 - block, X1, block);
            x_blocks_end = X1;
        }
    }
    for (int X = x_blocks_end; X < X1; ++X) {
        const std::uint8_t* in = src_at(col0, sy(X));
        for (int i = 0; i < rows; ++i) d0[i * stride + X] = in[i];
    }
    return true;
}

}  // namespace

void rotate_plane(const PlaneRotate& r) {
    if (!rotate_permutation(r)) rotate_plane_general(r);
}

void rotate_plane_general(const PlaneRotate& r) {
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
                const int sx = floor_int(px);
                const int sy = floor_int(py);
                out[X] = r.src[static_cast<std::ptrdiff_t>(sy) * r.src_step + sx];
                continue;
            }
            const double fxp = px - 0.5, fyp = py - 0.5;
            const double bx = floor_int(fxp), by = floor_int(fyp);
            const double fx = fxp - bx, fy = fyp - by;
            const int x0 = clamp_to(static_cast<int>(bx), r.src_w), x1 = clamp_to(static_cast<int>(bx) + 1, r.src_w);
            const int y0 = clamp_to(static_cast<int>(by), r.src_h), y1 = clamp_to(static_cast<int>(by) + 1, r.src_h);
            const std::uint8_t* row0 = r.src + static_cast<std::ptrdiff_t>(y0) * r.src_step;
            const std::uint8_t* row1 = r.src + static_cast<std::ptrdiff_t>(y1) * r.src_step;
            const double top = row0[x0] + (row0[x1] - row0[x0]) * fx;
            const double bottom = row1[x0] + (row1[x1] - row1[x0]) * fx;
            const double val = top + (bottom - top) * fy;
            const int q = floor_int(val + 0.5);
            out[X] = static_cast<std::uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
        }
    }
}

}  // namespace zt_internal
