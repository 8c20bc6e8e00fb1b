// Internal hooks of the worker pool and the band drivers. Not installed, not
// exported: tests reach them by linking the static build of the library.
#ifndef VFRAME_PARALLEL_INTERNAL_H
#define VFRAME_PARALLEL_INTERNAL_H

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "MultiThread_Resize.h"
#include "MultiThread_Rotate.h"
#include "WorkThreadPool.h"

namespace vframe_internal {

// Stand-ins for the system calls the pool makes; nullptr restores the system's.
using PoolPipeFn = int (*)(int fds[2]);
using PoolThreadCreateFn = int (*)(pthread_t* id, const pthread_attr_t* attr,
                                   void* (*body)(void*), void* arg);
using PoolReadFn = ssize_t (*)(int fd, void* buf, size_t count);
void set_pool_pipe_for_testing(PoolPipeFn fn);
void set_pool_thread_create_for_testing(PoolThreadCreateFn fn);
// Used by the workers for their token reads (so it is called on worker threads).
void set_pool_read_for_testing(PoolReadFn fn);

// Every descriptor the pool's channels hold, channel set A first, then set B.
std::vector<int> pool_descriptors(const TWorkThreadPool& pool);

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
