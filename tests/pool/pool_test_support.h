// Helpers for the pool tests: a fresh process per check, a watchdog against
// hangs, thread and descriptor observation.
#ifndef VFRAME_TESTS_POOL_TEST_SUPPORT_H
#define VFRAME_TESTS_POOL_TEST_SUPPORT_H

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "vframe_common.h"

namespace pool_test {

// An 8-bit plane descriptor of w x h, rows w apart, with the given region.
inline IMG_PARAM geometry(int w, int h, int rx, int ry, int rw, int rh) {
    IMG_PARAM p{};
    p.width = w;
    p.height = h;
    p.pitch = w;
    p.bit_count = 8;
    p.roi_x = rx;
    p.roi_y = ry;
    p.roi_width = rw;
    p.roi_height = rh;
    return p;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Ends a child started by EXPECT_IN_FRESH_PROCESS: exit code 0 through the
// normal exit path (static destructors included) or 1 with the reason.
[[noreturn]] inline void finish_child(const std::string& why) {
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    std::exit(0);
}

// Runs `body` (returning "" or a failure description) in a child that
// re-executes this program for the current test only, so the process-wide
// pool starts there unstarted. A hang ends the child by SIGALRM.
template <class Body>
void expect_in_fresh_process(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            finish_child(body());
        },
        ::testing::ExitedWithCode(0), "");
}

// Collects failure descriptions inside a child.
struct Checks {
    std::string failures;
    void expect(bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    }
};

// The calling thread's kernel id, its name in /proc/self/task.
inline pid_t kernel_thread_id() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// pthread_join returns once the thread has left user space, but the kernel
// lists it in /proc/self/task until it has released it, a moment later (later
// still on a loaded machine). Waits until `tid` is no longer listed; false if
// it still is after `limit`, which guards only against a hang.
inline bool wait_until_thread_gone(pid_t tid,
                                   std::chrono::seconds limit = std::chrono::seconds(20)) {
    const std::string path = "/proc/self/task/" + std::to_string(tid);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (access(path.c_str(), F_OK) == 0) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Threads of this process. A thread is started and joined once first, so that
// helper threads a sanitizer runtime starts with the first thread are counted
// in every figure (and that thread itself in none).
inline int thread_count_of_process() {
    static const bool primed = [] {
        pid_t tid = 0;
        std::thread([&tid] { tid = kernel_thread_id(); }).join();
        return wait_until_thread_gone(tid);
    }();
    (void)primed;
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// The thread count once it is `expected`, or the count still seen after
// `limit` (a guard against hangs only). Threads that were joined just before
// leave the count a moment after their join (see wait_until_thread_gone); a
// thread that still runs never leaves it, so a worker that was not stopped,
// or one started again, is still found.
inline int thread_count_settling_at(int expected,
                                    std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const int n = thread_count_of_process();
        if (n == expected || std::chrono::steady_clock::now() >= end) return n;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

inline bool fd_is_open(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// Aborts the process with a message when not disarmed in time: a batch that
// waits for ever becomes a failure with a reason instead of a timeout.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
              tid_ = kernel_thread_id();
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "watchdog: %s did not finish\n", what);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
        // So that a thread count taken next does not find it still listed.
        wait_until_thread_gone(tid_);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    pid_t tid_ = 0;  // written by the watchdog thread, read after its join
    std::thread thread_;
};

}  // namespace pool_test

#endif  // VFRAME_TESTS_POOL_TEST_SUPPORT_H
