// Parallel YV12 resize: source and destination are cut into bands of whole
// rows, one per pool thread, each resized with the whole frame's factors.
#include "MultiThread_Resize.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "../DataProcess_Resize.h"
#include "../entry_checks.h"
#include "WorkThreadPool.h"
#include "parallel_internal.h"

namespace {

int make_even(int v) { return v / 2 * 2; }

// The rows of one axis of the whole-frame resize, luma and chroma (halved with
// truncation, as the planar resize halves them).
struct RowGeometry {
    long long sy, sh, dy, dh;  // source and destination region: top row, rows
    long long p, q;            // reduced vertical ratio dh / sh = p / q
};

// Destination region row c (a multiple of p) starts a band when the chroma
// mapping also starts it on a whole source chroma row: band k's chroma rows
// then sample what the whole frame samples there.
bool chroma_starts_exactly(const RowGeometry& g, long long c) {
    const long long a = c / g.p * g.q;
    if ((g.dy + c) % 2 != 0) return false;
    const long long cc = (g.dy + c) / 2 - g.dy / 2;
    const long long ac = (g.sy + a) / 2 - g.sy / 2;
    return cc * (g.sh / 2) == ac * (g.dh / 2);
}

// Destination region rows [c0, c1) as one band: at least two rows each way
// (fewer resize nothing), and its chroma rows, halved from the band's own
// region, with the chroma ratio of the whole frame and ending where the next
// band's (or the frame's) chroma rows begin.
bool band_is_exact(const RowGeometry& g, long long c0, long long c1) {
    const long long rows = c1 - c0;
    const long long src_rows = rows / g.p * g.q;
    if (rows < 2 || src_rows < 2) return false;
    const long long end = c1 == g.dh ? g.dy / 2 + g.dh / 2 : (g.dy + c1) / 2;
    if ((g.dy + c0) / 2 + rows / 2 != end) return false;
    return (rows / 2) * (g.sh / 2) == (src_rows / 2) * (g.dh / 2);
}

}  // namespace

