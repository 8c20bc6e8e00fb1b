// The worker pool: batches, lazy start, shut-down, start-up and read failures,
// and calls from several host threads at once.
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "thread_Parallel/WorkThreadPool.h"
#include "pool_test_support.h"
#include "thread_Parallel/parallel_internal.h"

using namespace std::chrono_literals;
using pool_test::Checks;
using pool_test::fd_is_open;
using pool_test::thread_count_of_process;
using pool_test::Watchdog;

namespace {

// Compared byte for byte with the captured standard output, one copy for each pipe that fails, so
// its spelling, leading space and newline must match what the pool prints.
const char kPipeLine[] = " create pipe faild ++++++++++++++++++++++\n";

// thread_handle points at a pthread_t, which is returned by value. Index k is unchecked, so
// callers first make sure the worker exists. Worker k runs position k + 1 of a batch, since
// position 0 belongs to the caller.
pthread_t worker_thread(const TWorkThreadPool& pool, size_t k) {
    return *static_cast<pthread_t*>(pool.workers[k].thread_handle);
}

// One job's trace: when it started and ended on a shared clock, on which
// thread, and how often it ran.
struct Job {
    // A tick counter shared by the jobs of one JobSet, giving order and not time. Two jobs run one
    // after the other read 0, 1 and then 2, 3; if they overlap, the second one's start is below
    // the first one's end.
    std::atomic<int>* clock = nullptr;
    // Stays at -1 for a job that never ran, so a check that start is greater than an earlier end
    // fails for it, even against the initial end of -1.
    int start = -1;
    int end = -1;
    // A plain int written on whichever thread runs the job. Tests read it after the batch call has
    // returned, so they rely on that call having waited for the job.
    int runs = 0;
    pthread_t thread{};
    int pause_us = 0;
};

// Has the function type the pool expects. The argument must point to a Job whose clock is set,
// which the JobSet constructor takes care of.
void record_job(void* p) {
    Job* j = static_cast<Job*>(p);
    j->start = j->clock->fetch_add(1);
    j->thread = pthread_self();
    ++j->runs;
    if (j->pause_us) std::this_thread::sleep_for(std::chrono::microseconds(j->pause_us));
    // Taken last, so the interval from start to end encloses the pause and a paused job visibly
    // overlaps whatever runs beside it.
    j->end = j->clock->fetch_add(1);
}

// Owns the jobs, their clock and the argument array handed to the pool. Both args and each job's
// clock pointer hold addresses inside this object, so jobs must not be resized after construction;
// the atomic member already rules out copying.
struct JobSet {
    std::atomic<int> clock{0};
    std::vector<Job> jobs;
    std::vector<void*> args;
    explicit JobSet(int n, int pause_us = 0) : jobs(static_cast<size_t>(n)) {
        for (Job& j : jobs) {
            j.clock = &clock;
            j.pause_us = pause_us;
            args.push_back(&j);
        }
    }
};

// Ignores its argument, so tests can pass arrays of null pointers, or a null array with n = 0,
// just to start or exercise the pool.
void no_op(void*) {}

// ---- system call stand-ins -------------------------------------------------

std::atomic<int> g_pipe_calls{0};
std::atomic<unsigned> g_pipe_fail_mask{0};  // bit i fails pipe call i + 1
// Guards g_made_fds, since the pipe hook may be called from a thread other than the one that
// clears the list.
std::mutex g_made_mutex;
// Both ends of each pipe that was really made. Tests compare it with the descriptors the pool
// still holds, to find any that were left open or closed too early.
std::vector<int> g_made_fds;

// Calls are numbered from 0 for the mask, so mask 0x8 lets three pipes through and fails the
// fourth. A failed call leaves fds untouched and records nothing.
int pipe_failing(int fds[2]) {
    const int call = g_pipe_calls.fetch_add(1);
    // The bound keeps the shift below the width of the mask, as a shift by 32 or more is
    // undefined. Calls from the 33rd on go straight to pipe.
    if (call < 32 && (g_pipe_fail_mask.load() >> call) & 1u) {
        errno = EMFILE;
        return -1;
    }
    const int rc = pipe(fds);
    if (rc == 0) {
        std::lock_guard<std::mutex> lock(g_made_mutex);
        g_made_fds.push_back(fds[0]);
        g_made_fds.push_back(fds[1]);
    }
    return rc;
}

std::atomic<int> g_thread_calls{0};
// Same layout as the pipe mask: bit i fails thread creation i + 1, so 0x2 starts the first worker
// and refuses the second.
std::atomic<unsigned> g_thread_fail_mask{0};

int thread_create_failing(pthread_t* id, const pthread_attr_t* attr, void* (*body)(void*),
                          void* arg) {
    const int call = g_thread_calls.fetch_add(1);
    if (call < 32 && (g_thread_fail_mask.load() >> call) & 1u) return EAGAIN;
    return pthread_create(id, attr, body, arg);
}

std::atomic<int> g_tokens_read{0};

// Counts after the real read has returned data, so a worker blocked on its pipe adds nothing, and
// neither does a failure or end of file.
ssize_t read_counting(int fd, void* buf, size_t n) {
    const ssize_t r = read(fd, buf, n);
    if (r > 0) g_tokens_read.fetch_add(1);
    return r;
}

// Every read is interrupted a few times before it reaches the pipe.
std::atomic<int> g_interruptions{0};
// Held per thread, so each worker goes through its own three interruptions whatever the other
// threads are reading.
thread_local int t_pending_interruptions = 0;

// Three calls in a row fail with EINTR and the fourth reaches the pipe and resets the count, so a
// worker must retry three times for each read it completes.
ssize_t read_interrupted(int fd, void* buf, size_t n) {
    if (t_pending_interruptions < 3) {
        ++t_pending_interruptions;
        g_interruptions.fetch_add(1);
        errno = EINTR;
        return -1;
    }
    t_pending_interruptions = 0;
    return read(fd, buf, n);
}

// Read call number g_fail_from (counted from 1 since the hook was set, on the
// workers of the pool under test) and every later one fail with EIO; when g_fail_when_assigned is
// set, the failing call first waits until the pool has given that worker a job. Set before the pool
// starts, so that no read is already under way when the count begins.
std::atomic<int> g_read_calls{0};
// The default is far above any call number a test reaches, so no read fails until a test lowers
// it.
std::atomic<int> g_fail_from{1 << 30};
// Points into a pool's workers vector, so it can be set only once that pool has started, and the
// vector must not change while it is in use.
std::atomic<TWorkThread*> g_fail_when_assigned{nullptr};
// Lets a test tell a worker that gave up after one EIO from one that kept reading.
std::atomic<int> g_failed_reads{0};

// True on a worker of the process's own pool, which an earlier test may have
// started: such a worker goes back to its pipe when its spin after a batch
// ends, which can be after the next test has set the hook.
bool on_process_pool_worker() {
    // Finds the calling thread by comparing handles. Entries without a handle are skipped, because
    // the handle is dereferenced for the comparison.
    for (const TWorkThread& t : g_work_thread_pool.workers)
        if (t.thread_handle &&
            pthread_equal(*static_cast<pthread_t*>(t.thread_handle), pthread_self()))
            return true;
    return false;
}

ssize_t read_failing(int fd, void* buf, size_t n) {
    if (on_process_pool_worker()) return read(fd, buf, n);  // not the pool under test
    // fetch_add returns the old value, so adding 1 gives this call's number. With g_fail_from at
    // 2, call 1 goes to the pipe and call 2, no longer below the limit, fails.
    if (g_read_calls.fetch_add(1) + 1 < g_fail_from.load()) return read(fd, buf, n);
    // Holds the failing call back until the worker's state is 2, meaning a job is assigned, which
    // makes the overlap of failure and assignment certain instead of a matter of timing.
    if (TWorkThread* t = g_fail_when_assigned.load()) {
        while (__atomic_load_n(&t->state, __ATOMIC_ACQUIRE) != 2) std::this_thread::yield();
    }
    g_failed_reads.fetch_add(1);
    errno = EIO;
    return -1;
}

// Gives each test the real system calls and cleared counters. The hooks and counters are globals
// of the process, so one left set would leak into the next test.
class PoolTest : public ::testing::Test {
protected:
    // Done before as well as after each test, so a test does not depend on how the previous one
    // ended.
    void SetUp() override { reset_hooks(); }
    void TearDown() override { reset_hooks(); }
    // g_tokens_read and g_interruptions are not cleared here; the tests that read them set them to
    // zero themselves.
    static void reset_hooks() {
        vframe_internal::set_pool_pipe_for_testing(nullptr);
        vframe_internal::set_pool_thread_create_for_testing(nullptr);
        vframe_internal::set_pool_read_for_testing(nullptr);
        g_pipe_calls = 0;
        g_pipe_fail_mask = 0;
        g_thread_calls = 0;
        g_thread_fail_mask = 0;
        g_fail_when_assigned = nullptr;
        g_read_calls = 0;
        g_fail_from = 1 << 30;
        g_failed_reads = 0;
        std::lock_guard<std::mutex> lock(g_made_mutex);
        g_made_fds.clear();
    }
};

// Polls each millisecond and returns the last state seen. On a timeout that is the state the
// worker is stuck in, so comparing the result with the wanted one also prints the actual one.
int wait_for_state(const TWorkThread& t, int want, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int s;
    // The state is loaded before the clock is looked at, so it is read at least once even with a
    // limit of zero.
    while ((s = __atomic_load_n(&t.state, __ATOMIC_ACQUIRE)) != want &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    return s;
}

// ---- the process-wide pool, each check in a fresh process -------------------

TEST_F(PoolTest, BestWorkCountIsOneUntilTheFirstRunThenTwo) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        // Taken in the child before the pool exists, so the later difference counts pool threads
        // alone.
        const int threads_before = thread_count_of_process();
        c.expect(CWorkThreadPool::best_work_count() == 1, "1 before the first run");
        JobSet none(1);
        // A batch of zero jobs still starts the pool; several tests below use this to have a
        // worker ready without running a job.
        CWorkThreadPool::work_execute(record_job, none.args.data(), 0);
        c.expect(none.jobs[0].runs == 0, "n = 0 runs nothing");
        c.expect(CWorkThreadPool::best_work_count() == 2, "2 after the first run");
        c.expect(g_work_thread_pool.initialised == 1, "initialised");
        c.expect(g_work_thread_pool.thread_count == 2, "thread count 2");
        c.expect(g_work_thread_pool.workers.size() == 1, "one worker");
        // The thread count of 2 includes the caller, so start-up adds one thread and not two.
        c.expect(thread_count_of_process() == threads_before + 1, "one thread started");
        for (int fd : vframe_internal::pool_descriptors(g_work_thread_pool))
            c.expect(fd_is_open(fd), "channel descriptor open");
        // One worker has two channels, A and B, and each is a pipe with two ends, which makes
        // four.
        c.expect(vframe_internal::pool_descriptors(g_work_thread_pool).size() == 4,
                 "four descriptors");
        return c.failures;
    });
}

