// The worker pool: workers parked in blocking pipe reads, woken by a 4-byte
// token; the batch's thread sees a job finish through the worker's state word.
#include "WorkThreadPool.h"

#include <cxxabi.h>
#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "pool_internal.h"

TWorkThreadPool g_work_thread_pool;

namespace {

enum : int { kCreated = 0, kIdle = 1, kBusy = 2, kQuit = 3, kExited = 4 };

// Bits of the pool's busy word. kHeld: one thread runs batches on the pool,
// stops or starts its workers, or keeps it still for a fork. kForking: a fork
// waits for the pool. kClosed: the pool's destructor has begun. A batch takes
// the pool only when the word is 0; otherwise its jobs run on its own thread.
enum : int { kHeld = 1, kForking = 2, kClosed = 4 };

constexpr int kDefaultThreads = 2;
constexpr int kMaxThreads = 64;

// The count the host chose, and whether a started pool may still run another.
std::atomic<int> g_requested_threads{kDefaultThreads};
std::atomic<bool> g_count_changed{false};

// The largest batch run_jobs_at_once was asked for, and the number of threads
// the process pool was last started for (the larger of that and the host's
// count); the second is read and written only by the thread holding the pool.
std::atomic<int> g_largest_asked{0};
int g_pool_width = 0;

// Longest spin of an idle worker before it blocks in its pipe read: a batch
// that follows within it is taken up without a wake-up of the thread.
constexpr long long kSpinCapNs = 50000;
std::atomic<long long> g_spin_cap_ns{kSpinCapNs};

std::atomic<vframe_internal::PoolPipeFn> g_pipe_fn{nullptr};
std::atomic<vframe_internal::PoolThreadCreateFn> g_thread_create_fn{nullptr};
std::atomic<vframe_internal::PoolReadFn> g_read_fn{nullptr};

int make_pipe(int fds[2]) {
    vframe_internal::PoolPipeFn fn = g_pipe_fn.load();
    return fn ? fn(fds) : pipe(fds);
}

int start_thread(pthread_t* id, const pthread_attr_t* attr, void* arg) {
    vframe_internal::PoolThreadCreateFn fn = g_thread_create_fn.load();
    return fn ? fn(id, attr, thread_dowork, arg) : pthread_create(id, attr, thread_dowork, arg);
}

ssize_t read_some(int fd, void* buf, size_t count) {
    vframe_internal::PoolReadFn fn = g_read_fn.load();
    return fn ? fn(fd, buf, count) : read(fd, buf, count);
}

// The state word is written by one thread and polled by another: release
// stores publish the job fields (or their clearing) written before them.
int load_state(const int* s) { return __atomic_load_n(s, __ATOMIC_ACQUIRE); }
void store_state(int* s, int v) { __atomic_store_n(s, v, __ATOMIC_RELEASE); }
bool swap_state(int* s, int expected, int desired) {
    return __atomic_compare_exchange_n(s, &expected, desired, false, __ATOMIC_ACQ_REL,
                                       __ATOMIC_ACQUIRE);
}

long long now_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

inline void cpu_relax() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// Watches an idle worker's state for at most budget_ns; returns the state
// once it is no longer idle, or idle when the time ran out.
int spin_while_idle(const int* state, long long budget_ns) {
    if (budget_ns <= 0) return kIdle;
    const long long end = now_ns() + budget_ns;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            const int s = load_state(state);
            if (s != kIdle) return s;
            cpu_relax();
        }
        if (now_ns() >= end) return kIdle;
    }
}

void close_channel(TCriticalSection* c) {
    if (!c) return;
    if (c->fd_read >= 0) close(c->fd_read);
    if (c->fd_write >= 0) close(c->fd_write);
    delete c;
}

struct ChannelCloser {
    void operator()(TCriticalSection* c) const { close_channel(c); }
};
using ChannelPtr = std::unique_ptr<TCriticalSection, ChannelCloser>;

void write_token(const TCriticalSection* c) {
    const unsigned char token[4] = {0, 0, 0, 0};
    // A pipe write of 4 bytes is all or nothing; only a signal can cut it short.
    while (write(c->fd_write, token, sizeof token) < 0 && errno == EINTR) {
    }
}

