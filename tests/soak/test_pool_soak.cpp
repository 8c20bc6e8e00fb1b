// Pool soak: a long run of batches alternating one and two jobs, with four
// more host threads calling the pool at once for part of the run. Every batch
// must complete with every job run exactly once. The batch count comes from
// the first command-line argument (default 100000).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "thread_Parallel/WorkThreadPool.h"

namespace {

std::atomic<long> g_jobs_run{0};

void count_job(void* arg) {
    static_cast<std::atomic<long>*>(arg)->fetch_add(1, std::memory_order_relaxed);
    g_jobs_run.fetch_add(1, std::memory_order_relaxed);
}

// Runs `batches` batches alternating 1 and 2 jobs; returns the jobs that a
// batch failed to run (0 when all is well).
long run_batches(long batches) {
    long missing = 0;
    for (long i = 0; i < batches; ++i) {
        std::atomic<long> done[2] = {{0}, {0}};
        void* args[2] = {&done[0], &done[1]};
        const int n = 1 + int(i & 1);
        CWorkThreadPool::work_execute(count_job, args, n);
        for (int j = 0; j < n; ++j)
            if (done[j].load() != 1) ++missing;
    }
    return missing;
}

}  // namespace

int main(int argc, char** argv) {
    const long batches = argc > 1 ? std::atol(argv[1]) : 100000;
    const long joined = batches / 10;  // batches each extra host thread runs
    std::atomic<long> missing{0};

    missing += run_batches(batches / 2);
    {
        std::vector<std::thread> hosts;
        for (int t = 0; t < 4; ++t) hosts.emplace_back([&] { missing += run_batches(joined); });
        missing += run_batches(batches / 2);
        for (auto& h : hosts) h.join();
    }
    const long expected_batches = batches / 2 * 2 + 4 * joined;
    std::printf("batches %ld, jobs run %ld, missing %ld\n", expected_batches, g_jobs_run.load(),
                missing.load());
    if (missing.load() != 0) {
        std::printf("0 passed, 1 failed\n");
        return 1;
    }
    std::printf("1 passed, 0 failed\n");
    return 0;
}