// A batch asked for more threads than the host's count starts workers for it
// on an unstarted pool and grows a started one, without changing the count or
// the entry points' bands; a batch wakes only the workers it gives a job.
TEST_F(PoolTest, AWideBatchGrowsThePoolAndKeepsTheHostsCount) {
    // The body runs in a child process, because it changes the width of the process-wide pool for
    // good and needs that pool unstarted at first.
    pool_test::expect_in_fresh_process([] {
        Checks c;
        // Counts threads by linear search with pthread_equal, since pthread_t is an opaque type
        // with no portable ordering or equality operator.
        const auto distinct_threads = [](const JobSet& set) {
            std::vector<pthread_t> seen;
            for (const Job& j : set.jobs) {
                bool known = false;
                for (pthread_t t : seen) known = known || pthread_equal(t, j.thread);
                if (!known) seen.push_back(j.thread);
            }
            return seen.size();
        };
        const auto all_ran_once = [](const JobSet& set) {
            for (const Job& j : set.jobs)
                if (j.runs != 1) return false;
            return true;
        };
        JobSet five(5, 20000);
        vframe_internal::run_jobs_at_once(record_job, five.args.data(), 5);
        c.expect(all_ran_once(five), "every job of five ran once");
        c.expect(distinct_threads(five) == 5, "five jobs on five threads");
        // The caller runs one of the five jobs itself, so five threads need four workers.
        c.expect(g_work_thread_pool.workers.size() == 4, "four workers");
        c.expect(GetThreadCount() == 2, "the count stays 2");
        c.expect(CWorkThreadPool::best_work_count() == 2, "the entry points' bands stay 2");
        // Kept to show later that a second batch of five reuses the running workers: a restart
        // would put a new thread in place of this one.
        const pthread_t first_worker = worker_thread(g_work_thread_pool, 0);

        // Batches of two wake one worker each; the others stay in step.
        vframe_internal::set_pool_read_for_testing(read_counting);
        JobSet warm(2);
        vframe_internal::run_jobs_at_once(record_job, warm.args.data(), 2);
        // Returns once the worker has read its token and gone idle.
        CWorkThreadPool::work_execute(record_job, warm.args.data(), 2);
        // Cleared after the warm-up, so that tokens from the earlier batches are not counted
        // against the loop below.
        g_tokens_read = 0;
        // Each round makes one shared batch and one entry-point batch. The entry-point ones
        // account for at least 50 tokens and the shared ones for up to 50 more, hence the range 50
        // to 100; waking all four workers would give far more.
        for (int i = 0; i < 50; ++i) {
            JobSet two(2);
            vframe_internal::run_jobs_at_once(record_job, two.args.data(), 2);
            CWorkThreadPool::work_execute(record_job, two.args.data(), 2);
            // Both calls use the same two jobs, so job 1 must have run once for each of them.
            c.expect(two.jobs[1].runs == 2, "job 1 of two ran on each call");
        }
        // The entry points' batch wakes its worker each time; the shared batch
        // wakes it unless it is still busy going idle after the last one.
        c.expect(g_tokens_read.load() >= 50 && g_tokens_read.load() <= 100,
                 "at most one worker woken per batch of two");
        JobSet again(5, 20000);
        vframe_internal::run_jobs_at_once(record_job, again.args.data(), 5);
        c.expect(all_ran_once(again) && distinct_threads(again) == 5, "five threads again");
        c.expect(pthread_equal(worker_thread(g_work_thread_pool, 0), first_worker),
                 "a batch within the width starts nothing");

        // Wider: stopped and started again; the host's new count keeps the width.
        JobSet seven(7, 20000);
        vframe_internal::run_jobs_at_once(record_job, seven.args.data(), 7);
        c.expect(all_ran_once(seven) && distinct_threads(seven) == 7, "seven on seven threads");
        c.expect(g_work_thread_pool.workers.size() == 6, "six workers");
        // The new count is below the current width of seven threads. The pool keeps its six
        // workers, while the entry points go by the host's count of 3.
        SetThreadCount(3);
        JobSet three(3);
        CWorkThreadPool::work_execute(record_job, three.args.data(), 3);
        c.expect(CWorkThreadPool::best_work_count() == 3,
                 "the entry points' bands follow the count");
        c.expect(g_work_thread_pool.workers.size() == 6, "the largest width is kept");
        c.expect(GetThreadCount() == 3, "the count is the host's");
        return c.failures;
    });
}

