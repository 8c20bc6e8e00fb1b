// Right-angle rotation of YV12 frames on the calling thread: the entry point,
// the plane loops over Y, U and V, and the plane kernels.
//
// Both quarter turns are transposes with the rows of one side walked backwards:
//   90:  D[y][x] = S[x][Ps-1-y]   source column Ps-1-y, source rows 0..w-1
//   270: D[y][x] = S[w-1-x][y]    source column y, source rows w-1..0
// and the half turn reverses rows. The byte-at-a-time plane kernels
// (rotate_90, rotate_180, rotate_270) walk one destination row per pass; the
// vector ones run the row kernels of one path (DataProcess_Rotate_rows.h)
// on whole vectors and tiles and finish rows and edges with the byte twins.
// Every load stays inside the source rectangle the byte kernels read and every
// store inside the w x h destination rectangle.
#include "DataProcess_Rotate.h"

#include <cstddef>

#include "DataProcess_Rotate_rows.h"
#include "DataProcess_planes.h"
#include "cpu_path.h"
#include "entry_checks.h"
#include "row_any.h"

namespace vframe_internal {

RotateRows rotate_rows(CpuPath path) {
    switch (path) {
        case CpuPath::kAvx2: return RotateRows{reverse_row_avx2, transpose_avx2};
        case CpuPath::kSsse3: return RotateRows{reverse_row_ssse3, transpose_sse2};
        case CpuPath::kSse2: return RotateRows{reverse_row_sse2, transpose_sse2};
        case CpuPath::kByte: break;
    }
    return RotateRows{reverse_row_c, transpose_c};
}

}  // namespace vframe_internal

namespace {

using std::ptrdiff_t;
using vframe_internal::CpuPath;
using vframe_internal::RotateRows;
using vframe_internal::VFRAME_ISA::any_row;

// The path of the kernels named for SSE2: the one in force, but never the
// byte path (every x86-64 processor has SSE2).
RotateRows vector_rows() {
    const CpuPath path = vframe_internal::cpu_path();
    return vframe_internal::rotate_rows(path == CpuPath::kByte ? CpuPath::kSse2 : path);
}

// Transposes the rows x cols input into cols x rows output: the vector form
// over whole tiles, the byte twin for the bottom rows and right columns left.
void transpose_plane(const RotateRows& k, const unsigned char* src, ptrdiff_t src_step,
                     unsigned char* dst, ptrdiff_t dst_step, int rows, int cols) {
    any_row<vframe_internal::kTransposeCols>(
        cols,
        [&](int cols_whole) {
            any_row<vframe_internal::kTransposeRows>(
                rows,
                [&](int rows_whole) {
                    k.transpose(src, src_step, dst, dst_step, rows_whole, cols_whole);
                },
                [&](int rows_whole, int n) {
                    vframe_internal::transpose_c(src + rows_whole * src_step, src_step,
                                                 dst + rows_whole, dst_step, n - rows_whole,
                                                 cols_whole);
                });
        },
        [&](int cols_whole, int n) {
            vframe_internal::transpose_c(src + cols_whole, src_step, dst + cols_whole * dst_step,
                                         dst_step, rows, n - cols_whole);
        });
}

// Input row j is source row j from source column Ps - h on (the row length
// the entry point reads as the source width); output row k is destination
// row h - 1 - k.
void turn90(const RotateRows& k, unsigned char* dst, const unsigned char* src, int Pd, int Ps,
            int w, int h) {
    if (w < 1 || h < 1) return;
    vframe_internal::turn90_rows(k, src + (Ps - h), Ps, dst, Pd, w, h, 0, h);
}

void turn270(const RotateRows& k, unsigned char* dst, const unsigned char* src, int Pd, int Ps,
             int w, int h) {
    if (w < 1 || h < 1) return;
    vframe_internal::turn270_rows(k, src, Ps, dst, Pd, w, h, 0, h);
}

void turn180(const RotateRows& k, unsigned char* dst, const unsigned char* src, int Pd, int Ps,
             int w, int h) {
    if (w < 1 || h < 1) return;
    vframe_internal::turn180_rows(k, src, Ps, dst, Pd, w, h, 0, h);
}

typedef void (*PlaneTurn)(const RotateRows&, unsigned char*, const unsigned char*, int, int, int,
                          int);
typedef void (*BytePlaneTurn)(unsigned char*, unsigned char*, int, int, int, int);

// Runs turn(dst, src, Pd, Ps, w, h) on Y, then U, then V with the chroma
// values halved, rounded up.
template <class Turn>
void for_each_plane(Turn&& turn, unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                    unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                    int w, int h) {
    turn(dstY, srcY, Pd, Ps, w, h);
    using vframe_internal::half_up;
    const int cPd = half_up(Pd), cPs = half_up(Ps), cw = half_up(w), ch = half_up(h);
    turn(dstU, srcU, cPd, cPs, cw, ch);
    turn(dstV, srcV, cPd, cPs, cw, ch);
}

// The plane loop of the vector path: the angle is compared with 270, 180 and
// 90 in that order; any other angle writes nothing.
void rotate_planes(const RotateRows& k, unsigned char* dstY, unsigned char* dstU,
                   unsigned char* dstV, unsigned char* srcY, unsigned char* srcU,
                   unsigned char* srcV, int Pd, int Ps, int w, int h, int angle) {
    PlaneTurn turn;
    if (angle == 270)
        turn = turn270;
    else if (angle == 180)
        turn = turn180;
    else if (angle == 90)
        turn = turn90;
    else
        return;
    for_each_plane([&](unsigned char* d, unsigned char* s, int pd, int ps, int pw,
                       int ph) { turn(k, d, s, pd, ps, pw, ph); },
                   dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h);
}

}  // namespace

