// Resize plans kept across calls: cached and fresh plans write the same bytes,
// the cache keeps its bounds and drops the least recently used plan, and whole
// ratios (every sample taken with the whole weight) give the bytes of the two
// filter passes on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plan_cases.h"
#include "zt_internal.h"
#include "zt_plan.h"
#include "zt_test_util.h"

namespace {

using zt_test::CpuPath;
using zt_test::PlanCase;
using zt_test::Plane;
using zt_test::size_of;
using zt_test::whole_of;

struct CacheOff {
    CacheOff() { zt_internal::plan_cache_enable_for_testing(false); }
    ~CacheOff() { zt_internal::plan_cache_enable_for_testing(true); }
};

TEST(ZtPlans, CachedPlansWriteTheBytesOfFreshOnes) {
    const std::vector<PlanCase> cases = zt_test::plan_cases();
    for (CpuPath path : vframe_test::available_paths()) {
        vframe_test::ScopedCpuPath scope(path);
        std::vector<std::vector<unsigned char>> fresh;
        {
            CacheOff off;
            for (const PlanCase& c : cases) fresh.push_back(zt_test::run_case(c));
        }
        zt_internal::plan_cache_clear_for_testing();
        // First call builds, the second finds the plan; then the table again
        // in reverse, with other geometries' plans kept and evicted between.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name() + " path " + cpu_path_name(path));
            EXPECT_EQ(zt_test::run_case(cases[i]), fresh[i]);
            EXPECT_EQ(zt_test::run_case(cases[i]), fresh[i]);
        }
        for (std::size_t i = cases.size(); i-- > 0;) {
            SCOPED_TRACE(cases[i].name() + " path " + cpu_path_name(path) + " again");
            EXPECT_EQ(zt_test::run_case(cases[i]), fresh[i]);
        }
    }
    const zt_internal::PlanCacheStats s = zt_internal::plan_cache_stats();
    EXPECT_GT(s.hits, 0);
}

zt_internal::AxisKey key_of_width(int w,
                                  int filter = static_cast<int>(zt_internal::Filter::kLinear)) {
    return zt_internal::AxisKey{1, filter, zt_internal::cpu_path(), 2 * w, 0, 2 * w, w, 0, 0.5, 0};
}

TEST(ZtPlans, TheLeastRecentlyUsedPlanGoesFirst) {
    zt_internal::plan_cache_clear_for_testing();
    const int n = zt_internal::kPlanCacheEntries;
    for (int i = 0; i < n; ++i) zt_internal::axis_plan(key_of_width(10 + i));
    zt_internal::PlanCacheStats s = zt_internal::plan_cache_stats();
    EXPECT_EQ(s.entries, n);
    EXPECT_EQ(s.builds, n);
    EXPECT_EQ(s.hits, 0);
    zt_internal::axis_plan(key_of_width(10));      // now the most recent
    zt_internal::axis_plan(key_of_width(10 + n));  // drops width 11
    s = zt_internal::plan_cache_stats();
    EXPECT_EQ(s.entries, n);
    EXPECT_EQ(s.builds, n + 1);
    EXPECT_EQ(s.hits, 1);
    zt_internal::axis_plan(key_of_width(10));  // still kept
    EXPECT_EQ(zt_internal::plan_cache_stats().hits, 2);
    zt_internal::axis_plan(key_of_width(11));  // built again
    s = zt_internal::plan_cache_stats();
    EXPECT_EQ(s.builds, n + 2);
    EXPECT_EQ(s.entries, n);
    EXPECT_LE(s.bytes, zt_internal::kPlanCacheBytes);
}