// work_execute_multi does not start the pool itself. On an unstarted pool it falls back to running
// the jobs one after another on the calling thread.
TEST_F(PoolTest, MultiOnANeverStartedPoolRunsEveryJobHereInOrder) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        const int threads_before = thread_count_of_process();
        // Static, because the member functions of the local struct cannot reach automatic
        // variables of the enclosing function.
        static std::vector<int> order;
        static pthread_t caller;
        caller = pthread_self();
        struct Tag {
            static void f0(void*) { hit(0); }
            static void f1(void*) { hit(1); }
            static void f2(void*) { hit(2); }
            static void hit(int i) {
                // A job that ran on another thread leaves a wrong number: f2 records 2 on the
                // caller but -200 elsewhere, so a single comparison covers both order and thread.
                order.push_back(i * (pthread_equal(pthread_self(), caller) ? 1 : -100));
            }
        };
        // Out of numeric order and with repeats, so the expected 2, 0, 1, 1, 0 can come only from
        // calling each entry at its own position.
        void (*funcs[5])(void*) = {Tag::f2, Tag::f0, Tag::f1, Tag::f1, Tag::f0};
        void* args[5] = {};
        CWorkThreadPool::work_execute_multi(funcs, args, 5);
        c.expect((order == std::vector<int>{2, 0, 1, 1, 0}), "jobs in order on the caller");
        c.expect(g_work_thread_pool.initialised == 0, "pool not started");
        c.expect(g_work_thread_pool.workers.empty(), "no worker");
        c.expect(CWorkThreadPool::best_work_count() == 1, "still one thread per batch");
        c.expect(thread_count_of_process() == threads_before, "no thread started");
        return c.failures;
    });
}

TEST_F(PoolTest, FacadeWithAWorkerThatCannotStartRunsEverythingHere) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        // Set inside the body, as the child is a new process and would not see hooks installed by
        // its parent.
        vframe_internal::set_pool_thread_create_for_testing(thread_create_failing);
        // Sets all 32 bits, so the first 32 thread creations fail, far more than this start-up
        // attempts.
        g_thread_fail_mask = ~0u;
        JobSet set(3);
        CWorkThreadPool::work_execute(record_job, set.args.data(), 3);
        c.expect(g_work_thread_pool.initialised == 1, "start-up ran");
        c.expect(g_work_thread_pool.workers.empty(), "the worker is left out");
        // The figure follows the workers that are really running, so callers do not split their
        // work for a thread that is not there.
        c.expect(CWorkThreadPool::best_work_count() == 1, "one thread per batch");
        for (size_t i = 0; i < set.jobs.size(); ++i) {
            c.expect(set.jobs[i].runs == 1, "job ran once");
            c.expect(pthread_equal(set.jobs[i].thread, pthread_self()), "job ran here");
            // With one thread the jobs must not overlap: the three jobs take ticks 0 and 1, 2 and
            // 3, 4 and 5, and each start lies above the end before it.
            if (i) c.expect(set.jobs[i].start > set.jobs[i - 1].end, "jobs in order");
        }
        return c.failures;
    });
}

