// Internal calls and hooks of the worker pool. Not installed, not exported:
// the library's own callers and the tests (which link its static build).
#ifndef VFRAME_POOL_INTERNAL_H
#define VFRAME_POOL_INTERNAL_H

#include <pthread.h>
#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "WorkThreadPool.h"

namespace vframe_internal {

// Runs n jobs, job i being func(args[i]), as one batch on up to n threads, the
// calling thread included, whatever GetThreadCount() says: a pool that is not
// running is started here, and one started for fewer than n threads is
// stopped and started again with more (not one whose workers free_threads
// stopped, or that started none). The process pool keeps workers for the
// largest n asked for (up to 64) from then on; GetThreadCount() and the bands
// of the exported entry points stay those of the host's count. This thread and
// the idle workers it wakes (at most n - 1) take the jobs from one mask: job 0
// here and job k on the k-th worker first, then any job left; the call returns
// once every job is done, without waiting for a worker that is still waking
// (it finds no job and goes idle). When another thread
// holds the pool, or the pool cannot be started, every job runs here in order.
// Jobs must not throw.
void run_jobs_at_once(void (*func)(void*), void** args, int n);

// Whether a batch of run_jobs_at_once ended within the workers' spin (so that
// a batch now finds the workers it woke awake, not parked in their reads).
bool pool_workers_spinning();

// Stand-ins for the system calls the pool makes; nullptr restores the system's.
using PoolPipeFn = int (*)(int fds[2]);
using PoolThreadCreateFn = int (*)(pthread_t* id, const pthread_attr_t* attr, void* (*body)(void*),
                                   void* arg);
using PoolReadFn = ssize_t (*)(int fd, void* buf, size_t count);
void set_pool_pipe_for_testing(PoolPipeFn fn);
void set_pool_thread_create_for_testing(PoolThreadCreateFn fn);
// Used by the workers for their token reads (so it is called on worker threads).
void set_pool_read_for_testing(PoolReadFn fn);
// Longest spin of an idle worker before its blocking read, in nanoseconds
// (0: none; negative: the built-in 50 us), after each job. Read by the workers as they idle.
void set_pool_spin_cap_for_testing(long long ns);

// Every descriptor the pool's channels hold, channel set A first, then set B.
std::vector<int> pool_descriptors(const TWorkThreadPool& pool);

}  // namespace vframe_internal

#endif  // VFRAME_POOL_INTERNAL_H
