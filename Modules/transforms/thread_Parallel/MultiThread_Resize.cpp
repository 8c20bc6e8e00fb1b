// Parallel YV12 resize: source and destination are cut into bands of whole
// rows, one per pool thread, each resized with the whole frame's factors.
#include "MultiThread_Resize.h"

#include <cstddef>
#include <vector>

#include "../DataProcess_Resize.h"
#include "WorkThreadPool.h"
#include "parallel_internal.h"

namespace {

int make_even(int v) { return v / 2 * 2; }

}  // namespace

namespace vframe_internal {

// The bands give the bytes of the whole-frame resize when every band has the
// same even number of source and destination region rows, the chroma bands
// start on whole rows, and each band's source rows follow the previous band's.
bool resize_split_is_exact(const IMG_PARAM& S, const IMG_PARAM& D, IMAGE_INTERPOLATION interp,
                           int b) {
    if (b <= 1) return S.roi_height % 2 == 0 && D.roi_height % 2 == 0;
    const int step = 2 * b;
    if (S.height % step != 0 || S.roi_height % step != 0 || D.roi_height % step != 0)
        return false;
    if (D.roi_y % 2 != 0) return false;
    if (S.roi_y + S.roi_height / b != S.height / b) return false;
    // Bands between the first and the last keep the region's top row, so with
    // more than two bands they only join up for a region starting at row 0.
    if (b > 2 && S.roi_y != 0) return false;
    // Enlarging rows, the cubic filter of a later band's first rows reaches
    // the row above the band, which its picture does not hold.
    return !(interp == INTERPOLATION_CONVOLVE && D.roi_height > S.roi_height);
}

std::vector<Resize_YV12_Parallel_WorkData> resize_band_records(
    unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
    unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, const IMG_PARAM& S,
    const IMG_PARAM& D, IMAGE_INTERPOLATION interp, int b) {
    if (!resize_split_is_exact(S, D, interp, b)) {
        // One band with the call's own geometry: the single-thread resize.
        Resize_YV12_Parallel_WorkData r{};
        r.dstY = dstY;
        r.dstU = dstU;
        r.dstV = dstV;
        r.srcY = srcY;
        r.srcU = srcU;
        r.srcV = srcV;
        r.Pd = Pd;
        r.Ps = Ps;
        r.S = S;
        r.S.data = nullptr;
        r.D = D;
        r.D.data = nullptr;
        r.interp = interp;
        return std::vector<Resize_YV12_Parallel_WorkData>(1, r);
    }

    std::vector<Resize_YV12_Parallel_WorkData> records(static_cast<size_t>(b),
                                                       Resize_YV12_Parallel_WorkData{});
    const int hb = S.height / b;
    const int qs = make_even(S.roi_height / b);
    const int qd = make_even(D.roi_height / b);
    const ptrdiff_t src_chroma_band = static_cast<ptrdiff_t>((Ps + 1) / 2) * ((hb + 1) / 2);
    const ptrdiff_t dst_cpitch = (Pd + 1) / 2;
    int given = 0;  // destination rows given to earlier bands
    for (int k = 0; k < b; ++k) {
        Resize_YV12_Parallel_WorkData& r = records[k];
        const bool last = k == b - 1;
        r.srcY = srcY + static_cast<ptrdiff_t>(k) * hb * Ps;
        r.srcU = srcU + k * src_chroma_band;
        r.srcV = srcV + k * src_chroma_band;
        r.S = S;
        r.S.data = nullptr;
        // The band's picture runs from its first row to the end of the source
        // plane: a filter next to the seam then reads the same rows (and the
        // same clamping at the plane's end) as the whole-frame resize.
        r.S.height = S.height - k * hb;
        r.S.roi_y = (last && k != 0) ? 0 : S.roi_y;
        r.S.roi_height = qs;

        const int rows = k == 0 ? make_even(D.roi_y + qd) : (last ? D.height - given : qd);
        r.dstY = dstY + static_cast<ptrdiff_t>(given) * Pd;
        r.dstU = dstU + ((given + 1) / 2) * dst_cpitch;
        r.dstV = dstV + ((given + 1) / 2) * dst_cpitch;
        r.D = D;
        r.D.data = nullptr;
        r.D.height = rows;
        r.D.roi_y = k == 0 ? D.roi_y : 0;
        r.D.roi_height = qd;

        r.Pd = Pd;
        r.Ps = Ps;
        r.interp = interp;
        given += rows;
    }
    return records;
}

}  // namespace vframe_internal

void Resize_YUYV_Parallel_callback(void* work) {
    const Resize_YV12_Parallel_WorkData* r = static_cast<const Resize_YV12_Parallel_WorkData*>(work);
    Resize_dispatch_SThread(r->dstY, r->dstU, r->dstV, r->srcY, r->srcU, r->srcV, r->Pd, r->Ps,
                            r->S, r->D, r->interp);
}

void Resize_YV12_Parallel(unsigned char* dstY, unsigned char* dstU, unsigned char* dstV,
                          unsigned char* srcY, unsigned char* srcU, unsigned char* srcV, int Pd,
                          int Ps, IMG_PARAM S, IMG_PARAM D, IMAGE_INTERPOLATION interp) {
    // Taken before the run: the first parallel call starts the pool inside it
    // and so runs as one band.
    const int b = CWorkThreadPool::best_work_count();
    std::vector<Resize_YV12_Parallel_WorkData> records = vframe_internal::resize_band_records(
        dstY, dstU, dstV, srcY, srcU, srcV, Pd, Ps, S, D, interp, b);
    vframe_internal::run_band_records(Resize_YUYV_Parallel_callback, records);
}