TEST_F(PoolTest, ShutDownOfTheProcessPoolClosesItsDescriptorsAndStaysStopped) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        const int threads_before = thread_count_of_process();
        JobSet warm(2);
        CWorkThreadPool::work_execute(record_job, warm.args.data(), 2);
        // Collected before the shut-down, because free_threads empties the lists from which the
        // descriptors could be found.
        const std::vector<int> fds = vframe_internal::pool_descriptors(g_work_thread_pool);
        c.expect(fds.size() == 4, "four descriptors");
        g_work_thread_pool.free_threads();
        for (int fd : fds) c.expect(!fd_is_open(fd), "descriptor closed");
        // A joined thread can stay listed by the kernel for a moment, so the count is given time
        // to settle instead of being read once.
        c.expect(pool_test::thread_count_settling_at(threads_before) == threads_before,
                 "worker gone");
        // Staying initialised is what keeps a later batch from starting the pool again: start-up
        // belongs to the first run only.
        c.expect(g_work_thread_pool.initialised == 1, "stays initialised");
        c.expect(CWorkThreadPool::best_work_count() == 1, "no worker left");
        JobSet later(2);
        CWorkThreadPool::work_execute(record_job, later.args.data(), 2);
        c.expect(later.jobs[1].runs == 1 && pthread_equal(later.jobs[1].thread, pthread_self()),
                 "later batches run here");
        JobSet wide(4);
        vframe_internal::run_jobs_at_once(record_job, wide.args.data(), 4);
        for (const Job& j : wide.jobs)
            c.expect(j.runs == 1 && pthread_equal(j.thread, pthread_self()),
                     "a wider batch runs here too");
        c.expect(thread_count_of_process() == threads_before, "not started again");
        return c.failures;
    });
}

// The process ends through its static destructors in every pool condition.
TEST_F(PoolTest, ProcessExitsCleanly) {
    struct Case {
        const char* name;
        void (*setup)();
    };
    // The setups capture nothing, so the lambdas convert to plain function pointers. Each one
    // brings the pool into some condition and returns, and the child then exits at once through
    // its static destructors.
    static const Case cases[] = {
        {"never started", [] {}},
        {"idle",
         [] {
             CWorkThreadPool::work_execute(no_op, nullptr, 0);
             void* args[2] = {};
             CWorkThreadPool::work_execute(no_op, args, 2);
             // Gives the worker time to finish with the batch and settle, which sets this case
             // apart from the next one.
             std::this_thread::sleep_for(20ms);
         }},
        {"right after a batch",
         [] {
             void* args[2] = {};
             // Returns without a pause, so the exit can meet a worker that is still on its way
             // back to its pipe.
             for (int i = 0; i < 3; ++i) CWorkThreadPool::work_execute(no_op, args, 2);
         }},
        {"right after a batch of one",
         [] {
             void* args[2] = {};
             CWorkThreadPool::work_execute(no_op, args, 2);
             CWorkThreadPool::work_execute(no_op, args, 1);
         }},
        {"worker ended on a failed read",
         [] {
             void* args[2] = {};
             // Read 1 takes the token of the batch below and read 2 fails, so the worker does its
             // job first and ends afterwards.
             g_fail_from = 2;
             vframe_internal::set_pool_read_for_testing(read_failing);
             CWorkThreadPool::work_execute(no_op, args, 2);
             // Waits up to five seconds for state 4, the state of an ended worker, so that the
             // exit finds a worker that stopped by itself.
             wait_for_state(g_work_thread_pool.workers[0], 4, 5000ms);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        pool_test::expect_in_fresh_process([&k] {
            k.setup();
            return std::string();
        });
    }
}

// ---- batches on a started pool ---------------------------------------------

TEST_F(PoolTest, BatchOfOneRunsHereAndWritesNoToken) {
    // Installed before the pool starts, so that the worker's first read is already counted.
    vframe_internal::set_pool_read_for_testing(read_counting);
    g_tokens_read = 0;
    TWorkThreadPool pool;
    pool.inti_threads();
    ASSERT_EQ(pool.workers.size(), 1u);
    // Copies of the pointer lists, needed because the pool exchanges its own two lists and the
    // originals could not be compared afterwards.
    const std::vector<TCriticalSection*> a = pool.channels_a, b = pool.channels_b;

    JobSet one(1);
    // With no jobs, null function and argument arrays are accepted.
    pool.private_work_execute(nullptr, 0, nullptr, 0);
    void (*funcs[1])(void*) = {record_job};
    // The second argument is the step through the function array. With 0 each job uses funcs[0],
    // so one entry is enough; with 1 each job has its own.
    pool.private_work_execute(funcs, 0, one.args.data(), 1);
    EXPECT_EQ(one.jobs[0].runs, 1);
    EXPECT_TRUE(pthread_equal(one.jobs[0].thread, pthread_self()));
    // A batch that wakes nobody must leave the channels alone. The worker exchanges its own pair
    // only on ending a job, so an exchange here would put the two sides on different pipes.
    EXPECT_EQ(pool.channels_a, a);
    EXPECT_EQ(pool.channels_b, b);
    // Allows time for a token written by mistake to reach the worker and be counted.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(g_tokens_read.load(), 0) << "the worker was woken";
    EXPECT_EQ(__atomic_load_n(&pool.workers[0].state, __ATOMIC_ACQUIRE), 1);

    // The worker is still in step: a batch of two completes and uses it.
    Watchdog dog("batch after a batch of one", 20s);
    JobSet two(2);
    pool.private_work_execute(funcs, 0, two.args.data(), 2);
    EXPECT_EQ(g_tokens_read.load(), 1);
    EXPECT_TRUE(pthread_equal(two.jobs[1].thread, worker_thread(pool, 0)));
    // After a batch that used the worker, the pool's lists have changed places, in step with the
    // exchange the worker makes in do_work_end.
    EXPECT_EQ(pool.channels_a, b);
    EXPECT_EQ(pool.channels_b, a);
}

TEST_F(PoolTest, BatchOfTwoRunsJobOneOnTheWorkerAndWaitsForIt) {
    // Makes sure the pool is started, so that worker 0 exists when its handle is looked up below.
    CWorkThreadPool::work_execute(no_op, nullptr, 0);
    ASSERT_EQ(CWorkThreadPool::best_work_count(), 2);
    Watchdog dog("batch of two", 20s);
    // Runs the batch twice, with job 0 slow and then job 1 slow, to show both that the jobs
    // overlap and that the caller waits.
    for (int pause_on : {0, 1}) {
        JobSet set(2);
        set.jobs[pause_on].pause_us = 100000;  // the slower job is on either side
        CWorkThreadPool::work_execute(record_job, set.args.data(), 2);
        EXPECT_EQ(set.jobs[0].runs, 1);
        EXPECT_EQ(set.jobs[1].runs, 1);
        EXPECT_TRUE(pthread_equal(set.jobs[0].thread, pthread_self()));
        EXPECT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(g_work_thread_pool, 0)));
        if (pause_on == 0) {
            // The worker's job ran while the slow job here was running.
            EXPECT_LT(set.jobs[1].start, set.jobs[0].end);
        } else {
            // The batch waited for the slow job on the worker.
            EXPECT_GT(set.jobs[1].end, set.jobs[0].end);
        }
    }
}

