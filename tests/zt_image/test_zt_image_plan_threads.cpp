// Several host threads resize at once on different geometries (and some on the
// same one) through the shared plan cache, which keeps fewer plans than they
// use: every call writes the bytes of a call made alone. Bands of one picture
// on many threads at once build, grow and share the rows plan of their map.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "plan_cases.h"
#include "zt_image.h"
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

// Band b of `bands` of a plane resize about pixel centres, the way the plane
// calls cut it: a source view from two rows above the band's first position
// and the centre that gives the view the whole plane's positions.
struct Band {
    int s, rows, r0;
    double centre;
};
Band band_of(long long S, long long D, int b, int bands) {
    const long long r0 = D * b / bands, r1 = D * (b + 1) / bands;
    const long long p = (2 * r0 + 1) * S - D;
    const long long fl = p / (2 * D) - (p % (2 * D) < 0 ? 1 : 0);
    const long long s = std::max(0LL, fl - 2);
    long long cn = p - 2 * s * D, cd = 2 * (D - S);
    if (cd < 0) cn = -cn, cd = -cd;
    return Band{static_cast<int>(s), static_cast<int>(r1 - r0), static_cast<int>(r0),
                double(cn) / double(cd)};
}

TEST(ZtPlanThreads, BandsOnManyThreadsBuildAndShareTheirRows) {
    struct Map {
        int S, D, code;
    };
    const Map maps[] = {{270, 120, ZT_INTER_LINEAR},
                        {200, 300, ZT_INTER_CUBIC},
                        {333, 100, ZT_INTER_SUPER},
                        {150, 97, ZT_INTER_NN}};
    constexpr int kWidth = 48, kBands = 12;
    std::vector<std::vector<unsigned char>> sources;
    for (const Map& m : maps) {
        std::vector<unsigned char> src(static_cast<std::size_t>(m.S) * kWidth);
        for (std::size_t i = 0; i < src.size(); ++i)
            src[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        sources.push_back(src);
    }
    auto run = [&](int mi, int b) {
        const Map& m = maps[mi];
        const Band band = band_of(m.S, m.D, b, kBands);
        std::vector<unsigned char> out(static_cast<std::size_t>(band.rows) * kWidth, 0);
        const int h = m.S - band.s;
        const unsigned char* src = sources[static_cast<std::size_t>(mi)].data() +
                                   static_cast<std::size_t>(band.s) * kWidth;
        const int st = zt_ippiResizeCenter_8u_C1R(
            src, IppiSize{kWidth, h}, kWidth, IppiRect{0, 0, kWidth, h}, out.data(), kWidth,
            IppiSize{kWidth, band.rows}, 1.0, double(m.D) / m.S, 0, band.centre, m.code);
        if (st != ztStsNoErr) out.clear();
        return out;
    };
    const int n = static_cast<int>(std::size(maps)) * kBands;
    std::vector<std::vector<unsigned char>> alone;
    zt_internal::plan_cache_enable_for_testing(false);
    for (int i = 0; i < n; ++i) alone.push_back(run(i / kBands, i % kBands));
    zt_internal::plan_cache_enable_for_testing(true);

    constexpr int kThreads = 8;
    constexpr int kRounds = 4;
    std::atomic<int> mismatches{0};
    long long shared_builds = 0, shared_hits = 0;
    for (int r = 0; r < kRounds; ++r) {
        // Every round starts cold: the threads meet on plans being built and
        // on short shared tables being replaced by longer ones.
        zt_internal::plan_cache_clear_for_testing();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < n; ++k) {
                    const int i = (t % 2 ? n - 1 - k : k * 5 + t) % n;
                    if (run(i / kBands, i % kBands) != alone[static_cast<std::size_t>(i)])
                        ++mismatches;
                }
            });
        for (auto& th : threads) th.join();
        const zt_internal::PlanCacheStats s = zt_internal::plan_cache_stats();
        shared_builds += s.shared_rows.builds;
        shared_hits += s.shared_rows.hits;
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(shared_builds, 0);
    EXPECT_GT(shared_hits, 0);
}

}  // namespace
