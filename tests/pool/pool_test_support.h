// Helpers for the pool tests: a fresh process per check, a watchdog against
// hangs, thread and descriptor observation.
#ifndef VFRAME_TESTS_POOL_TEST_SUPPORT_H
#define VFRAME_TESTS_POOL_TEST_SUPPORT_H

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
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

// Threads of this process. A thread is started and joined once first, so that
// helper threads a sanitizer runtime starts with the first thread are counted
// in every figure.
inline int thread_count_of_process() {
    static const bool primed = [] {
        std::thread([] {}).join();
        return true;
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

inline bool fd_is_open(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }

// Aborts the process with a message when not disarmed in time: a batch that
// waits for ever becomes a failure with a reason instead of a timeout.
class Watchdog {
public:
    Watchdog(const char* what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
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
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace pool_test

#endif  // VFRAME_TESTS_POOL_TEST_SUPPORT_H
