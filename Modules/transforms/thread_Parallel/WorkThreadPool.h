// Process-wide pool of worker threads that runs batches of jobs: one job on the
// calling thread, the others on parked workers woken through pipes.
#ifndef VFRAME_WORKTHREADPOOL_H
#define VFRAME_WORKTHREADPOOL_H

#include <vector>

#include "../vframe_common.h"

// One wake-up channel: a pipe, read end then write end.
class VFRAME_API TCriticalSection {
public:
    TCriticalSection();
    int fd_read;
    int fd_write;
};

class TWorkThreadPool;

// One worker's record. Each worker holds a pointer to its own record, so the
// records never move once the workers are started.
struct VFRAME_API TWorkThread {
    void* thread_handle;          // storage for the worker's thread identifier
    int state;                    // 0 created, 1 idle, 2 assigned/running, 3 quit, 4 exited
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

    void inti_threads();
    void private_work_execute(void (**funcs)(void*), int stride, void** args, int n);
    void passel_work(void (**funcs)(void*), int stride, void** args, int n);
    void free_threads();

    int initialised;
    std::vector<TCriticalSection*> channels_a;
    std::vector<TCriticalSection*> channels_b;
    std::vector<TWorkThread> workers;
    int thread_count;
};

VFRAME_API extern TWorkThreadPool g_work_thread_pool;

class VFRAME_API CWorkThreadPool {
public:
    static int best_work_count();
    static void work_execute(void (*func)(void*), void** args, int n);
    static void work_execute_multi(void (**funcs)(void*), void** args, int n);
};

// Body of every worker thread.
VFRAME_API void* thread_dowork(void* worker);
// End-of-job step of a worker: job cleared, state idle, channels exchanged.
VFRAME_API void do_work_end(TWorkThread* worker);

#endif  // VFRAME_WORKTHREADPOOL_H