TEST(ZtPlans, TheCacheKeepsItsMemoryBound) {
    zt_internal::plan_cache_clear_for_testing();
    // A cubic plan of 100000 columns is larger than a plan may be to be kept:
    // it is built for each call and leaves the cache as it was.
    const int cubic = static_cast<int>(zt_internal::Filter::kCubic);
    const auto big = zt_internal::axis_plan(key_of_width(100000, cubic));
    EXPECT_GT(big->bytes, zt_internal::kPlanCacheMaxPlan);
    zt_internal::axis_plan(key_of_width(100000, cubic));
    zt_internal::PlanCacheStats s = zt_internal::plan_cache_stats();
    EXPECT_EQ(s.entries, 0);
    EXPECT_EQ(s.builds, 2);
    // Plans just under the single-plan limit: the byte bound, not the count,
    // decides how many stay.
    int w = 20000;
    while (zt_internal::build_axis_plan(key_of_width(w, cubic))->bytes >
           zt_internal::kPlanCacheMaxPlan)
        w -= 1000;
    for (int i = 0; i < zt_internal::kPlanCacheEntries; ++i)
        zt_internal::axis_plan(key_of_width(w - i, cubic));
    s = zt_internal::plan_cache_stats();
    EXPECT_LE(s.bytes, zt_internal::kPlanCacheBytes);
    EXPECT_LT(s.entries, zt_internal::kPlanCacheEntries);
    EXPECT_GT(s.entries, 0);
}

TEST(ZtPlans, BandsShareTheColumnPlan) {
    zt_internal::plan_cache_clear_for_testing();
    // Two bands of one picture: the same columns, different rows.
    Plane src(96, 40, 96), dst(64, 26, 64);
    src.fill_random(3);
    ASSERT_EQ(
        zt_ippiResize_8u_C1R(src.data(), IppiSize{96, 20}, 96, IppiRect{0, 0, 96, 20}, dst.data(),
                             64, IppiSize{64, 13}, 2.0 / 3, 2.0 / 3, ZT_INTER_LINEAR),
        ztStsNoErr);
    ASSERT_EQ(zt_ippiResize_8u_C1R(src.data() + 20 * 96, IppiSize{96, 20}, 96,
                                   IppiRect{0, 0, 96, 20}, dst.data() + 13 * 64, 64,
                                   IppiSize{64, 13}, 2.0 / 3, 2.0 / 3, ZT_INTER_LINEAR),
              ztStsNoErr);
    const zt_internal::PlanCacheStats s = zt_internal::plan_cache_stats();
    EXPECT_EQ(s.builds, 2);  // one column plan, one row plan (both bands have 20 rows)
    EXPECT_EQ(s.hits, 2);
}