namespace vframe_internal {

// The bands give the bytes of the whole-frame resize when every band has the
// same even number of source and destination region rows, the chroma bands
// start on whole rows, and each band's source rows follow the previous band's.
bool resize_split_is_exact(const IMG_PARAM& S, const IMG_PARAM& D, IMAGE_INTERPOLATION interp,
                           int b) {
    if (b <= 1) return S.roi_height % 2 == 0 && D.roi_height % 2 == 0;
    const int step = 2 * b;
    if (S.height % step != 0 || S.roi_height % step != 0 || D.roi_height % step != 0) return false;
    if (D.roi_y % 2 != 0) return false;
    if (S.roi_y + S.roi_height / b != S.height / b) return false;
    // Bands between the first and the last keep the region's top row, so with
    // more than two bands they only join up for a region starting at row 0.
    if (b > 2 && S.roi_y != 0) return false;
    // Enlarging rows, the cubic filter of a later band's first rows reaches
    // the row above the band, which its picture does not hold.
    return !(interp == INTERPOLATION_CONVOLVE && D.roi_height > S.roi_height);
}

std::vector<int> resize_band_bounds(const IMG_PARAM& S, const IMG_PARAM& D, int b) {
    const std::vector<int> one{0, D.roi_height};
    // Every band's picture is the whole source plane, so the source region
    // must lie inside it (a clipped region would give the bands other rows).
    constexpr int kMaxRows = 1 << 20;  // keeps the ratio exact for the imaging library
    if (b <= 1 || S.roi_y < 0 || D.roi_y < 0 || S.roi_height < 4 || D.roi_height < 4 ||
        S.roi_height > kMaxRows || D.roi_height > kMaxRows ||
        static_cast<long long>(S.roi_y) + S.roi_height > S.height)
        return one;
    RowGeometry g{S.roi_y, S.roi_height, D.roi_y, D.roi_height, 0, 0};
    const long long common = std::gcd(g.sh, g.dh);
    g.p = g.dh / common;
    g.q = g.sh / common;
    // Rows at multiples of p are the ones the whole-frame mapping puts on a
    // source row exactly; of those, the ones whose chroma rows start exactly.
    std::vector<long long> starts;
    for (long long c = g.p; c < g.dh; c += g.p)
        if (chroma_starts_exactly(g, c)) starts.push_back(c);

    const int most =
        static_cast<int>(std::min<long long>(b, static_cast<long long>(starts.size()) + 1));
    for (int n = most; n >= 2; --n) {
        std::vector<int> bounds{0};
        bool ok = true;
        for (int k = 1; k < n && ok; ++k) {
            // The start nearest to this band's share of the rows that leaves
            // an exact band behind it.
            const long long want = (2 * k * g.dh + n) / (2 * n);
            const auto at = std::lower_bound(starts.begin(), starts.end(), want);
            const long long from = at - starts.begin();
            long long pick = -1;
            for (long long step = 0; step < 8 && pick < 0; ++step) {
                long long order[2] = {from + step, from - 1 - step};
                auto gap = [&](long long i) {
                    if (i < 0 || i >= static_cast<long long>(starts.size())) return -1LL;
                    const long long d = starts[static_cast<size_t>(i)] - want;
                    return d < 0 ? -d : d;
                };
                if (gap(order[1]) >= 0 && (gap(order[0]) < 0 || gap(order[1]) < gap(order[0])))
                    std::swap(order[0], order[1]);
                for (long long i : order) {
                    if (gap(i) < 0) continue;
                    const long long c = starts[static_cast<size_t>(i)];
                    if (c > bounds.back() && band_is_exact(g, bounds.back(), c)) {
                        pick = c;
                        break;
                    }
                }
            }
            if (pick < 0)
                ok = false;
            else
                bounds.push_back(static_cast<int>(pick));
        }
        if (ok && band_is_exact(g, bounds.back(), g.dh)) {
            bounds.push_back(D.roi_height);
            return bounds;
        }
    }
    return one;
}

std::vector<Resize_YV12_Parallel_WorkData> resize_band_records(
    unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
    unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, const IMG_PARAM& S,
    const IMG_PARAM& D, IMAGE_INTERPOLATION interp, int b) {
    if (!resize_split_is_exact(S, D, interp, b)) {
        // Bands that each see the whole source plane and cover region rows
        // the whole-frame mapping starts on a source row: the factors, the
        // sampled positions and the clamping at the plane's edges are those
        // of the whole frame. One band with the call's own geometry when no
        // such rows exist.
        const std::vector<int> bounds = resize_band_bounds(S, D, b);
        const int q = S.roi_height / std::gcd(S.roi_height, D.roi_height);
        const int p = D.roi_height / std::gcd(S.roi_height, D.roi_height);
        std::vector<Resize_YV12_Parallel_WorkData> records;
        for (size_t k = 0; k + 1 < bounds.size(); ++k) {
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
            if (bounds.size() > 2) {
                const int c0 = bounds[k], c1 = bounds[k + 1];
                r.S.roi_y = S.roi_y + c0 / p * q;
                r.S.roi_height = (c1 - c0) / p * q;
                r.D.roi_y = D.roi_y + c0;
                r.D.roi_height = c1 - c0;
            }
            r.interp = interp;
            records.push_back(r);
        }
        return records;
    }
    // The split into equal even bands of the source rows, each band's picture
    // cut at its first row.
    std::vector<Resize_YV12_Parallel_WorkData> records(static_cast<size_t>(b),
                                                       Resize_YV12_Parallel_WorkData{});
    const int hb = S.height / b;
    const int qs = make_even(S.roi_height / b);
    const int qd = make_even(D.roi_height / b);
    const ptrdiff_t src_chroma_band =
        static_cast<ptrdiff_t>(vframe_internal::half_up(Ps)) * ((hb + 1) / 2);
    const ptrdiff_t dst_cpitch = vframe_internal::half_up(Pd);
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
        r.dstU = dstU + vframe_internal::half_up(given) * dst_cpitch;
        r.dstV = dstV + vframe_internal::half_up(given) * dst_cpitch;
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
    const Resize_YV12_Parallel_WorkData* r =
        static_cast<const Resize_YV12_Parallel_WorkData*>(work);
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
