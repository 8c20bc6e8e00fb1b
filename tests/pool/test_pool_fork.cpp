// fork() of a process whose pool has started: the child begins with an
// unstarted pool of its own and the parent's pool goes on as before. Every
// process waits under an alarm, so a hang fails the test instead of stalling.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DataProcess_Rotate.h"
#include "pool_test_support.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "thread_Parallel/pool_internal.h"

using pool_test::Checks;
using pool_test::thread_count_of_process;

namespace {

// ThreadSanitizer cannot follow a thread started in a child forked from a
// process with threads: there the children check their unstarted pool only.
#if defined(__SANITIZE_THREAD__)
constexpr bool kChildMayStartThreads = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kChildMayStartThreads = false;
#else
constexpr bool kChildMayStartThreads = true;
#endif
#else
constexpr bool kChildMayStartThreads = true;
#endif

// A half turn of one random YV12 frame, with its single-thread bytes.
class Turn {
public:
    static constexpr int kW = 96, kH = 64;
    Turn() : src_(kW * kH * 3 / 2) {
        std::mt19937 rng(12345);
        for (unsigned char& b : src_) b = static_cast<unsigned char>(rng());
        expected_ = run(0);
    }
    std::vector<unsigned char> run(int flag) {
        std::vector<unsigned char> dst(src_.size());
        unsigned char *sy = src_.data(), *su = sy + kW * kH, *sv = su + kW * kH / 4;
        unsigned char *dy = dst.data(), *du = dy + kW * kH, *dv = du + kW * kH / 4;
        Rotate_dispatch(dy, du, dv, sy, su, sv, kW, kW, kW, kH, 180, flag);
        return dst;
    }
    bool parallel_matches() { return run(1) == expected_; }

private:
    std::vector<unsigned char> src_;
    std::vector<unsigned char> expected_;
};

std::vector<int> sorted_descriptors(const TWorkThreadPool& pool) {
    std::vector<int> fds = vframe_internal::pool_descriptors(pool);
    std::sort(fds.begin(), fds.end());
    return fds;
}

std::vector<ino_t> pipe_inodes(const TWorkThreadPool& pool) {
    std::vector<ino_t> inodes;
    for (int fd : vframe_internal::pool_descriptors(pool)) {
        struct stat st;
        if (fstat(fd, &st) == 0) inodes.push_back(st.st_ino);
    }
    return inodes;
}

// The child's side: its pool is unstarted, its first parallel call starts
// workers of its own on pipes of its own, and its turns have the bytes of
// the single-thread turn. The child ends through exit(), which stops them.
std::string child_checks(Turn& turn, const std::vector<ino_t>& parent_pipes) {
    Checks c;
    c.expect(CWorkThreadPool::best_work_count() == 1, "the child's pool is not started");
    c.expect(vframe_internal::pool_descriptors(g_work_thread_pool).empty(),
             "child: the parent's channels dropped");
    if (!kChildMayStartThreads) return c.failures;
    const int threads = thread_count_of_process();
    for (int i = 0; i < 3; ++i) c.expect(turn.parallel_matches(), "child: a turn's bytes");
    const int width = CWorkThreadPool::best_work_count();
    c.expect(width >= 2, "child: the first parallel call started workers");
    c.expect(thread_count_of_process() == threads + width - 1, "child: its own worker threads");
    const std::vector<ino_t> own = pipe_inodes(g_work_thread_pool);
    c.expect(own.size() == 4u * static_cast<unsigned>(width - 1), "child: its own channels");
    for (ino_t i : own)
        c.expect(std::find(parent_pipes.begin(), parent_pipes.end(), i) == parent_pipes.end(),
                 "child: a pipe of the parent's pool");
    return c.failures;
}

// How a forked child ends after its checks: through exit(), which runs the
// static destructors (its own pool's too) and a sanitizer build's leak check,
// or through _exit(), where memory of the parent's other threads, which the
// child does not have, would count as leaked.
enum class Ending { kExit, kQuickExit };

// Forks; the child runs `body` under an alarm and ends with its result.
// Returns "" when the child exited with 0, else what went wrong.
template <class Body>
std::string in_forked_child(Ending ending, Body body) {
    std::fflush(nullptr);  // or the child writes this process's buffered output again
    const pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        alarm(30);
        const std::string failures = body();
        if (ending == Ending::kQuickExit && failures.empty()) _exit(0);
        pool_test::finish_child(failures);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "waitpid failed";
    if (WIFSIGNALED(status))
        return "the child ended by signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
    if (WEXITSTATUS(status) != 0) return "the child failed";
    return "";
}

TEST(PoolFork, ChildStartsItsOwnPoolAndTheParentsGoesOn) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        Turn turn;
        for (int i = 0; i < 2; ++i) c.expect(turn.parallel_matches(), "parent: a turn before fork");
        c.expect(CWorkThreadPool::best_work_count() == 2, "parent: pool started");
        const std::vector<int> fds = sorted_descriptors(g_work_thread_pool);
        const std::vector<ino_t> parent_pipes = pipe_inodes(g_work_thread_pool);
        const int threads = thread_count_of_process();

        const std::string child =
            in_forked_child(Ending::kExit, [&] { return child_checks(turn, parent_pipes); });
        c.expect(child.empty(), "child: " + child);

        for (int i = 0; i < 3; ++i) c.expect(turn.parallel_matches(), "parent: a turn after fork");
        c.expect(sorted_descriptors(g_work_thread_pool) == fds, "parent: the same channels");
        c.expect(thread_count_of_process() == threads, "parent: the same worker");
        return c.failures;
    });
}

// Another thread of the parent is in parallel calls (and, in one case, changes
// the thread count, which stops and starts workers) while this one forks: the
// fork waits for a batch under way, never deadlocks, and both sides go on.
TEST(PoolFork, ForkWhileAnotherThreadMakesParallelCalls) {
    struct Case {
        const char* name;
        bool change_count;
    };
    static const Case cases[] = {{"parallel calls", false},
                                 {"parallel calls and thread count changes", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        pool_test::expect_in_fresh_process([&k] {
            Checks c;
            Turn turn;
            turn.parallel_matches();
            std::atomic<bool> stop{false};
            std::atomic<int> calls{0}, wrong{0};
            std::thread other([&] {
                Turn own;
                for (int i = 0; !stop.load(); ++i) {
                    if (k.change_count && i % 3 == 0) SetThreadCount(2 + i / 3 % 2);
                    if (!own.parallel_matches()) wrong.fetch_add(1);
                    calls.fetch_add(1);
                }
            });
            for (int round = 0; round < 8; ++round) {
                const int seen = calls.load();
                while (calls.load() < seen + 2) std::this_thread::yield();
                const std::string child = in_forked_child(Ending::kQuickExit, [&] {
                    Checks cc;
                    cc.expect(CWorkThreadPool::best_work_count() == 1, "an unstarted pool");
                    if (!kChildMayStartThreads) return cc.failures;
                    for (int i = 0; i < 3; ++i)
                        cc.expect(turn.parallel_matches(), "a turn's bytes");
                    cc.expect(CWorkThreadPool::best_work_count() >= 2, "workers of its own");
                    return cc.failures;
                });
                c.expect(child.empty(), "child " + std::to_string(round) + ": " + child);
            }
            const int seen = calls.load();
            while (calls.load() < seen + 2) std::this_thread::yield();
            stop = true;
            other.join();
            c.expect(wrong.load() == 0, "parent: the other thread's turns");
            for (int i = 0; i < 2; ++i) c.expect(turn.parallel_matches(), "parent: a turn after");
            return c.failures;
        });
    }
}

}  // namespace