// The rows of band calls the way the plane calls and the entry points' bands
// make them: each band's rows from the shared plan of its map are its own
// plan's rows (entries shifted by a whole number of rows, the same weights,
// flags, picks, area windows and runs), and the interior bands of a picture
// all use one shared plan.
TEST(ZtPlans, SharedRowsAreEachBandsOwnRows) {
    using zt_internal::AxisKey;
    using zt_internal::Filter;
    struct Map {
        int S, D;
        int k;  // 1: about pixel centres (the plane calls' centre grid), 0: corners
    };
    const Map maps[] = {{1080, 540, 1}, {2160, 1080, 1}, {1080, 720, 1}, {720, 1080, 1},
                        {241, 120, 1},  {131, 197, 1},   {480, 270, 0},  {360, 1080, 1},
                        {768, 1366, 0}, {1000, 999, 1},  {97, 31, 1},    {50, 400, 1},
                        {1080, 540, 0}, {1440, 480, 0},  {720, 720, 1}};
    const Filter filters[] = {Filter::kNearest, Filter::kLinear, Filter::kCubic, Filter::kArea};
    for (const Map& m : maps)
        for (Filter f : filters)
            for (int bands : {3, 8, 16}) {
                const long long S = m.S, D = m.D;
                // The centre offset is that of plane_scale: none on a shrinking
                // area axis.
                const int k = (f == Filter::kArea && D < S) ? 0 : m.k;
                const double factor = double(D) / double(S);
                std::shared_ptr<const zt_internal::AxisPlan> shared_by_interior;
                for (int b = 0; b < bands; ++b) {
                    const long long r0 = D * b / bands, r1 = D * (b + 1) / bands;
                    if (r1 <= r0) continue;
                    auto floor_div = [](long long a, long long q) {
                        return a / q - (a % q < 0 ? 1 : 0);
                    };
                    // 1:1: the identity from the band's row.
                    const long long s =
                        S == D ? r0 : std::max(0LL, floor_div((2 * r0 + k) * S - k * D, 2 * D) - 2);
                    long long cn = (2 * r0 + k) * S - k * D - 2 * s * D, cd = 2 * (D - S);
                    if (cd < 0) cn = -cn, cd = -cd;
                    if (cd == 0) cn = 0, cd = 1;
                    const AxisKey key{0,
                                      static_cast<int>(f),
                                      zt_internal::cpu_path(),
                                      static_cast<int>(S - s),
                                      0,
                                      static_cast<int>(S - s),
                                      static_cast<int>(r1 - r0),
                                      1,
                                      factor,
                                      double(cn) / double(cd)};
                    SCOPED_TRACE(testing::Message()
                                 << S << " to " << D << " grid " << k << " filter "
                                 << static_cast<int>(f) << ", band " << b << " of " << bands);
                    const zt_internal::RowPlan got = zt_internal::row_plan(key);
                    const auto own = zt_internal::build_axis_plan(key);
                    const zt_internal::RowsView& v = got.view;
                    ASSERT_EQ(v.first, own->first);
                    ASSERT_EQ(v.count, own->count);
                    if (got.plan->key.shared && b > 0 && b + 1 < bands) {
                        if (!shared_by_interior) shared_by_interior = got.plan;
                        // A longer table may replace a shorter one: same key.
                        EXPECT_TRUE(got.plan->key == shared_by_interior->key);
                    }
                    if (f == Filter::kArea) {
                        const auto& a = static_cast<const zt_internal::AreaPlan&>(*own).area;
                        EXPECT_EQ(v.ratio, a.ratio);
                        EXPECT_EQ(v.regular, a.regular);
                        for (int j = 0; j < v.count; ++j) {
                            // Windows from the same row, the same weights (the
                            // shared table may pad them with more zeros).
                            ASSERT_EQ(v.area_first[j] - v.shift, a.first[j]) << "row " << j;
                            for (int q = 0; q < std::max(v.taps, a.taps); ++q) {
                                const int wv = q < v.taps ? v.weight[j * v.taps + q] : 0;
                                const int wa = q < a.taps ? a.weight[j * a.taps + q] : 0;
                                ASSERT_EQ(wv, wa) << "row " << j << " tap " << q;
                            }
                        }
                        continue;
                    }
                    const auto& p = static_cast<const zt_internal::SeparablePlan&>(*own);
                    EXPECT_EQ(v.whole, p.whole);
                    EXPECT_EQ(v.halves, p.halves);
                    EXPECT_EQ(v.quarters, p.quarters);
                    ASSERT_EQ(v.taps, p.table.taps);
                    for (int j = 0; j < v.count * v.taps; ++j) {
                        ASSERT_EQ(v.index[j] - v.shift, p.table.index[j]) << "entry " << j;
                        ASSERT_EQ(v.weight[j], p.table.weight[j]) << "entry " << j;
                    }
                    for (int j = 0; p.whole && j < v.count; ++j)
                        ASSERT_EQ(v.picks[j] - v.shift, p.picks.index[j]) << "row " << j;
                }
                // Every band but 1:1 cubic rows (a band's view starts at its
                // first row, whose upper tap, of weight 0, each own plan
                // clamps) shares.
                if (bands == 16 && !(S == D && f == Filter::kCubic)) {
                    EXPECT_TRUE(shared_by_interior != nullptr) << S << " to " << D;
                }
            }
}