// Blocks until a whole token has been read. False when the read failed with
// anything but an interruption: the channel is unusable. A worker that blocked
// yields after each read (it was just woken); one that took its batch up
// while spinning reads a token that is already there and goes on at once.
bool read_token(int fd, bool yield = true) {
    unsigned char token[4];
    size_t got = 0;
    while (got < sizeof token) {
        const ssize_t r = read_some(fd, token + got, sizeof token - got);
        if (yield) sched_yield();
        if (r > 0) {
            got += static_cast<size_t>(r);
        } else if (r < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A worker whose channel failed ends here. A job the pool gave it in the
// meantime is still run, so the batch that waits for it completes; the batch
// thread accepts state 4 in place of 1.
void end_after_failed_read(TWorkThread* t) {
    for (;;) {
        const int s = load_state(&t->state);
        if (s == kBusy) {
            if (t->job_func) t->job_func(t->job_arg);
            t->job_func = nullptr;
            store_state(&t->state, kExited);
            return;
        }
        if (s == kQuit) {
            store_state(&t->state, kExited);
            return;
        }
        if (s == kExited || swap_state(&t->state, s, kExited)) return;
    }
}

// Takes the pool when it is free; acquire/release on the busy word also hands
// the channel sets from one thread that holds it to the next.
bool try_take(TWorkThreadPool& pool) {
    int expected = 0;
    return __atomic_compare_exchange_n(&pool.busy, &expected, kHeld, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

void let_go(TWorkThreadPool& pool) { __atomic_fetch_and(&pool.busy, ~kHeld, __ATOMIC_SEQ_CST); }

// Sets `bit`, which keeps every later batch away, waits for the thread that
// holds the pool to let it go and takes it. Only the destructor takes a closed
// pool: for a fork this returns false at once when the pool is closed.
bool take_when_free(TWorkThreadPool& pool, int bit) {
    __atomic_fetch_or(&pool.busy, bit, __ATOMIC_SEQ_CST);
    for (int looks = 0;; ++looks) {
        int seen = __atomic_load_n(&pool.busy, __ATOMIC_SEQ_CST);
        if ((seen & kClosed) && bit != kClosed) return false;
        if (!(seen & kHeld) && __atomic_compare_exchange_n(&pool.busy, &seen, seen | kHeld, false,
                                                           __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return true;
        if (looks < 64)
            sched_yield();
        else
            usleep(100);
    }
}

// Holds the pool's busy word for one thread's batches.
class BatchGuard {
public:
    explicit BatchGuard(TWorkThreadPool& pool) : pool_(pool), owned_(try_take(pool)) {}
    ~BatchGuard();
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;
    bool owned() const { return owned_; }

private:
    TWorkThreadPool& pool_;
    bool owned_;
};

// With the pool's batch flag held: a started pool whose count is not the one
// the host chose stops its workers, and the next work_execute starts anew.
void apply_count_change(TWorkThreadPool& pool) {
    g_count_changed.store(false);
    if (__atomic_load_n(&pool.initialised, __ATOMIC_ACQUIRE) == 0) return;
    if (pool.thread_count == g_requested_threads.load()) return;
    pool.free_threads();
    __atomic_store_n(&pool.initialised, 0, __ATOMIC_RELEASE);
}

// A change of count is applied by whichever thread holds the batch flag after
// it was made: the thread that made it when the pool is free, else the batch
// thread as it lets the flag go (the flag is tried again after the release,
// so a change made during the release is not missed).
void apply_pending_count_change() {
    TWorkThreadPool& pool = g_work_thread_pool;
    while (g_count_changed.load()) {
        if (!try_take(pool)) return;
        apply_count_change(pool);
        let_go(pool);
    }
}

BatchGuard::~BatchGuard() {
    if (!owned_) return;
    if (&pool_ == &g_work_thread_pool && g_count_changed.load()) apply_count_change(pool_);
    let_go(pool_);
    if (&pool_ == &g_work_thread_pool) apply_pending_count_change();
}

void run_inline(void (**funcs)(void*), int stride, void** args, int n) {
    for (int i = 0; i < n; ++i) funcs[static_cast<ptrdiff_t>(i) * stride](args[i]);
}

void run_batches(TWorkThreadPool& pool, void (**funcs)(void*), int stride, void** args, int n) {
    const int per_batch = static_cast<int>(pool.workers.size()) + 1;
    while (n > 0) {
        const int m = std::min(n, per_batch);
        pool.passel_work(funcs, stride, args, m);
        funcs += static_cast<ptrdiff_t>(m) * stride;
        args += m;
        n -= m;
    }
}

// Starts `count` workers for `pool`, whose thread_count is set: batch_threads
// becomes the smaller of thread_count and the live workers plus one, so a pool
// started wider than its count still runs the entry points' bands at the
// count. Everything that can fail to allocate is made, and handed to the pool
// (a swap, which cannot fail), before the first thread starts, so an
// out-of-memory failure leaves the pool as it was and no thread behind.
void start_workers(TWorkThreadPool& pool, int count) {
    const size_t n = static_cast<size_t>(std::max(count, 0));
    std::vector<TWorkThread> records(n, TWorkThread{});
    std::vector<TCriticalSection*> set_a(n, nullptr);
    std::vector<TCriticalSection*> set_b(n, nullptr);
    std::vector<ChannelPtr> made_a(n);
    std::vector<ChannelPtr> made_b(n);
    std::vector<std::unique_ptr<pthread_t>> ids(n);
    for (size_t k = 0; k < n; ++k) {
        made_a[k].reset(new TCriticalSection());
        made_b[k].reset(new TCriticalSection());
        ids[k].reset(new pthread_t());
    }
    pool.workers.swap(records);
    pool.channels_a.swap(set_a);
    pool.channels_b.swap(set_b);
    std::vector<TWorkThread>& workers = pool.workers;

    // Workers are packed from slot 0; one whose pipes or thread could not be
    // made is left out, so no batch ever waits for it.
    size_t live = 0;
    for (size_t k = 0; k < n; ++k) {
        if (made_a[k]->fd_read < 0 || made_b[k]->fd_read < 0) continue;
        TWorkThread& t = workers[live];
        t = TWorkThread{};
        t.cur_channel = made_a[k].get();
        t.spare_channel = made_b[k].get();
        t.state = kCreated;
        t.pool = &pool;
        t.thread_handle = ids[k].get();

        pthread_attr_t attr;
        pthread_attr_init(&attr);
        const int rc = start_thread(ids[k].get(), &attr, &t);
        pthread_attr_destroy(&attr);
        if (rc != 0) {
            t = TWorkThread{};
            continue;
        }
        ids[k].release();
        pool.channels_a[live] = made_a[k].release();
        pool.channels_b[live] = made_b[k].release();
        ++live;
        usleep(0);
    }
    // Erasing at the end moves none of the started records.
    workers.erase(workers.begin() + static_cast<std::ptrdiff_t>(live), workers.end());
    pool.channels_a.resize(live);
    pool.channels_b.resize(live);

    for (TWorkThread& t : pool.workers) swap_state(&t.state, kCreated, kIdle);
    const int width = std::min(static_cast<int>(live) + 1, std::max(pool.thread_count, 1));
    __atomic_store_n(&pool.batch_threads, width, __ATOMIC_RELEASE);
    __atomic_store_n(&pool.initialised, 1, __ATOMIC_RELEASE);
}

// Starts the process pool, held by the caller, for the host's count, with
// workers for the largest batch run_jobs_at_once was asked for if that is more.
void start_process_pool(TWorkThreadPool& pool) {
    pool.thread_count = g_requested_threads.load();
    const int width = std::max(pool.thread_count, g_largest_asked.load());
    start_workers(pool, width - 1);
    g_pool_width = width;
}

// fork() copies only the thread that calls it. Before the fork the pool is
// taken (a batch under way on another thread finishes first) so that the
// child's copy is still; the parent lets it go again after the fork. The child
// drops the records of workers it does not have, without joining them, and
// closes its copies of their pipes, so that it never writes to a pipe the
// parent's workers read: its first work_execute starts workers of its own.
// The child only closes descriptors and releases memory.
std::atomic<bool> g_fork_took_pool{false};

void pool_before_fork() { g_fork_took_pool.store(take_when_free(g_work_thread_pool, kForking)); }

void pool_after_fork_in_parent() {
    const int held = g_fork_took_pool.load() ? kHeld : 0;
    __atomic_fetch_and(&g_work_thread_pool.busy, ~(kForking | held), __ATOMIC_SEQ_CST);
}

void pool_after_fork_in_child() {
    // A pool whose destructor had begun stays closed.
    if (!g_fork_took_pool.load()) return;
    TWorkThreadPool& pool = g_work_thread_pool;
    const bool had_workers = !pool.workers.empty();
    for (TWorkThread& t : pool.workers) delete static_cast<pthread_t*>(t.thread_handle);
    pool.workers.clear();
    for (TCriticalSection* c : pool.channels_a) close_channel(c);
    for (TCriticalSection* c : pool.channels_b) close_channel(c);
    pool.channels_a.clear();
    pool.channels_b.clear();
    __atomic_store_n(&pool.batch_threads, 0, __ATOMIC_RELEASE);
    if (had_workers) __atomic_store_n(&pool.initialised, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&pool.busy, 0, __ATOMIC_SEQ_CST);
}

// Registered at load, after g_work_thread_pool is made; unloading the library
// removes the handlers again.
struct ForkHandlers {
    ForkHandlers() {
        pthread_atfork(pool_before_fork, pool_after_fork_in_parent, pool_after_fork_in_child);
    }
} g_fork_handlers;

}  // namespace

TCriticalSection::TCriticalSection() : fd_read(-1), fd_write(-1) {
    int fds[2];
    if (make_pipe(fds) != 0) {
        std::fputs(" create pipe faild ++++++++++++++++++++++\n", stdout);
        return;
    }
    fd_read = fds[0];
    fd_write = fds[1];
}

TWorkThreadPool::TWorkThreadPool() : initialised(0), thread_count(0), busy(0), batch_threads(0) {}

// At process exit other host threads may still make parallel calls. The pool is
// closed first, so that none of them takes it again, and stopped only once a
// batch under way has ended; the calls that follow run their jobs on their own
// thread and touch nothing the destructor releases.
TWorkThreadPool::~TWorkThreadPool() {
    take_when_free(*this, kClosed);
    free_threads();
    std::vector<TCriticalSection*>().swap(channels_a);
    std::vector<TCriticalSection*>().swap(channels_b);
    std::vector<TWorkThread>().swap(workers);
}

void TWorkThreadPool::inti_threads() {
    int count;
    if (thread_count <= 0) {
        thread_count = 2;
        count = 1;
    } else {
        count = thread_count - 1;
    }
    start_workers(*this, count);
}

void TWorkThreadPool::private_work_execute(void (**funcs)(void*), int stride, void** args, int n) {
    BatchGuard guard(*this);
    if (!guard.owned()) {
        run_inline(funcs, stride, args, n);
        return;
    }
    run_batches(*this, funcs, stride, args, n);
}

void TWorkThreadPool::passel_work(void (**funcs)(void*), int stride, void** args, int n) {
    if (n <= 0) return;
    if (n == 1) {
        funcs[0](args[0]);
        return;
    }

    // Job j goes to the j-th worker that is still alive. Only the workers
    // given a job are woken; each one's pair of channels is exchanged after
    // the batch, as the worker exchanges its own, so the others stay in step.
    // A worker still busy is one a shared batch woke that has not yet found
    // its batch done (see run_jobs_at_once): it goes idle without a job.
    int next_job = 1;
    size_t woken_end = 0;
    const size_t count = workers.size();
    for (size_t k = 0; k < count && next_job < n; ++k) {
        TWorkThread& t = workers[k];
        for (int looks = 0; load_state(&t.state) == kBusy; ++looks) {
            if (looks < 4096)
                cpu_relax();
            else
                sched_yield();
        }
        if (load_state(&t.state) != kIdle) continue;  // ended after a failed read
        t.job_func = funcs[static_cast<ptrdiff_t>(next_job) * stride];
        t.job_arg = args[next_job];
        if (!swap_state(&t.state, kIdle, kBusy)) continue;
        ++next_job;
        write_token(channels_a[k]);
        woken_end = k + 1;
    }

    // Jobs left without a worker run here after job 0. The workers are waited
    // for even when a job here throws: they still use the caller's arguments.
    std::exception_ptr failure;
    try {
        funcs[0](args[0]);
        for (int j = next_job; j < n; ++j) funcs[static_cast<ptrdiff_t>(j) * stride](args[j]);
    } catch (...) {
        failure = std::current_exception();
    }
    // A short spin first: the workers' bands end about when this one does,
    // and a yield on a loaded processor may give it away for a time slice.
    for (size_t k = 0; k < woken_end; ++k) {
        for (int looks = 0;; ++looks) {
            const int s = load_state(&workers[k].state);
            if (s == kIdle || s == kExited) break;
            if (looks < 4096)
                cpu_relax();
            else
                sched_yield();
        }
    }
    // A worker that had ended before the batch is never read from again; its
    // channels may be exchanged with the others.
    for (size_t k = 0; k < woken_end; ++k) std::swap(channels_a[k], channels_b[k]);
    if (failure) std::rethrow_exception(failure);
}

void TWorkThreadPool::free_threads() {
    __atomic_store_n(&batch_threads, 0, __ATOMIC_RELEASE);
    if (!workers.empty()) {
        for (TWorkThread& t : workers) {
            for (;;) {
                const int s = load_state(&t.state);
                if (s == kExited || (s == kIdle && swap_state(&t.state, kIdle, kQuit))) break;
                usleep(0);
            }
        }
        // The worker reads whichever channel is current for it; a token in both wakes it.
        for (size_t k = 0; k < workers.size(); ++k) {
            write_token(channels_a[k]);
            write_token(channels_b[k]);
        }
        for (TWorkThread& t : workers) {
            while (load_state(&t.state) != kExited) usleep(1000);
        }
        // Joined so that no worker still runs code of the library once this
        // returns (the library may be unloaded next).
        for (TWorkThread& t : workers) {
            pthread_t* id = static_cast<pthread_t*>(t.thread_handle);
            pthread_join(*id, nullptr);
            delete id;
            t.thread_handle = nullptr;
        }
    }
    workers.clear();
    for (TCriticalSection* c : channels_a) close_channel(c);
    for (TCriticalSection* c : channels_b) close_channel(c);
    channels_a.clear();
    channels_b.clear();
}

void do_work_end(TWorkThread* worker) {
    worker->job_func = nullptr;
    store_state(&worker->state, kIdle);
    std::swap(worker->cur_channel, worker->spare_channel);
}

void* thread_dowork(void* worker) {
    TWorkThread* t = static_cast<TWorkThread*>(worker);
    bool after_job = false;
    for (;;) {
        // A batch that comes while the worker spins is run before its token
        // is read (the token is written right after the state, and is read
        // after the job without waiting). The spin follows a job only and
        // lasts at most the cap (50 us), then the worker blocks in its read:
        // the next frame of a host that calls back to back finds it awake,
        // an idle pool costs nothing.
        const int seen = spin_while_idle(&t->state, after_job ? g_spin_cap_ns.load() : 0);
        if (seen == kQuit) {
            store_state(&t->state, kExited);
            return nullptr;
        }
        const bool early = seen == kBusy;
        if (!early) {
            if (!read_token(t->cur_channel->fd_read)) {
                end_after_failed_read(t);
                return nullptr;
            }
            if (load_state(&t->state) == kQuit) {
                store_state(&t->state, kExited);
                return nullptr;
            }
            store_state(&t->state, kBusy);
        }
        if (t->job_func) t->job_func(t->job_arg);
        after_job = true;
        if (early && !read_token(t->cur_channel->fd_read, false)) {
            t->job_func = nullptr;
            store_state(&t->state, kExited);
            return nullptr;
        }
        do_work_end(t);
    }
}

int CWorkThreadPool::best_work_count() {
    const int n = __atomic_load_n(&g_work_thread_pool.batch_threads, __ATOMIC_ACQUIRE);
    return n > 0 ? n : 1;
}

void CWorkThreadPool::work_execute(void (*func)(void*), void** args, int n) {
    TWorkThreadPool& pool = g_work_thread_pool;
    void (*funcs[1])(void*) = {func};
    BatchGuard guard(pool);
    if (!guard.owned()) {
        run_inline(funcs, 0, args, n);
        return;
    }
    if (g_count_changed.load()) apply_count_change(pool);
    if (__atomic_load_n(&pool.initialised, __ATOMIC_ACQUIRE) == 0) start_process_pool(pool);
    run_batches(pool, funcs, 0, args, n);
}

void CWorkThreadPool::work_execute_multi(void (**funcs)(void*), void** args, int n) {
    g_work_thread_pool.private_work_execute(funcs, 1, args, n);
}

namespace {

// The batch of run_jobs_at_once, shared by the thread that holds the pool and
// the workers it wakes: each of them claims a job of the mask (bit j: job j
// not yet taken) and runs it, until none is left. The thread that woke the
// k-th worker takes job 0 first, that worker job k, so that a host calling
// again and again gives each thread the same band of the frame while every
// thread is in time (the band's rows stay in that processor's caches); a job
// left by a worker that is late goes to whoever is free first. func and args
// are written before the mask is published and read only after a job of it
// is claimed, and the batch's thread reuses them only once all its jobs are
// done. A worker that wakes after its batch ended finds no job in the mask
// (or claims one of the next shared batch) and goes idle; the batch never
// waits for a wake-up.
struct SharedBatch {
    std::atomic<unsigned long long> unclaimed;
    std::atomic<int> done;
    void (*func)(void*);
    void** args;
};
SharedBatch g_shared_batch{};
// The job each worker takes first, by its slot; written by the batch's
// thread only while that worker is idle.
struct Claimer {
    SharedBatch* batch;
    int first;
};
Claimer g_claimers[kMaxThreads] = {};
// When the last shared batch ended (CLOCK_MONOTONIC, ns; 0 before the first).
std::atomic<long long> g_shared_batch_end_ns{0};

void run_job(SharedBatch& b, int j) {
    b.func(b.args[j]);
    b.done.fetch_add(1, std::memory_order_acq_rel);
}

void run_claimed_jobs(SharedBatch& b, int first) {
    const unsigned long long bit = 1ULL << first;
    if (b.unclaimed.fetch_and(~bit, std::memory_order_acq_rel) & bit) run_job(b, first);
    unsigned long long m = b.unclaimed.load(std::memory_order_acquire);
    while (m != 0) {
        const int j = __builtin_ctzll(m);
        if (!b.unclaimed.compare_exchange_weak(m, m & ~(1ULL << j), std::memory_order_acq_rel,
                                               std::memory_order_acquire))
            continue;
        run_job(b, j);
        m = b.unclaimed.load(std::memory_order_acquire);
    }
}

void run_claimed_jobs_of(void* claimer) {
    const Claimer c = *static_cast<const Claimer*>(claimer);
    run_claimed_jobs(*c.batch, c.first);
}

// How long a shared batch waits, in all, for workers of the last one to go idle.
constexpr long long kBusyWaitNs = 5000;

// One shared batch of n jobs on the process pool, held by the caller: up to
// n - 1 idle workers are woken, each with a token of its own, and this thread
// takes jobs with them; it returns once every job is done.
void run_shared_batch(TWorkThreadPool& pool, void (*func)(void*), void** args, int n) {
    SharedBatch& b = g_shared_batch;
    b.func = func;
    b.args = args;
    b.done.store(0, std::memory_order_relaxed);
    b.unclaimed.store(n >= 64 ? ~0ULL : (1ULL << n) - 1, std::memory_order_release);

    int woken = 0;
    unsigned long long woken_set = 0;  // at most 63 workers
    const size_t count = pool.workers.size();
    long long wait_until = 0;  // set at the first busy worker
    for (size_t k = 0; k < count && woken < n - 1; ++k) {
        TWorkThread& t = pool.workers[k];
        // Busy: woken by an earlier batch and not yet idle. One that ran a job
        // of the batch just before is idle within a microsecond (it reads its
        // token and goes idle); passed over, it would sit out this batch, and
        // this thread would run its band too. One still waking from its read
        // is waited for no longer than kBusyWaitNs in all, and left out.
        // Exited: its channel failed.
        if (load_state(&t.state) == kBusy) {
            if (wait_until == 0) wait_until = now_ns() + kBusyWaitNs;
            while (load_state(&t.state) == kBusy && now_ns() < wait_until) {
                for (int i = 0; i < 16; ++i) cpu_relax();
            }
        }
        if (load_state(&t.state) != kIdle) continue;
        g_claimers[k] = Claimer{&b, woken + 1};
        t.job_func = run_claimed_jobs_of;
        t.job_arg = &g_claimers[k];
        if (!swap_state(&t.state, kIdle, kBusy)) continue;
        ++woken;
        woken_set |= 1ULL << k;
        write_token(pool.channels_a[k]);
    }
    run_claimed_jobs(b, 0);
    for (int looks = 0; b.done.load(std::memory_order_acquire) < n; ++looks) {
        if (looks < 4096)
            cpu_relax();
        else
            sched_yield();
    }
    // As in passel_work: the woken workers' channels are exchanged, as each
    // of them exchanges its own when it goes idle.
    for (size_t k = 0; k < count; ++k)
        if (woken_set >> k & 1) std::swap(pool.channels_a[k], pool.channels_b[k]);
    g_shared_batch_end_ns.store(now_ns(), std::memory_order_relaxed);
}

}  // namespace

namespace vframe_internal {

bool pool_workers_spinning() {
    const long long end = g_shared_batch_end_ns.load(std::memory_order_relaxed);
    return end != 0 && now_ns() - end < g_spin_cap_ns.load();
}

void run_jobs_at_once(void (*func)(void*), void** args, int n) {
    void (*funcs[1])(void*) = {func};
    if (n <= 1) {
        run_inline(funcs, 0, args, n);
        return;
    }
    n = std::min(n, kMaxThreads);
    for (int seen = g_largest_asked.load(); seen < n;)
        if (g_largest_asked.compare_exchange_weak(seen, n)) break;

    TWorkThreadPool& pool = g_work_thread_pool;
    BatchGuard guard(pool);
    bool ready = guard.owned();
    if (ready) {
        // A pool that cannot be started (no memory) leaves the jobs to this thread.
        try {
            if (g_count_changed.load()) apply_count_change(pool);
            // A pool whose workers were stopped (free_threads) stays stopped.
            if (__atomic_load_n(&pool.initialised, __ATOMIC_ACQUIRE) != 0 && g_pool_width < n &&
                !pool.workers.empty()) {
                pool.free_threads();
                __atomic_store_n(&pool.initialised, 0, __ATOMIC_RELEASE);
            }
            if (__atomic_load_n(&pool.initialised, __ATOMIC_ACQUIRE) == 0) start_process_pool(pool);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            ready = false;
        }
    }
    if (!ready) {
        run_inline(funcs, 0, args, n);
        return;
    }
    run_shared_batch(pool, func, args, n);
}

}  // namespace vframe_internal

int SetThreadCount(int threads) {
    const int n = std::min(std::max(threads, 1), kMaxThreads);
    g_requested_threads.store(n);
    g_count_changed.store(true);
    apply_pending_count_change();
    return n;
}

int GetThreadCount(void) { return g_requested_threads.load(); }

namespace vframe_internal {

void set_pool_pipe_for_testing(PoolPipeFn fn) { g_pipe_fn.store(fn); }
void set_pool_thread_create_for_testing(PoolThreadCreateFn fn) { g_thread_create_fn.store(fn); }
void set_pool_read_for_testing(PoolReadFn fn) { g_read_fn.store(fn); }
void set_pool_spin_cap_for_testing(long long ns) { g_spin_cap_ns.store(ns < 0 ? kSpinCapNs : ns); }

std::vector<int> pool_descriptors(const TWorkThreadPool& pool) {
    std::vector<int> fds;
    for (const auto* set : {&pool.channels_a, &pool.channels_b}) {
        for (const TCriticalSection* c : *set) {
            if (!c) continue;
            fds.push_back(c->fd_read);
            fds.push_back(c->fd_write);
        }
    }
    return fds;
}

}  // namespace vframe_internal