// n jobs on a pool of thread_count threads run in batches of thread_count:
// position 0 of each batch on the caller, position p on worker p - 1, and no
// batch starts before the previous one has ended.
TEST_F(PoolTest, JobsRunInBatchesOfThePoolsWidthInOrder) {
    struct Case {
        int thread_count, n;
        std::vector<int> batches;
    };
    const Case cases[] = {
        {2, 5, {2, 2, 1}}, {2, 4, {2, 2}}, {3, 5, {3, 2}}, {3, 7, {3, 3, 1}}, {2, 1, {1}},
    };
    Watchdog dog("batches", 60s);
    for (const Case& k : cases) {
        for (int stride : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "threads " << k.thread_count << " n " << k.n << " stride " << stride);
            // A fresh pool for each case, because the width is settled when the workers are
            // started.
            TWorkThreadPool pool;
            // Must be set before inti_threads, which starts one worker fewer than this number, the
            // caller being the remaining thread.
            pool.thread_count = k.thread_count;
            pool.inti_threads();
            ASSERT_EQ(pool.workers.size(), static_cast<size_t>(k.thread_count - 1));
            JobSet set(k.n, 2000);
            std::vector<void (*)(void*)> funcs(static_cast<size_t>(k.n), record_job);
            pool.private_work_execute(funcs.data(), stride, set.args.data(), k.n);
            // For 3 threads and 7 jobs the batches hold jobs 0 to 2, 3 to 5 and 6. Jobs 0, 3 and 6
            // run on the caller, 1 and 4 on worker 0, and 2 and 5 on worker 1.
            int first = 0;
            int prev_end = -1;
            for (int size : k.batches) {
                int batch_end = -1;
                for (int p = 0; p < size; ++p) {
                    const Job& j = set.jobs[first + p];
                    EXPECT_EQ(j.runs, 1) << "job " << first + p;
                    // prev_end is the largest end tick of the batch before, so this fails if any
                    // job overlaps any job of the previous batch. For the first batch it is -1,
                    // which any job that ran passes.
                    EXPECT_GT(j.start, prev_end) << "job " << first + p << " started early";
                    const pthread_t want = p == 0 ? pthread_self() : worker_thread(pool, p - 1);
                    EXPECT_TRUE(pthread_equal(j.thread, want)) << "job " << first + p;
                    batch_end = std::max(batch_end, j.end);
                }
                prev_end = batch_end;
                first += size;
            }
        }
    }
}

TEST_F(PoolTest, MultiRunsEachJobsOwnFunctionOnAStartedPool) {
    CWorkThreadPool::work_execute(no_op, nullptr, 0);
    static std::atomic<int> seen[3];
    for (auto& n : seen) n = 0;  // a repeated run starts from zero
    struct Tag {
        static void f0(void* p) { seen[0] += *static_cast<int*>(p); }
        static void f1(void* p) { seen[1] += *static_cast<int*>(p); }
        static void f2(void* p) { seen[2] += *static_cast<int*>(p); }
    };
    // Powers of ten show in the sums which jobs each function got: f0 has 1 + 10000, f1 has 10 +
    // 1000, f2 has 100. A lost, repeated or misdirected job changes a digit.
    int values[5] = {1, 10, 100, 1000, 10000};
    void* args[5] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
    void (*funcs[5])(void*) = {Tag::f0, Tag::f1, Tag::f2, Tag::f1, Tag::f0};
    CWorkThreadPool::work_execute_multi(funcs, args, 5);
    EXPECT_EQ(seen[0].load(), 10001);
    EXPECT_EQ(seen[1].load(), 1010);
    EXPECT_EQ(seen[2].load(), 100);
}

TEST_F(PoolTest, LongRunOfAlternatingBatchesOfOneAndTwoKeepsTheWorkerInStep) {
    // Sanitizers slow each hand-over considerably, so fewer rounds keep the test within the
    // watchdog's limit.
    const int rounds = pool_test::kSanitized ? 20000 : 100000;
    struct Counter {
        static void bump(void* p) { ++*static_cast<int*>(p); }
    };
    Watchdog dog("alternating batches", 300s);
    // Elements 0 and 1 belong to the jobs of the batch of two and element 2 to the batch of one.
    // They are plain ints, so the checks rely on each batch having finished before its call
    // returns.
    int counts[3] = {0, 0, 0};
    void* args2[2] = {&counts[0], &counts[1]};
    void* args1[1] = {&counts[2]};
    for (int i = 0; i < rounds; ++i) {
        CWorkThreadPool::work_execute(Counter::bump, args1, 1);
        CWorkThreadPool::work_execute(Counter::bump, args2, 2);
        // Checked in each round, since a final total could hide a job that finished late. The loop
        // stops at the first miss to avoid thousands of identical failures.
        if (counts[1] != i + 1) {
            ADD_FAILURE() << "round " << i << ": job 1 did not run before the batch returned";
            break;
        }
    }
    EXPECT_EQ(counts[0], rounds);
    EXPECT_EQ(counts[1], rounds);
    EXPECT_EQ(counts[2], rounds);
    EXPECT_EQ(CWorkThreadPool::best_work_count(), 2);
}

TEST_F(PoolTest, DoWorkEndClearsTheJobGoesIdleAndExchangesChannels) {
    // Made-up addresses that are compared but not dereferenced: do_work_end has to exchange the
    // pointers without touching the channels behind them.
    TCriticalSection* a = reinterpret_cast<TCriticalSection*>(0x1000);
    TCriticalSection* b = reinterpret_cast<TCriticalSection*>(0x2000);
    TWorkThread t{};
    t.state = 2;
    t.job_func = no_op;
    t.cur_channel = a;
    t.spare_channel = b;
    do_work_end(&t);
    EXPECT_EQ(t.job_func, nullptr);
    EXPECT_EQ(t.state, 1);
    EXPECT_EQ(t.cur_channel, b);
    EXPECT_EQ(t.spare_channel, a);
}

// ---- several callers, nesting, exceptions -----------------------------------