// Whole ratios (2:1, 3:1, 4:1 and 1:1 per axis), 1:2, 3:2 and 2:3, plain and
// (1:1, 2:1, 1:2, 3:2, 2:3) about pixel centres: the gather and the ratio
// rows (2:1, the 2:1 box, 1:2 and 3:2 by halves and by quarters, 2:3 plain and
// about pixel centres) give the
// bytes of the two filter passes
// (of the nearest gather for code 1), on every path, widths 1..70, several
// heights and padded steps in both planes.
TEST(ZtPlans, RatioRowsMatchTheFilterPasses) {
    struct Call {
        int sw, sh, dw, dh, code, src_pad, dst_pad;
        bool centred;  // about the centre -1/2 (pixel centres aligned)
    };
    std::vector<Call> calls;
    const int ratios[][2] = {{1, 1}, {2, 1}, {3, 1}, {4, 1},
                             {1, 2}, {3, 2}, {2, 3}};  // source : destination
    for (int w = 1; w <= 70; ++w)
        for (int h : {1, 2, 3, 5, 9}) {
            for (const auto& rx : ratios)
                for (const auto& ry : ratios)
                    for (int code : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC})
                        calls.push_back({w * rx[0], h * ry[0], w * rx[1], h * ry[1], code,
                                         (w + h) % 4 * 3, (w * 3 + h) % 5, false});
            const int centred[][2] = {{1, 1}, {2, 1}, {1, 2}, {3, 2}, {2, 3}};
            for (const auto& rx : centred)
                for (const auto& ry : centred)
                    for (int code : {ZT_INTER_NN, ZT_INTER_LINEAR})
                        calls.push_back({w * rx[0], h * ry[0], w * rx[1], h * ry[1], code,
                                         (w + 2 * h) % 4 * 3, (w + h) % 5, true});
        }
    auto run = [](const Call& c) {
        Plane src(c.sw, c.sh, c.sw + c.src_pad), dst(c.dw, c.dh, c.dw + c.dst_pad);
        src.fill_random(static_cast<std::uint32_t>(c.sw * 7 + c.sh));
        dst.fill(0xA5);
        const double xf = double(c.dw) / c.sw, yf = double(c.dh) / c.sh;
        EXPECT_EQ(c.centred
                      ? zt_ippiResizeCenter_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                   whole_of(src), dst.data(), dst.pitch(),
                                                   size_of(dst), xf, yf, c.sw == c.dw ? 0 : -0.5,
                                                   c.sh == c.dh ? 0 : -0.5, c.code)
                      : zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), whole_of(src),
                                             dst.data(), dst.pitch(), size_of(dst), xf, yf, c.code),
                  ztStsNoErr);
        return dst.bytes();
    };
    for (CpuPath path : vframe_test::available_paths()) {
        vframe_test::ScopedCpuPath scope(path);
        std::vector<std::vector<unsigned char>> general;
        zt_internal::plan_shortcuts_for_testing(false);
        for (const Call& c : calls) general.push_back(run(c));
        zt_internal::plan_shortcuts_for_testing(true);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " to " +
                         std::to_string(c.dw) + "x" + std::to_string(c.dh) +
                         (c.centred ? " centred" : "") + " code " + std::to_string(c.code) +
                         " steps +" + std::to_string(c.src_pad) + " +" + std::to_string(c.dst_pad) +
                         " path " + cpu_path_name(path));
            ASSERT_EQ(run(c), general[i]);
        }
    }
    // The shortcuts are taken where they apply.
    const auto p = zt_internal::separable_plan(key_of_width(64));
    EXPECT_TRUE(p->whole);
    EXPECT_EQ(p->down2_run, 64);
    const auto up = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 64, 0, 64, 128, 0, 2.0, 0});
    EXPECT_TRUE(up->halves);
    EXPECT_EQ(up->up2_run, 126);  // the last two take the edge sample twice
    const auto three_two = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 96, 0, 96, 64, 0, 2.0 / 3, 0});
    EXPECT_TRUE(three_two->halves);
    EXPECT_EQ(three_two->down32_run, 64);
    const auto two_three = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 64, 0, 64, 96, 0, 1.5, 0});
    EXPECT_EQ(two_three->up23_run, 93);  // the last takes the edge sample twice
    EXPECT_EQ(std::vector<int>(two_three->up23_weight, two_three->up23_weight + 4),
              (std::vector<int>{5461, 10923, 10923, 5461}));
    // About pixel centres: 2:1 takes samples 2i and 2i + 1 by halves.
    const auto box = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 128, 0, 128, 64, 1, 0.5, -0.5});
    EXPECT_TRUE(box->halves);
    EXPECT_EQ(box->box2_run, 64);
    // 3:2 about pixel centres: weights of 1/4 and 3/4.
    const auto quarter = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 96, 0, 96, 64, 1, 2.0 / 3, -0.5});
    EXPECT_TRUE(quarter->quarters);
    EXPECT_EQ(quarter->down32q_run, 64);
    // 1:2 about pixel centres: output 0 lies left of the source; then 1/4 and 3/4.
    const auto quarter12 = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 64, 0, 64, 128, 1, 2.0, -0.5});
    EXPECT_TRUE(quarter12->quarters);
    EXPECT_EQ(quarter12->first, 1);
    EXPECT_EQ(quarter12->up2q_run, 126);  // the last takes the edge sample twice
    // 2:3 about pixel centres: output 0 lies left of the source; then halves,
    // 1/6 and 5/6.
    const auto centre23 = zt_internal::separable_plan(
        zt_internal::AxisKey{1, static_cast<int>(zt_internal::Filter::kLinear),
                             zt_internal::cpu_path(), 64, 0, 64, 96, 1, 1.5, -0.5});
    EXPECT_EQ(centre23->first, 1);
    EXPECT_EQ(centre23->up23c_run, 93);  // the last two take the edge sample
    EXPECT_EQ(std::vector<int>(centre23->up23c_weight, centre23->up23c_weight + 4),
              (std::vector<int>{13653, 2731, 2731, 13653}));
}

