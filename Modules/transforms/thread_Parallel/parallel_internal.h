// Internal hooks of the band drivers, and through pool_internal.h those of
// the worker pool. Not installed, not exported: tests reach them by linking
// the static build of the library.
#ifndef VFRAME_PARALLEL_INTERNAL_H
#define VFRAME_PARALLEL_INTERNAL_H

#include <cstddef>
#include <vector>

#include "MultiThread_Resize.h"
#include "MultiThread_Rotate.h"
#include "WorkThreadPool.h"
#include "pool_internal.h"

namespace vframe_internal {

// Destination region rows at which the parallel resize starts its bands, for
// at most b bands: {0, c1, ..., D.roi_height}. Each band starts where the
// whole-frame mapping hits a source row exactly, luma and chroma; {0,
// D.roi_height} (one band) when no such rows split the region.
std::vector<int> resize_band_bounds(const IMG_PARAM& S, const IMG_PARAM& D, int b);

// True when b equal bands of source rows, each band's picture cut at its
// first row, give exactly the bytes of the whole-frame resize with this
// interpolation (the split that runs then; resize_band_bounds otherwise).
bool resize_split_is_exact(const IMG_PARAM& S, const IMG_PARAM& D, IMAGE_INTERPOLATION interp,
                           int b);

// The band records the parallel resize runs for at most b bands (one record
// covering the whole call when no split is exact).
std::vector<Resize_YV12_Parallel_WorkData> resize_band_records(
    unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
    unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, const IMG_PARAM& S,
    const IMG_PARAM& D, IMAGE_INTERPOLATION interp, int b);

// The band records the parallel rotation runs for b bands.
std::vector<Rotate_YV12_Parallel_WorkData> rotate_band_records(
    unsigned char* dstY, unsigned char* dstU, unsigned char* dstV, unsigned char* srcY,
    unsigned char* srcU, unsigned char* srcV, int Pd, int Ps, int w, int h, int angle, int b);

// Runs one pool batch with one job per band record, each given its record.
template <class Record>
void run_band_records(void (*job)(void*), std::vector<Record>& records) {
    std::vector<void*> args(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) args[k] = &records[k];
    CWorkThreadPool::work_execute(job, args.data(), static_cast<int>(args.size()));
}

}  // namespace vframe_internal

#endif  // VFRAME_PARALLEL_INTERNAL_H