TEST_F(PoolTest, FourHostThreadsCallAtOnce) {
    CWorkThreadPool::work_execute(no_op, nullptr, 0);
    const pthread_t worker = worker_thread(g_work_thread_pool, 0);
    const int rounds = pool_test::kSanitized ? 1000 : 5000;
    struct Slot {
        // Atomic, so the counts stay well defined even if a faulty hand-over ran one slot on two
        // threads at once.
        std::atomic<int> runs{0};
        std::atomic<bool> wrong_thread{false};
        pthread_t owner{};
        pthread_t worker{};
    };
    struct Job {
        static void run(void* p) {
            Slot* s = static_cast<Slot*>(p);
            const pthread_t self = pthread_self();
            // A job may run on the worker or, when another host has the pool, on the thread that
            // submitted it. Landing on a different host's thread is the error looked for.
            if (!pthread_equal(self, s->owner) && !pthread_equal(self, s->worker))
                s->wrong_thread = true;
            s->runs.fetch_add(1);
        }
    };
    std::atomic<int> unfinished_batches{0};
    std::vector<std::thread> hosts;
    std::vector<std::unique_ptr<Slot[]>> slots;
    // Slots contain atomics and cannot be moved, so each host gets a heap array with fixed
    // addresses. All arrays are made before the first thread starts, so the outer vector does not
    // grow while hosts read it.
    for (int h = 0; h < 4; ++h) slots.emplace_back(new Slot[5]);
    Watchdog dog("four host threads", 300s);
    for (int h = 0; h < 4; ++h) {
        hosts.emplace_back([&, h] {
            Slot* mine = slots[h].get();
            void* args[5];
            for (int j = 0; j < 5; ++j) {
                mine[j].owner = pthread_self();
                mine[j].worker = worker;
                args[j] = &mine[j];
            }
            for (int i = 0; i < rounds; ++i) {
                // Rounds 0, 7, 14 and so on use five jobs and the others two, so batches of
                // different sizes compete for the pool.
                const int n = (i % 7 == 0) ? 5 : 2;
                CWorkThreadPool::work_execute(Job::run, args, n);
                // After round i, jobs 0 and 1 have run i + 1 times and jobs 2 to 4 i / 7 + 1
                // times. After round 8 that is 9 and 2, the wide rounds having been 0 and 7.
                for (int j = 0; j < n; ++j)
                    if (mine[j].runs.load() != (j < 2 ? i + 1 : i / 7 + 1)) ++unfinished_batches;
            }
        });
    }
    for (std::thread& t : hosts) t.join();
    EXPECT_EQ(unfinished_batches.load(), 0);
    for (int h = 0; h < 4; ++h) {
        for (int j = 0; j < 5; ++j) {
            EXPECT_FALSE(slots[h][j].wrong_thread.load()) << "host " << h << " job " << j;
        }
        EXPECT_EQ(slots[h][0].runs.load(), rounds);
        EXPECT_EQ(slots[h][1].runs.load(), rounds);
        // The number of multiples of 7 below rounds, rounded up: 1000 rounds give 143 and 5000
        // give 715.
        EXPECT_EQ(slots[h][4].runs.load(), (rounds + 6) / 7);
    }
    // The pool is free again and uses its worker.
    JobSet set(2);
    // With the hosts joined nobody competes for the pool, so job 1 must go to the worker; running
    // it here would mean the pool is still marked busy.
    CWorkThreadPool::work_execute(record_job, set.args.data(), 2);
    EXPECT_TRUE(pthread_equal(set.jobs[1].thread, worker));
}

TEST_F(PoolTest, AJobThatCallsThePoolRunsItsBatchInline) {
    CWorkThreadPool::work_execute(no_op, nullptr, 0);
    struct Outer {
        JobSet inner{2};
        pthread_t thread{};
    };
    struct Nested {
        static void run(void* p) {
            Outer* o = static_cast<Outer*>(p);
            o->thread = pthread_self();
            // Called once on the caller and once on the worker while the outer batch holds the
            // pool. Waiting for the pool here would wait for the batch this job belongs to, so the
            // inner jobs run on the current thread.
            CWorkThreadPool::work_execute(record_job, o->inner.args.data(), 2);
        }
    };
    Watchdog dog("nested batch", 20s);
    Outer outer[2];
    void* args[2] = {&outer[0], &outer[1]};
    CWorkThreadPool::work_execute(Nested::run, args, 2);
    EXPECT_TRUE(pthread_equal(outer[0].thread, pthread_self()));
    EXPECT_TRUE(pthread_equal(outer[1].thread, worker_thread(g_work_thread_pool, 0)));
    for (const Outer& o : outer) {
        for (const ::Job& j : o.inner.jobs) {
            EXPECT_EQ(j.runs, 1);
            EXPECT_TRUE(pthread_equal(j.thread, o.thread));
        }
        // Inline execution is sequential, so the second inner job starts after the first has
        // ended.
        EXPECT_GT(o.inner.jobs[1].start, o.inner.jobs[0].end);
    }
}

TEST_F(PoolTest, AThrowingJobHereStillWaitsForTheWorker) {
    CWorkThreadPool::work_execute(no_op, nullptr, 0);
    static std::atomic<bool> worker_done{false};
    struct Job {
        static void run(void* p) {
            // The null argument marks job 0, which runs on the calling thread, so the exception is
            // thrown there and not on the worker.
            if (p == nullptr) throw std::runtime_error("job 0");
            // Makes the worker's job outlast the throw, so a batch that returned at once would
            // find worker_done still false.
            std::this_thread::sleep_for(30ms);
            worker_done = true;
        }
    };
    int dummy = 0;
    void* args[2] = {nullptr, &dummy};
    Watchdog dog("throwing batch", 20s);
    EXPECT_THROW(CWorkThreadPool::work_execute(Job::run, args, 2), std::runtime_error);
    // The argument array and the values it points to live on the caller's stack, so unwinding
    // before the worker has finished would leave it with dangling pointers.
    EXPECT_TRUE(worker_done.load()) << "returned before the worker's job ended";
    JobSet set(2);
    CWorkThreadPool::work_execute(record_job, set.args.data(), 2);
    EXPECT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(g_work_thread_pool, 0)))
        << "the pool stayed busy after the exception";
}

// ---- start-up failures --------------------------------------------------------