// The ratio row kernels of every path (up2, up2q, down32, down32q, up23, up23c, down2), alone, at
// every count to 140 (whole vectors and every rest): rows that end at an inaccessible page and hold
// exactly the bytes a count reads, and an output that ends at one too; every output equals the
// rows' formulas.
TEST(ZtPlans, RatioRowKernelsTouchOnlyTheirBytes) {
    using vframe_test::GuardedBuffer;
    for (CpuPath path : vframe_test::available_paths()) {
        const zt_internal::ResizeKernels k = zt_internal::resize_kernels(path);
        for (int n = 0; n <= 140; ++n) {
            SCOPED_TRACE("count " + std::to_string(n) + " path " + cpu_path_name(path));
            const std::size_t un = static_cast<std::size_t>(n);
            {  // up2 reads pairs + 1 bytes of each row
                GuardedBuffer a(un + 1), b(un + 1), out(2 * un);
                a.fill_random(11 * n);
                b.fill_random(11 * n + 1);
                for (const bool same : {false, true}) {  // b == a: a row taken whole
                    const unsigned char* rb = same ? a.data() : b.data();
                    out.fill(0xA5);
                    k.up2(a.data(), rb, out.data(), n);
                    for (int q = 0; q < n; ++q) {
                        ASSERT_EQ(out[2 * q], (a[q] + rb[q] + 1) >> 1);
                        ASSERT_EQ(out[2 * q + 1], (a[q] + a[q + 1] + rb[q] + rb[q + 1] + 2) >> 2);
                    }
                }
            }
            {  // down32 reads 3 * pairs bytes
                GuardedBuffer a(3 * un), b(3 * un), out(2 * un);
                a.fill_random(13 * n);
                b.fill_random(13 * n + 1);
                for (const bool same : {false, true}) {
                    const unsigned char* rb = same ? a.data() : b.data();
                    out.fill(0xA5);
                    k.down32(a.data(), rb, out.data(), n);
                    for (int q = 0; q < n; ++q) {
                        ASSERT_EQ(out[2 * q], (a[3 * q] + rb[3 * q] + 1) >> 1);
                        ASSERT_EQ(
                            out[2 * q + 1],
                            (a[3 * q + 1] + a[3 * q + 2] + rb[3 * q + 1] + rb[3 * q + 2] + 2) >> 2);
                    }
                }
            }
            {  // up23 reads 2 * triples + 1 bytes of each row
                GuardedBuffer a(2 * un + 1), b(2 * un + 1), out(3 * un);
                a.fill_random(19 * n);
                b.fill_random(19 * n + 1);
                const std::int16_t w[4] = {5461, 10923, 10923, 5461};
                for (const int w1 : {0, 5461, 8192, 10923, 16383}) {
                    out.fill(0xA5);
                    k.up23(a.data(), b.data(), w1, w, out.data(), n);
                    auto t = [&](int i) {
                        return a[i] * 64 + (((b[i] - a[i]) * 128 * w1 + (1 << 14)) >> 15);
                    };
                    for (int q = 0; q < n; ++q) {
                        ASSERT_EQ(out[3 * q], (t(2 * q) + 32) >> 6);
                        ASSERT_EQ(out[3 * q + 1],
                                  (t(2 * q) * w[0] + t(2 * q + 1) * w[1] + (1 << 19)) >> 20);
                        ASSERT_EQ(out[3 * q + 2],
                                  (t(2 * q + 1) * w[2] + t(2 * q + 2) * w[3] + (1 << 19)) >> 20);
                    }
                }
            }
            {  // down32q reads 3 * pairs bytes of each row (of a only when m is 0)
                GuardedBuffer a(3 * un), b(3 * un), out(2 * un);
                a.fill_random(23 * n);
                b.fill_random(23 * n + 1);
                for (int m = 0; m < 4; ++m) {
                    const unsigned char* rb = m ? b.data() : a.data();
                    out.fill(0xA5);
                    k.down32q(a.data(), rb, m, out.data(), n);
                    auto v = [&](int i) { return (4 - m) * a[i] + m * rb[i]; };
                    for (int q = 0; q < n; ++q) {
                        ASSERT_EQ(out[2 * q], (3 * v(3 * q) + v(3 * q + 1) + 8) >> 4) << "m " << m;
                        ASSERT_EQ(out[2 * q + 1], (v(3 * q + 1) + 3 * v(3 * q + 2) + 8) >> 4)
                            << "m " << m;
                    }
                }
            }
            {  // up2q reads pairs + 1 bytes of each row (of a only when m is 0)
                GuardedBuffer a(un + 1), b(un + 1), out(2 * un);
                a.fill_random(31 * n);
                b.fill_random(31 * n + 1);
                for (int m = 0; m < 4; ++m) {
                    const unsigned char* rb = m ? b.data() : a.data();
                    out.fill(0xA5);
                    k.up2q(a.data(), rb, m, out.data(), n);
                    auto v = [&](int i) { return (4 - m) * a[i] + m * rb[i]; };
                    for (int q = 0; q < n; ++q) {
                        ASSERT_EQ(out[2 * q], (3 * v(q) + v(q + 1) + 8) >> 4) << "m " << m;
                        ASSERT_EQ(out[2 * q + 1], (v(q) + 3 * v(q + 1) + 8) >> 4) << "m " << m;
                    }
                }
            }
            {  // up23c reads 2 * triples + 1 bytes of each row
                GuardedBuffer a(2 * un + 1), b(2 * un + 1), out(3 * un);
                a.fill_random(29 * n);
                b.fill_random(29 * n + 1);
                const std::int16_t w[4] = {13653, 2731, 2731, 13653};
                for (const int w1 : {0, 2731, 8192, 13653, 16383}) {
                    out.fill(0xA5);
                    k.up23c(a.data(), b.data(), w1, w, out.data(), n);
                    auto t = [&](int i) {
                        return a[i] * 64 + (((b[i] - a[i]) * 128 * w1 + (1 << 14)) >> 15);
                    };
                    for (int q = 0; q < n; ++q) {
                        ASSERT_EQ(out[3 * q],
                                  (t(2 * q) * 8192 + t(2 * q + 1) * 8192 + (1 << 19)) >> 20);
                        ASSERT_EQ(out[3 * q + 1],
                                  (t(2 * q + 1) * w[0] + t(2 * q + 2) * w[1] + (1 << 19)) >> 20);
                        ASSERT_EQ(out[3 * q + 2],
                                  (t(2 * q + 1) * w[2] + t(2 * q + 2) * w[3] + (1 << 19)) >> 20);
                    }
                }
            }
            {  // down2 reads 2 * n bytes
                GuardedBuffer a(2 * un), out(un);
                a.fill_random(17 * n);
                out.fill(0xA5);
                k.down2(a.data(), out.data(), n);
                for (int q = 0; q < n; ++q) ASSERT_EQ(out[q], a[2 * q]);
            }
        }
    }
}

}  // namespace

