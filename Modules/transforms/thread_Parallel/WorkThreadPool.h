// Process-wide pool of worker threads that runs batches of jobs: one job on the
// calling thread, the others on parked workers woken through pipes. The pool
// starts its workers on the first work_execute (one, unless the host chose
// another count with SetThreadCount) and stops (and joins) them when the
// library is unloaded or the process exits. At exit it first lets a batch that
// another thread runs end; calls made after it stopped run their jobs on their
// own thread. fork() waits for a batch that another thread runs; the child
// starts with an unstarted pool of its own (its first work_execute starts its
// workers) and the parent's pool goes on as before. A job must neither fork
// nor end the process. One thread's batches run at a time; a thread that finds
// the pool busy runs its jobs itself, in order, so hosts may call from several
// threads. A job that throws on the calling
// thread is rethrown once every worker is done; jobs on a worker must not
// throw. A worker that finishes a job watches its state for at most 50 us
// before it blocks in its read, so a batch that follows soon is taken up
// without a wake-up. The plane calls' batches (run_jobs_at_once) share one
// mask of jobs left: each thread takes its own job first, then any left, and
// the calling thread every job no worker has claimed, so such a batch never
// waits for a worker to wake. A batch wakes only the workers
// it gives a job. Hosts need none of this but SetThreadCount: Resize_dispatch
// and Rotate_dispatch with flag 1 use it, and the plane calls of
// vframe_image.h, whose VFRAME_THREADS(n) starts more workers when a call asks
// for more threads than the pool has (the count stays the host's).
#ifndef VFRAME_WORKTHREADPOOL_H
#define VFRAME_WORKTHREADPOOL_H

#include <vector>

#include "../vframe_common.h"

// One wake-up channel: a pipe, read end then write end (-1 when the pipe could
// not be created). The pool owns it and closes both ends at shut-down.
class VFRAME_API TCriticalSection {
public:
    TCriticalSection();
    int fd_read;
    int fd_write;
};

class TWorkThreadPool;

// One worker's record. Each worker holds a pointer to its own record, so the
// records never move once the workers are started. state is shared between
// the worker and the batch's thread and only accessed with release stores and
// acquire loads.
struct VFRAME_API TWorkThread {
    void* thread_handle;  // storage for the worker's thread identifier
    int state;            // 0 created, 1 idle, 2 assigned/running, 3 quit, 4 exited
    void (*job_func)(void*);
    void* job_arg;
    TCriticalSection* cur_channel;
    TCriticalSection* spare_channel;
    TWorkThreadPool* pool;
};

class VFRAME_API TWorkThreadPool {
public:
    TWorkThreadPool();
    ~TWorkThreadPool();

    // Starts thread_count - 1 workers (one when thread_count is not chosen);
    // a worker whose pipes or thread cannot be created is left out.
    void inti_threads();
    // Runs n jobs in batches of at most W + 1; job i calls funcs[i * stride].
    // A call that finds another batch running (another host thread, or a job
    // calling back into the pool) runs its jobs here, one after another.
    void private_work_execute(void (**funcs)(void*), int stride, void** args, int n);
    // Runs one batch of n jobs: job 0 here, the others on workers (those left
    // without one here, after job 0).
    void passel_work(void (**funcs)(void*), int stride, void** args, int n);
    // Stops the workers and releases the channels; later batches run here.
    void free_threads();

    int initialised;
    std::vector<TCriticalSection*> channels_a;
    std::vector<TCriticalSection*> channels_b;
    std::vector<TWorkThread> workers;
    int thread_count;
    // 0 when free. Bit 0 while one thread holds the pool (its batches, or a
    // fork); bit 1 while a fork waits for it; bit 2 once it is being destroyed.
    int busy;
    int batch_threads;  // W + 1 while the workers run, else 0; read by any thread
};

// The one pool of the process: zero-filled at load, destroyed at unload or exit.
VFRAME_API extern TWorkThreadPool g_work_thread_pool;

class VFRAME_API CWorkThreadPool {
public:
    // Jobs one batch runs at once: 1 before the pool is started, W + 1 after.
    static int best_work_count();
    // Starts the pool if needed, then runs n jobs of one function, job i on args[i].
    static void work_execute(void (*func)(void*), void** args, int n);
    // Runs n jobs, job i being funcs[i] on args[i]; never starts the pool.
    static void work_execute_multi(void (**funcs)(void*), void** args, int n);
};

// Sets the number of threads that run one batch, the calling thread included:
// 1 to 64, values outside clamped; returns the count now in force. The default
// is 2. A started pool with another count stops its workers as soon as no
// batch runs (a running batch finishes first); the next work_execute then
// starts the new number, and that parallel call, like the first one of the
// process, runs as one band. Safe from any thread at any time, also from a job.
extern "C" VFRAME_API int SetThreadCount(int threads);
// The count SetThreadCount set last (2 until it is called).
extern "C" VFRAME_API int GetThreadCount(void);

// Body of every worker thread.
VFRAME_API void* thread_dowork(void* worker);
// End-of-job step of a worker: job cleared, state idle, channels exchanged.
VFRAME_API void do_work_end(TWorkThread* worker);

#endif  // VFRAME_WORKTHREADPOOL_H
