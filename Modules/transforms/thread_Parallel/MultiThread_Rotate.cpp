// Parallel right-angle rotation: the destination is cut into bands of whole
// rows, one per pool thread, each turned from the matching part of the source.
#include "MultiThread_Rotate.h"

#include <cstddef>
#include <vector>

#include "../DataProcess_Rotate.h"
#include "../entry_checks.h"
#include "WorkThreadPool.h"
#include "parallel_internal.h"

namespace vframe_internal {

std::vector<Rotate_YV12_Parallel_WorkData> rotate_band_records(
    unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
    unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, int w, int h, int angle, int b) {
    std::vector<Rotate_YV12_Parallel_WorkData> records(static_cast<size_t>(b),
                                                       Rotate_YV12_Parallel_WorkData{});
    // Band size: h / b rounded up to even, so every band but the last starts
    // on a chroma row boundary (in 64 bits: one band of INT_MAX rows rounds
    // up past it).
    const long long bs = (static_cast<long long>(h / b) + 1) / 2 * 2;
    {
        std::vector<int> heights(static_cast<size_t>(b));
        for (int k = 0; k < b - 1; ++k) {
            const long long top = k * bs;
            heights[k] = static_cast<int>((k + 1) * bs > h ? h - top : bs);
        }
        heights[b - 1] = static_cast<int>(h - (b - 1) * bs);

        using vframe_internal::half_up;
        const int ch = half_up(h);
        const ptrdiff_t dst_cpitch = half_up(Pd);
        const ptrdiff_t src_cpitch = half_up(Ps);
        for (int k = 0; k < b; ++k) {
            Rotate_YV12_Parallel_WorkData& r = records[k];
            const int top = static_cast<int>(k * bs);
            const int hk = heights[k];
            r.dstY = dstY + static_cast<ptrdiff_t>(top) * Pd;
            r.dstU = dstU + (top / 2) * dst_cpitch;
            r.dstV = dstV + (top / 2) * dst_cpitch;
            // Quarter turns select the band's source columns by moving the
            // plane start; the kernel adds Ps - 1 - y (90) or y (270) back.
            switch (angle) {
                case 90:
                    r.srcY = srcY - top;
                    r.srcU = srcU - top / 2;
                    r.srcV = srcV - top / 2;
                    break;
                case 270:
                    r.srcY = srcY + top;
                    r.srcU = srcU + top / 2;
                    r.srcV = srcV + top / 2;
                    break;
                case 180: {
                    const ptrdiff_t row = h - top - hk;
                    const ptrdiff_t crow = ch - top / 2 - half_up(hk);
                    r.srcY = srcY + row * Ps;
                    r.srcU = srcU + crow * src_cpitch;
                    r.srcV = srcV + crow * src_cpitch;
                    break;
                }
                default: break;
            }
            r.Pd = Pd;
            r.Ps = Ps;
            r.w = w;
            r.hk = hk;
            r.angle = angle;
        }
    }
    return records;
}

}  // namespace vframe_internal

void DECODE_YUYV_Parallel_callback(void* work) {
    const Rotate_YV12_Parallel_WorkData* r =
        static_cast<const Rotate_YV12_Parallel_WorkData*>(work);
    Rotate_dispatch_SThread(r->dstY, r->dstU, r->dstV, r->srcY, r->srcU, r->srcV, r->Pd, r->Ps,
                            r->w, r->hk, r->angle);
}

void Rotate_YV12_Parallel(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                          unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                          int Ps, int w, int h, int angle) {
    // Taken before the run: the first parallel call starts the pool inside it
    // and so runs as one band.
    const int b = CWorkThreadPool::best_work_count();
    std::vector<Rotate_YV12_Parallel_WorkData> records = vframe_internal::rotate_band_records(
        dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, w, h, angle, b);
    vframe_internal::run_band_records(DECODE_YUYV_Parallel_callback, records);
}