namespace {

long long floor_div(long long a, long long b) { return a / b - (a % b < 0 ? 1 : 0); }

// Centres that are ratios cn / cd (as the nearest double) map exactly: the
// position of i is c + (i - c) S / D = (cn D + (i cd - cn) S) / (cd D), its
// whole part and fraction those of the exact ratio, and inside() decides on
// the exact value, also at the region's ends.
TEST(ZtCentres, RationalCentresMapExactly) {
    struct Case {
        long long S, D, cn, cd;
    };
    const Case cases[] = {
        {1920, 1280, -1, 2},
        {320, 1280, -1, 2},
        {3, 17, 5, 28},
        {1366, 683, -7, 6},
        {1081, 1919, 1, 3},
        {16383, 16384, 536838145, 2},
        {16384, 3, -98301, 32762},
        {1280, 1920, 2 * 1000 * 1280 + 1280 - 1920 - 2 * 664 * 1920, 2 * (1920 - 1280)},
        {1920, 853, 2 * 300 * 1920 - 2 * 673 * 853, 2 * (853 - 1920)},
    };
    for (Case c : cases) {
        if (c.cd < 0) c.cn = -c.cn, c.cd = -c.cd;
        const double centre = double(c.cn) / double(c.cd);
        const zt_internal::AxisMap map(double(c.D) / double(c.S), centre);
        const long long q = c.cd * c.D;
        for (int i = -3; i < c.D + 3; ++i) {
            const long long p = c.cn * c.D + (i * c.cd - c.cn) * c.S;
            const long long b = floor_div(p, q);
            const zt_internal::SamplePos got = map.at(i);
            ASSERT_EQ(b, got.base)
                << c.S << " to " << c.D << " centre " << c.cn << "/" << c.cd << " at " << i;
            ASSERT_EQ(double(p - b * q) / double(q), got.frac)
                << c.S << " to " << c.D << " at " << i;
            for (int lo : {0, int(b), int(b) + 1})
                ASSERT_EQ(p >= lo * q && p < (lo + c.S) * q, map.inside(i, lo, int(c.S)))
                    << c.S << " to " << c.D << " at " << i << " from " << lo;
        }
    }
}

// A band of destination rows from r0 through a source view from row s (two
// rows above the band's first position), with the centre that keeps its
// positions (p(r0 + j) - s = c' + (j - c') / f), writes the rows of the whole
// picture, for every r0: pixel centres aligned (centre -1/2, k = 1) or the
// plain map (centre 0, k = 0).
TEST(ZtCentres, ABandWithAShiftedCentreGivesTheWholeRows) {
    struct Case {
        int sw, sh, dw, dh, k;
    };
    const Case cases[] = {{31, 200, 29, 13, 1}, {50, 90, 17, 31, 1}, {24, 48, 24, 97, 1},
                          {9, 360, 9, 3, 1},    {40, 30, 97, 71, 1}, {96, 61, 64, 40, 1},
                          {61, 90, 23, 31, 0},  {23, 17, 50, 50, 0}};
    for (const Case& c : cases)
        for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC, ZT_INTER_SUPER}) {
            SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                            << " k " << c.k << " code " << interp);
            Plane src(c.sw, c.sh, c.sw + 1), whole(c.dw, c.dh, c.dw), band(c.dw, c.dh, c.dw);
            src.fill_random(c.sw + c.dh);
            whole.fill(0xEE);
            const double fx = double(c.dw) / c.sw, fy = double(c.dh) / c.sh;
            const double centre = c.k ? -0.5 : 0.0;
            ASSERT_EQ(ztStsNoErr,
                      zt_ippiResizeCenter_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                 whole_of(src), whole.data(), whole.pitch(),
                                                 size_of(whole), fx, fy, centre, centre, interp));
            const long long S = c.sh, D = c.dh;
            for (int r0 = 0; r0 < c.dh; ++r0) {
                // p(r0) = ((2 r0 + k) S - k D) / 2D; rows whose position is above the picture are
                // not written.
                const long long fl = floor_div((2 * r0 + c.k) * S - c.k * D, 2 * D);
                if (fl < 0) continue;
                const long long s = std::max(0LL, fl - 2);
                // c' = ((2 r0 + k) S - k D - 2 s D) / (2 (D - S)).
                const long long cn = (2LL * r0 + c.k) * S - c.k * D - 2 * s * D;
                const double yc = double(cn) / double(2 * (D - S));
                const int rows = c.sh - static_cast<int>(s);
                band.fill(0xEE);
                ASSERT_EQ(ztStsNoErr,
                          zt_ippiResizeCenter_8u_C1R(
                              src.row(static_cast<int>(s)), IppiSize{c.sw, rows}, src.pitch(),
                              IppiRect{0, 0, c.sw, rows}, band.row(r0), band.pitch(),
                              IppiSize{c.dw, c.dh - r0}, fx, fy, centre, yc, interp));
                for (int y = r0; y < c.dh; ++y)
                    ASSERT_EQ(0, std::memcmp(whole.row(y), band.row(y), c.dw))
                        << "band from " << r0 << ", row " << y;
            }
        }
}

}  // namespace
