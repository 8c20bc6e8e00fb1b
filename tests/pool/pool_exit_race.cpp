// main returns while other threads still make parallel calls: the process
// must end cleanly, the pool's exit-time destructor running beside that work.
//   pool_exit_race             one race: starts the callers, returns from main
//   pool_exit_race --runs N    runs the race N times, each in a process of its
//                              own; fails on the first that does not exit with 0
// One caller turns frames, the other resizes them and changes the thread count
// every few calls, so that exit also meets a pool stopping its workers.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "thread_Parallel/WorkThreadPool.h"

extern char** environ;

namespace {

constexpr int kW = 64, kH = 32;

std::atomic<int> g_started{0};

IMG_PARAM plane(int w, int h) {
    IMG_PARAM p{};
    p.width = w;
    p.height = h;
    p.pitch = w;
    p.bit_count = 8;
    p.roi_width = w;
    p.roi_height = h;
    return p;
}

// Each caller owns its frames: nothing it touches is a static of this program,
// whose destructors also run at exit.
[[noreturn]] void caller(bool resize) {
    std::vector<unsigned char> src(kW * kH * 3 / 2, 7), dst(src.size());
    unsigned char *sy = src.data(), *su = sy + kW * kH, *sv = su + kW * kH / 4;
    unsigned char *dy = dst.data(), *du = dy + kW * kH, *dv = du + kW * kH / 4;
    for (long i = 0;; ++i) {
        if (resize) {
            if (i % 8 == 0) SetThreadCount(2 + static_cast<int>(i / 8 % 2));
            Resize_dispatch(dy, du, dv, sy, su, sv, kW, kW, plane(kW, kH), plane(kW, kH),
                            INTERPOLATION_BILINEAR, 1);
        } else {
            Rotate_dispatch(dy, du, dv, sy, su, sv, kW, kW, kW, kH, 180, 1);
        }
        if (i == 4) g_started.fetch_add(1);
    }
}

int race_once() {
    alarm(30);  // a hang at exit ends the run by SIGALRM
    std::thread(caller, false).detach();
    std::thread(caller, true).detach();
    while (g_started.load() < 2) usleep(1000);
    return 0;
}

int run_races(int runs) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("readlink /proc/self/exe");
        return 1;
    }
    self[n] = '\0';
    for (int r = 0; r < runs; ++r) {
        char* argv[] = {self, nullptr};
        pid_t pid;
        if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            if (WIFSIGNALED(status))
                std::printf("run %d of %d: ended by signal %d (%s)\n", r + 1, runs,
                            WTERMSIG(status), strsignal(WTERMSIG(status)));
            else
                std::printf("run %d of %d: exit code %d\n", r + 1, runs, WEXITSTATUS(status));
            return 1;
        }
    }
    std::printf("%d runs, each exited with 0\n", runs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) return run_races(std::atoi(argv[2]));
    return race_once();
}
