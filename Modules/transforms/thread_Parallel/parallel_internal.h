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

// True when b bands of the resize split give exactly the bytes of the
// whole-frame resize with this interpolation.
bool resize_split_is_exact(const IMG_PARAM& S, const IMG_PARAM& D, IMAGE_INTERPOLATION interp,
                           int b);

// The band records the parallel resize runs for b bands (one record covering
// the whole call when the split would not be exact).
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