TEST_F(PoolTest, WorkersThatCannotStartAreLeftOut) {
    struct Case {
        const char* name;
        int thread_count;
        // Bit masks for the two failing hooks. For two workers the pipe bits stand, from the
        // lowest, for A and B of the first and A and B of the second, so 0x8 fails B of the
        // second.
        unsigned pipe_fail, thread_fail;
        // Workers expected to survive start-up. A worker needs both channels and its thread, so
        // one failure among the three leaves it out.
        size_t live;
        // How often the pipe message is printed. Four for the mask 0xF shows that B is still
        // attempted after A has failed; a failed thread creation prints nothing.
        int lines;
    };
    // Pipes are made for every worker first (A then B), then the threads.
    const Case cases[] = {
        {"channel A of the only worker", 2, 0x1, 0, 0, 1},
        {"channel B of the only worker", 2, 0x2, 0, 0, 1},
        {"thread of the only worker", 2, 0, 0x1, 0, 0},
        {"channel A of the first of two workers", 3, 0x1, 0, 1, 1},
        {"channel B of the second of two workers", 3, 0x8, 0, 1, 1},
        {"thread of the first of two workers", 3, 0, 0x1, 1, 0},
        {"thread of the second of two workers", 3, 0, 0x2, 1, 0},
        {"every pipe of two workers", 3, 0xF, 0, 0, 4},
        {"nothing fails", 3, 0, 0, 2, 0},
    };
    vframe_internal::set_pool_pipe_for_testing(pipe_failing);
    vframe_internal::set_pool_thread_create_for_testing(thread_create_failing);
    Watchdog dog("pools with failed workers", 60s);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The masks refer to call numbers, so the counters must restart for each case.
        g_pipe_calls = 0;
        g_thread_calls = 0;
        g_pipe_fail_mask = k.pipe_fail;
        g_thread_fail_mask = k.thread_fail;
        {
            std::lock_guard<std::mutex> lock(g_made_mutex);
            g_made_fds.clear();
        }
        const int threads_before = thread_count_of_process();
        auto pool = std::make_unique<TWorkThreadPool>();
        pool->thread_count = k.thread_count;
        testing::internal::CaptureStdout();
        pool->inti_threads();
        // Pushes buffered output into the capture before it is read back for the comparison
        // further down.
        std::fflush(stdout);

        EXPECT_EQ(pool->workers.size(), k.live);
        EXPECT_EQ(pool->channels_a.size(), k.live);
        EXPECT_EQ(pool->channels_b.size(), k.live);
        EXPECT_EQ(thread_count_of_process(), threads_before + static_cast<int>(k.live));
        // Descriptors of left-out workers are closed, those of live ones open.
        const std::vector<int> held = vframe_internal::pool_descriptors(*pool);
        // Survivors alone keep descriptors, so a worker whose thread failed must give back both
        // pipes it had already made.
        EXPECT_EQ(held.size(), 4 * k.live);
        for (int fd : g_made_fds) {
            const bool kept = std::find(held.begin(), held.end(), fd) != held.end();
            EXPECT_EQ(fd_is_open(fd), kept) << "descriptor " << fd;
        }
        std::string expected;
        for (int i = 0; i < k.lines; ++i) expected += kPipeLine;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

        for (size_t i = 0; i < k.live; ++i) {
            EXPECT_EQ(pool->workers[i].pool, pool.get());
            // A worker starts on channel A with B as its spare, at the same index in the pool's
            // lists. Leaving a worker out therefore has to remove its entry from both lists, or
            // the later ones would pair with wrong channels.
            EXPECT_EQ(pool->workers[i].cur_channel, pool->channels_a[i]);
            EXPECT_EQ(pool->workers[i].spare_channel, pool->channels_b[i]);
            EXPECT_EQ(__atomic_load_n(&pool->workers[i].state, __ATOMIC_ACQUIRE), 1);
        }
        // Every batch completes, with a job on each live worker.
        for (int round = 0; round < 3; ++round) {
            // Asks for the planned width even when fewer workers live. With thread_count 3 and one
            // live worker, jobs 0 and 1 form a batch and job 2 runs alone on the caller, so one
            // job lands on a worker.
            JobSet set(k.thread_count);
            void (*funcs[1])(void*) = {record_job};
            pool->private_work_execute(funcs, 0, set.args.data(), k.thread_count);
            int on_workers = 0;
            for (const Job& j : set.jobs) {
                EXPECT_EQ(j.runs, 1);
                if (!pthread_equal(j.thread, pthread_self())) ++on_workers;
            }
            EXPECT_EQ(on_workers, static_cast<int>(k.live));
        }
        pool->free_threads();
        // Covers each pipe made in this case, including those of workers left out at start-up, and
        // not just what the pool held at the end.
        for (int fd : g_made_fds) EXPECT_FALSE(fd_is_open(fd)) << "descriptor " << fd;
        EXPECT_EQ(pool_test::thread_count_settling_at(threads_before), threads_before);
    }
}

// ---- failed reads -------------------------------------------------------------

TEST_F(PoolTest, InterruptedReadsAreRetriedNotTakenForTokens) {
    g_interruptions = 0;
    vframe_internal::set_pool_read_for_testing(read_interrupted);
    TWorkThreadPool pool;
    pool.inti_threads();
    ASSERT_EQ(pool.workers.size(), 1u);
    Watchdog dog("batches with interrupted reads", 60s);
    void (*funcs[1])(void*) = {record_job};
    for (int i = 0; i < 500; ++i) {
        JobSet set(2);
        // Mixes in batches of one, which must not wake the worker: of the 500 rounds 167 use one
        // job and 333 use two.
        pool.private_work_execute(funcs, 0, set.args.data(), i % 3 == 0 ? 1 : 2);
        if (i % 3 != 0) {
            ASSERT_EQ(set.jobs[1].runs, 1);
            ASSERT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(pool, 0)));
        }
    }
    // Proves that the hook was really in use. The limit is below one interruption for each two-job
    // batch, although each completed read passes through three.
    EXPECT_GT(g_interruptions.load(), 300);
}

// An empty handler is needed: the default action of SIGUSR1 ends the process, and a signal set to
// be ignored would not interrupt a read.
void ignore_signal(int) {}

