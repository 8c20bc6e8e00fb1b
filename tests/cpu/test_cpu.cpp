#include <gtest/gtest.h>

#include <cstring>

#include "CPU/cpu.h"
#include "cpu_path.h"
#include "MacVersion/MacVersion.h"
#include "instrset_detect.h"
#include "instrset_internal.h"

namespace {

struct Flags {
    bool mmx, sse, sse2, sse3, ssse3, sse41, sse42;
    int level;
};

TEST(InstrsetLevel, LadderStopsAtFirstMissingFeature) {
    const Flags cases[] = {
        {true, true, true, false, false, false, false, 2},  // SSE2 without SSE3
        {true, true, false, true, true, true, true, 1},     // SSE3/SSSE3 but no SSE2
        {false, true, true, true, true, true, true, 0},     // no MMX
        {true, false, true, true, true, true, true, 0},     // no SSE
        {false, false, false, false, false, false, false, 0},
        {true, true, true, true, true, true, true, 6},
        {true, true, true, true, true, false, true, 4},
    };
    for (const Flags& f : cases) {
        base::CPU cpu;
        cpu.has_mmx = f.mmx;
        cpu.has_sse = f.sse;
        cpu.has_sse2 = f.sse2;
        cpu.has_sse3 = f.sse3;
        cpu.has_ssse3 = f.ssse3;
        cpu.has_sse41 = f.sse41;
        cpu.has_sse42 = f.sse42;
        EXPECT_EQ(vframe_internal::instrset_level_of(cpu), f.level);
    }
}

TEST(InstrsetLevel, CachedAfterFirstQuery) {
    EXPECT_EQ(vframe_internal::cached_instrset_level(), -1);
    const int level = instrset_detect();
    EXPECT_GE(level, 2);  // every x86-64 has SSE2
    EXPECT_EQ(vframe_internal::cached_instrset_level(), level);
    base::CPU cpu;
    EXPECT_EQ(vframe_internal::instrset_level_of(cpu), level);
    // A forced level is what later queries return: no CPUID is run again.
    vframe_internal::set_instrset_level_for_testing(1);
    EXPECT_EQ(instrset_detect(), 1);
    vframe_internal::set_instrset_level_for_testing(-1);
    EXPECT_EQ(instrset_detect(), level);
}

TEST(InstrsetLevel, FmaAndXopQueriesAreFalseAndCacheTheLevel) {
    vframe_internal::set_instrset_level_for_testing(-1);
    EXPECT_FALSE(hasXOP());
    EXPECT_GE(vframe_internal::cached_instrset_level(), 0);
    EXPECT_FALSE(hasFMA4());
    EXPECT_FALSE(hasFMA3());
}

// The level decides between the byte path and the vector paths; the
// processor's features decide among the vector paths; the testing cap only
// lowers the result.
TEST(CpuPath, FollowsLevelThenFeatures) {
    using vframe_internal::CpuPath;
    using vframe_internal::cpu_path;
    const int level = instrset_detect();
    struct Case {
        int level;
        int avx2;  // as for force_avx2_for_testing
        CpuPath path;
    };
    const Case cases[] = {
        {0, -1, CpuPath::kByte}, {1, -1, CpuPath::kByte}, {2, 0, CpuPath::kSse2},
        {3, 0, CpuPath::kSse2},  {4, 0, CpuPath::kSsse3}, {6, 0, CpuPath::kSsse3},
    };
    for (const Case& c : cases) {
        vframe_internal::set_instrset_level_for_testing(c.level);
        vframe_internal::force_avx2_for_testing(c.avx2);
        EXPECT_EQ(cpu_path(), c.path) << "level " << c.level;
    }
    vframe_internal::force_avx2_for_testing(-1);
    vframe_internal::set_instrset_level_for_testing(-1);
    EXPECT_EQ(instrset_detect(), level);
    const CpuPath best = vframe_internal::detected_cpu_path();
    EXPECT_EQ(cpu_path(), best);
    vframe_internal::force_cpu_path_for_testing(static_cast<int>(CpuPath::kByte));
    EXPECT_EQ(cpu_path(), CpuPath::kByte);
    vframe_internal::force_cpu_path_for_testing(static_cast<int>(CpuPath::kAvx2) + 1);
    EXPECT_EQ(cpu_path(), best);
    vframe_internal::force_cpu_path_for_testing(-1);
}

TEST(Cpu, DescriptionMatchesProcessor) {
    base::CPU cpu;
    int info[4];
    base::__cpuid(info, 0);
    char vendor[13] = {0};
    std::memcpy(vendor, &info[1], 4);
    std::memcpy(vendor + 4, &info[3], 4);
    std::memcpy(vendor + 8, &info[2], 4);
    EXPECT_STREQ(cpu.cpu_vendor, vendor);
    base::__cpuid(info, 1);
    const unsigned eax = static_cast<unsigned>(info[0]);
    EXPECT_EQ(cpu.stepping, static_cast<int>(eax & 0xF));
    EXPECT_EQ(cpu.family, static_cast<int>((eax >> 8) & 0xF));
    EXPECT_EQ(cpu.model, static_cast<int>(((eax >> 4) & 0xF) + 16 * ((eax >> 16) & 0xF)));
    EXPECT_EQ(cpu.ext_family, static_cast<int>((eax >> 20) & 0xFF));
    EXPECT_TRUE(cpu.has_sse2);
    int sub[4];
    base::__cpuidex(sub, 0, 0);
    EXPECT_EQ(sub[0], static_cast<int>(std::max(0, sub[0])));
}

TEST(Version, WritesFixedText) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetMultiVersion(buf), 7);
    EXPECT_STREQ(buf, "5,2,0,1");
    EXPECT_EQ(buf[8], 'x');  // nothing past the terminating zero
}

}  // namespace