namespace vframe_internal {

// Destination rows y0..y1 - 1 take source columns h - y1 .. h - 1 - y0: input
// row j is source row j from column h - y1 on; output row k is destination
// row y1 - 1 - k.
void turn90_rows(const RotateRows& k, const unsigned char* src, ptrdiff_t src_stride,
                 unsigned char* dst, ptrdiff_t dst_stride, int w, int h, int y0, int y1) {
    if (w < 1 || y1 <= y0) return;
    transpose_plane(k, src + (h - y1), src_stride,
                    dst + static_cast<ptrdiff_t>(y1 - 1) * dst_stride, -dst_stride, w, y1 - y0);
}

// Input row j is source row w - 1 - j from column y0 on; output row k is
// destination row y0 + k.
void turn270_rows(const RotateRows& k, const unsigned char* src, ptrdiff_t src_stride,
                  unsigned char* dst, ptrdiff_t dst_stride, int w, int /*h*/, int y0, int y1) {
    if (w < 1 || y1 <= y0) return;
    transpose_plane(k, src + static_cast<ptrdiff_t>(w - 1) * src_stride + y0, -src_stride,
                    dst + static_cast<ptrdiff_t>(y0) * dst_stride, dst_stride, w, y1 - y0);
}

// Destination row y is source row h - 1 - y reversed.
void turn180_rows(const RotateRows& k, const unsigned char* src, ptrdiff_t src_stride,
                  unsigned char* dst, ptrdiff_t dst_stride, int w, int h, int y0, int y1) {
    if (w < 1) return;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* s = src + static_cast<ptrdiff_t>(h - 1 - y) * src_stride;
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * dst_stride;
        any_row<kReverseStep>(
            w, [&](int whole) { k.reverse_row(s + (w - whole), d, whole); },
            [&](int whole, int n) { reverse_row_c(s, d + whole, n - whole); });
    }
}

}  // namespace vframe_internal

void rotate_90(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int y = 0; y < h; ++y) {
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * Pd;
        const unsigned char* s = src + (Ps - 1 - y);
        for (int x = 0; x < w; ++x) d[x] = s[static_cast<ptrdiff_t>(x) * Ps];
    }
}

void rotate_270(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int y = 0; y < h; ++y) {
        unsigned char* d = dst + static_cast<ptrdiff_t>(y) * Pd;
        const unsigned char* s = src + y;
        for (int x = 0; x < w; ++x) d[x] = s[static_cast<ptrdiff_t>(w - 1 - x) * Ps];
    }
}

void rotate_180(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    if (w < 1 || h < 1) return;
    for (int r = 0; r < h; ++r)
        vframe_internal::reverse_row_c(src + static_cast<ptrdiff_t>(r) * Ps,
                                       dst + static_cast<ptrdiff_t>(h - 1 - r) * Pd, w);
}

void rotate_90_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    turn90(vector_rows(), dst, src, Pd, Ps, w, h);
}

void rotate_270_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    turn270(vector_rows(), dst, src, Pd, Ps, w, h);
}

void rotate_180_vector_sse2(unsigned char* dst, unsigned char* src, int Pd, int Ps, int w, int h) {
    turn180(vector_rows(), dst, src, Pd, Ps, w, h);
}

// The plane loop of the byte path, with the same angle rule.
void rotate(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
            unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, int w, int h, int angle) {
    BytePlaneTurn turn;
    if (angle == 270)
        turn = rotate_270;
    else if (angle == 180)
        turn = rotate_180;
    else if (angle == 90)
        turn = rotate_90;
    else
        return;
    for_each_plane(turn, dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h);
}

void rotate_vector_sse2(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                        unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                        int Ps, int w, int h, int angle) {
    rotate_planes(vector_rows(), dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
}

// The path is chosen once: the byte plane kernels on the byte path, the
// vector plane loop with that path's row kernels on every other.
void Rotate_dispatch_SThread(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                             unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                             int Ps, int w, int h, int angle) {
    const CpuPath path = vframe_internal::cpu_path();
    if (path == CpuPath::kByte)
        rotate(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
    else
        rotate_planes(vframe_internal::rotate_rows(path), dstY, dstU, dstV, srcY, srcU, srcV, Pd,
                      Ps, w, h, angle);
}
