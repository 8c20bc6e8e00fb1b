// The exported rotate entry point. It lives apart from the single-thread form
// so that the band driver (thread_Parallel/MultiThread_Rotate.cpp), which runs
// that form on each band, never calls back up to the entry point, and a
// program using only the single-thread path does not pull in the worker pool.
#include "DataProcess_Rotate.h"
#include "entry_checks.h"
#include "thread_Parallel/MultiThread_Rotate.h"

namespace {

using vframe_internal::half_up;
using vframe_internal::plane_addressable;

// A YV12 frame of width x rows luma samples in rows `pitch` apart, the chroma
// planes of halved extents and pitch (rounded up).
bool frame_addressable(const unsigned char* y, const unsigned char* u, const unsigned char* v,
                       int width, int rows, int pitch) {
    const int cw = half_up(width), ch = half_up(rows), cpitch = half_up(pitch);
    return plane_addressable(y, width, rows, pitch) && plane_addressable(u, cw, ch, cpitch) &&
           plane_addressable(v, cw, ch, cpitch);
}

// The destination is w x h; a quarter turn reads an h x w source, the
// counter-clockwise one with rows of Ps bytes (columns Ps - h to Ps - 1).
bool turn_addressable(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                      unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                      int w, int h, int angle) {
    const bool quarter = angle == 90 || angle == 270;
    const int src_width = quarter ? h : w, src_rows = quarter ? w : h;
    const int src_row = angle == 90 ? Ps : src_width;
    return src_width <= src_row && frame_addressable(dstY, dstU, dstV, w, h, Pd) &&
           frame_addressable(srcY, srcU, srcV, src_row, src_rows, Ps);
}

}  // namespace

void Rotate_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     int w, int h, int angle, int flag) {
    // Every plane is checked before any is written.
    if (!turn_addressable(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle)) return;
    vframe_internal::without_exceptions([&] {
        if (flag == 1)
            Rotate_YV12_Parallel(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
        else
            Rotate_dispatch_SThread(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle);
    });
}
