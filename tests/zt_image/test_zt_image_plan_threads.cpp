// Several host threads resize at once on different geometries (and some on the
// same one) through the shared plan cache, which keeps fewer plans than they
// use: every call writes the bytes of a call made alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plan_cases.h"
#include "zt_plan.h"

namespace {

TEST(ZtPlanThreads, ConcurrentCallsWriteTheBytesOfLoneCalls) {
    const std::vector<zt_test::PlanCase> cases = zt_test::plan_cases();
    std::vector<std::vector<unsigned char>> alone;
    zt_internal::plan_cache_enable_for_testing(false);
    for (const auto& c : cases) alone.push_back(zt_test::run_case(c));
    zt_internal::plan_cache_enable_for_testing(true);
    zt_internal::plan_cache_clear_for_testing();

    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the table from its own start, so that threads
            // meet on some geometries and miss each other on others.
            for (int r = 0; r < kRounds; ++r)
                for (std::size_t k = 0; k < cases.size(); ++k) {
                    const std::size_t i = (k * (t % 2 ? 1 : 3) + t * 5) % cases.size();
                    if (zt_test::run_case(cases[i]) != alone[i]) ++mismatches;
                }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    const zt_internal::PlanCacheStats s = zt_internal::plan_cache_stats();
    EXPECT_LE(s.entries, zt_internal::kPlanCacheEntries);
    EXPECT_GT(s.hits, 0);
}

}  // namespace
