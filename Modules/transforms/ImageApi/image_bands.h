// Bands of destination rows for the plane calls and their run on the worker
// pool. Luma bands start at even rows, so chroma band k of a plane of
// (h + 1) / 2 rows is rows [r0 / 2, (r1 + 1) / 2) for luma rows [r0, r1): the
// bands of a plane cover it once. Not installed, not exported.
#ifndef VFRAME_IMAGEAPI_IMAGE_BANDS_H
#define VFRAME_IMAGEAPI_IMAGE_BANDS_H

#include "../thread_Parallel/pool_internal.h"
#include "image_checks.h"

namespace vframe_internal {

// Bands of a call that asks for `threads` threads, writes `rows` luma rows and
// moves about `work` samples (read and written): at most threads and rows / 2
// (at least 1), and no fewer than a minimum of work per band, so that a small
// frame is not spread over threads that cost more to wake than its work.
int image_band_count(int threads, int rows, long long work);

// Rows [r0, r1) of band k of b over a plane of `rows` rows, luma or chroma
// (the luma plane has luma_rows rows; a chroma plane half_up(luma_rows)).
struct RowRange {
    int r0, r1;
};
RowRange band_rows(int k, int b, int luma_rows, bool chroma);

// Pairs [p0, p1) of band k of b among `pairs` pairs (the flip in place).
RowRange band_pairs(int k, int b, int pairs);

// Runs band(k) for k = 0 .. b - 1 (b <= 64): on this thread for b = 1, else
// as one batch of the pool on up to b threads.
template <class Band>
void run_bands(int b, Band& band) {
    if (b <= 1) {
        band(0);
        return;
    }
    struct Job {
        Band* band;
        int k;
    };
    Job jobs[kMaxImageThreads];
    void* args[kMaxImageThreads];
    for (int k = 0; k < b; ++k) {
        jobs[k] = Job{&band, k};
        args[k] = &jobs[k];
    }
    run_jobs_at_once(
        [](void* p) {
            Job* j = static_cast<Job*>(p);
            (*j->band)(j->k);
        },
        args, b);
}

// Test hooks. The minimum of work per band (negative: the built-in one);
// whether the scratch memory of vframe_scale is refused, as when it cannot
// be had.
void set_image_band_work_for_testing(long long samples);
void set_image_scratch_failure_for_testing(bool fail);
bool image_scratch_fails();

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_IMAGE_BANDS_H
