// Bands of destination rows for the plane calls and their run on the worker
// pool. Luma bands start at even rows, so chroma band k of a plane of
// (h + 1) / 2 rows is rows [r0 / 2, (r1 + 1) / 2) for luma rows [r0, r1): the
// bands of a plane cover it once. Not installed, not exported.
#ifndef VFRAME_IMAGEAPI_IMAGE_BANDS_H
#define VFRAME_IMAGEAPI_IMAGE_BANDS_H

#include "../thread_Parallel/pool_internal.h"
#include "image_checks.h"

namespace vframe_internal {

// What a call's work is counted in: a resize in samples of the source crop
// and of the destination (luma and chroma), the turns, mirror, flip and the
// layout conversion in bytes read and written.
enum class BandWork { kResize, kBytes };

// Bands of a call that asks for `threads` threads, writes `rows` luma rows and
// has `work` to do: at most threads and rows / 2 (at least 1), and no band
// under the work that repays handing it to another thread (measured per kind
// of call with bench/bench_threads.cpp), so that a parallel call is never
// slower than the call on one thread. A worker parked in its read takes far
// longer to start than one still spinning after the last call (`awake`), so
// parked workers get bands of more work.
int image_band_count(int threads, int rows, long long work, BandWork kind, bool awake);
// The least work of a band of that kind (the built-in one, or the tests').
long long image_min_band_work(BandWork kind, bool awake);

// The bands of the calls' geometries: vframe_scale from a crop of sw x sh to
// dw x dh, and the calls that move a w x h frame's bytes (dst's sides).
int scale_band_count(int threads, int sw, int sh, int dw, int dh, bool awake);
int bytes_band_count(int threads, int w, int h, bool awake);
// The same for a call now: the pool's workers are asked whether they are
// awake only when the call has work for more than one band.
int scale_bands_now(int threads, int sw, int sh, int dw, int dh);
int bytes_bands_now(int threads, int w, int h);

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

// Test hooks. The minimum of work per band of either kind (0: any work makes
// a band; negative: the built-in ones);
// whether the scratch memory of vframe_scale is refused, as when it cannot
// be had.
void set_image_band_work_for_testing(long long samples);
void set_image_scratch_failure_for_testing(bool fail);
bool image_scratch_fails();

}  // namespace vframe_internal

#endif  // VFRAME_IMAGEAPI_IMAGE_BANDS_H