TEST_F(PoolTest, SignalsThatInterruptTheParkedWorkerDoNotWakeIt) {
    struct sigaction act {
    }, old{};
    act.sa_handler = ignore_signal;
    sigemptyset(&act.sa_mask);
    act.sa_flags = 0;  // no SA_RESTART: the worker's read returns EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &act, &old), 0);
    {
        // Lives in an inner block so that the pool is gone before the old signal action is
        // restored; a signal still pending for the worker would otherwise meet that action.
        TWorkThreadPool pool;
        pool.inti_threads();
        ASSERT_EQ(pool.workers.size(), 1u);
        Watchdog dog("batches after signals", 60s);
        void (*funcs[1])(void*) = {record_job};
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 5; ++i) {
                pthread_kill(worker_thread(pool, 0), SIGUSR1);
                // A short gap, so that the worker can get back into its read and the next signal
                // interrupts it again instead of merging with the last one.
                std::this_thread::sleep_for(200us);
            }
            JobSet set(2);
            pool.private_work_execute(funcs, 0, set.args.data(), 2);
            // If an interrupted read were taken for a token, the worker would fall out of step
            // with the pool and this batch would miss its job or hang until the watchdog fires.
            ASSERT_EQ(set.jobs[1].runs, 1);
            ASSERT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(pool, 0)));
        }
    }
    sigaction(SIGUSR1, &old, nullptr);
}

TEST_F(PoolTest, AWorkerWhoseReadFailsEndsAndBatchesRunWithoutIt) {
    // The first read takes the first batch's token, the second one fails.
    g_fail_from = 2;
    vframe_internal::set_pool_read_for_testing(read_failing);
    TWorkThreadPool pool;
    pool.inti_threads();
    ASSERT_EQ(pool.workers.size(), 1u);
    void (*funcs[1])(void*) = {record_job};
    Watchdog dog("batches after a failed read", 60s);
    {
        JobSet set(2);
        pool.private_work_execute(funcs, 0, set.args.data(), 2);
        ASSERT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(pool, 0)));
    }
    // State 4 means the worker has ended. Waiting for it first makes sure the batches below meet
    // an ended worker and not one about to fail.
    EXPECT_EQ(wait_for_state(pool.workers[0], 4, 5000ms), 4);
    EXPECT_EQ(g_failed_reads.load(), 1) << "the failed read was repeated";
    for (int i = 0; i < 3; ++i) {
        JobSet set(2);
        pool.private_work_execute(funcs, 0, set.args.data(), 2);
        EXPECT_EQ(set.jobs[1].runs, 1);
        EXPECT_TRUE(pthread_equal(set.jobs[1].thread, pthread_self()));
        // With the worker gone both jobs run on the caller, one after the other, so the second
        // starts after the first has ended.
        EXPECT_GT(set.jobs[1].start, set.jobs[0].end);
    }
    EXPECT_EQ(g_failed_reads.load(), 1);
    // The ended worker's descriptors still belong to the pool and are closed in free_threads, not
    // when the worker stops.
    const std::vector<int> fds = vframe_internal::pool_descriptors(pool);
    pool.free_threads();
    for (int fd : fds) EXPECT_FALSE(fd_is_open(fd));
}

// A read that fails just as the pool hands the worker a job: the worker runs
// that job before it ends, and the batch does not wait for it afterwards.
TEST_F(PoolTest, AReadFailingWhileAJobIsAssignedStillRunsTheJob) {
    g_fail_from = 2;
    vframe_internal::set_pool_read_for_testing(read_failing);
    TWorkThreadPool pool;
    pool.inti_threads();
    ASSERT_EQ(pool.workers.size(), 1u);
    // Possible only now that the workers exist, and still early enough: read 2, the one that
    // fails, cannot come before the first batch has delivered its token.
    g_fail_when_assigned = &pool.workers[0];
    void (*funcs[1])(void*) = {record_job};
    Watchdog dog("batch with a read failing under it", 60s);
    {
        // The first read takes this batch's token; the second one waits for
        // the next batch's assignment and fails.
        JobSet set(2);
        pool.private_work_execute(funcs, 0, set.args.data(), 2);
        ASSERT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(pool, 0)));
    }
    JobSet set(2, 1000);
    // Assigning job 1 sets the worker's state to 2, which releases the waiting read to fail. The
    // worker must still run the job, or this call would wait for it without end.
    pool.private_work_execute(funcs, 0, set.args.data(), 2);
    EXPECT_EQ(set.jobs[1].runs, 1);
    EXPECT_TRUE(pthread_equal(set.jobs[1].thread, worker_thread(pool, 0)));
    EXPECT_EQ(wait_for_state(pool.workers[0], 4, 5000ms), 4);
    EXPECT_EQ(g_failed_reads.load(), 1);
    JobSet after(2);
    pool.private_work_execute(funcs, 0, after.args.data(), 2);
    // By now the worker has ended, so the job runs on the caller instead of being handed to a
    // thread that no longer reads.
    EXPECT_TRUE(pthread_equal(after.jobs[1].thread, pthread_self()));
}

// ---- shut-down ----------------------------------------------------------------

TEST_F(PoolTest, FreeThreadsEndsEveryWorkerAndClosesAllFourDescriptorsOfEach) {
    for (int thread_count : {2, 3}) {
        SCOPED_TRACE(thread_count);
        const int threads_before = thread_count_of_process();
        TWorkThreadPool pool;
        pool.thread_count = thread_count;
        pool.inti_threads();
        // The caller counts as one of the pool's threads, so 2 and 3 threads mean 1 and 2 workers,
        // holding 4 and 8 descriptors.
        const size_t workers = static_cast<size_t>(thread_count - 1);
        ASSERT_EQ(pool.workers.size(), workers);
        {
            Watchdog dog("batch before shut-down", 20s);
            JobSet set(thread_count);
            void (*funcs[1])(void*) = {record_job};
            pool.private_work_execute(funcs, 0, set.args.data(), thread_count);
        }
        // Read while the pool still has its workers; after free_threads there would be nothing
        // left to list.
        const std::vector<int> fds = vframe_internal::pool_descriptors(pool);
        ASSERT_EQ(fds.size(), 4 * workers);
        for (int fd : fds) EXPECT_TRUE(fd_is_open(fd));
        pool.free_threads();
        for (int fd : fds) EXPECT_FALSE(fd_is_open(fd)) << "descriptor " << fd;
        EXPECT_TRUE(pool.workers.empty());
        EXPECT_TRUE(pool.channels_a.empty());
        EXPECT_TRUE(pool.channels_b.empty());
        EXPECT_EQ(pool.initialised, 1);
        EXPECT_EQ(pool_test::thread_count_settling_at(threads_before), threads_before);
        pool.free_threads();  // a second stop has nothing left to do
    }
}

}  // namespace
