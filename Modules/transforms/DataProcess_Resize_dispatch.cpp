// The exported resize entry point. It lives apart from the single-thread form
// so that the band driver (thread_Parallel/MultiThread_Resize.cpp), which
// runs that form on each band, never calls back up to the entry point.
#include "DataProcess_Resize.h"
#include "entry_checks.h"
#include "thread_Parallel/MultiThread_Resize.h"

namespace {

using vframe_internal::half_up;
using vframe_internal::plane_addressable;

// A frame as the resize reads or writes it: the Y plane p.width x p.height,
// rows `pitch` apart; the chroma planes the truncated halves, rows
// (pitch + 1) / 2 apart (a chroma extent of 0 has nothing read or written).
// Its region lies inside it.
bool frame_addressable(const IMG_PARAM& p, const unsigned char* y, const unsigned char* u,
                       const unsigned char* v, int pitch) {
    if (!y || !u || !v || !vframe_internal::region_inside(p)) return false;
    if (!plane_addressable(y, p.width, p.height, pitch)) return false;
    const int cw = p.width / 2, ch = p.height / 2, cpitch = half_up(pitch);
    if (cw < 1 || ch < 1) return true;
    return plane_addressable(u, cw, ch, cpitch) && plane_addressable(v, cw, ch, cpitch);
}

}  // namespace

void Resize_dispatch(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                     unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd, int Ps,
                     IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp, int flag) {
    // Every plane is checked before any is written.
    if (!frame_addressable(S, srcY, srcU, srcV, Ps) || !frame_addressable(D, dstY, dstU, dstV, Pd))
        return;
    vframe_internal::without_exceptions([&] {
        if (flag == 1)
            Resize_YV12_Parallel(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
        else
            Resize_dispatch_SThread(dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp);
    });
}
