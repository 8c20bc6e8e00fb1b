#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "CPU/cpu.h"
#include "MacVersion/MacVersion.h"
#include "cpu_features.h"
#include "cpu_path.h"
#include "cpu_paths.h"
#include "instrset_detect.h"
#include "instrset_internal.h"
#include "zt_internal.h"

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

// The cache holds -1 when the library is loaded: checked in a child that
// re-executes this program for this test alone, so no other test has queried
// the level before.
TEST(InstrsetLevel, NotDetectedAtLoad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(vframe_internal::cached_instrset_level() == -1 ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(InstrsetLevel, CachedAfterFirstQuery) {
    vframe_internal::set_instrset_level_for_testing(-1);  // as at load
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
    using vframe_internal::cpu_path_of;
    using vframe_internal::CpuPath;
    struct Case {
        int level;
        bool avx2;
        CpuPath path;
    };
    const Case cases[] = {
        {0, false, CpuPath::kByte}, {1, true, CpuPath::kByte},   {2, false, CpuPath::kSse2},
        {3, false, CpuPath::kSse2}, {4, false, CpuPath::kSsse3}, {6, false, CpuPath::kSsse3},
        {2, true, CpuPath::kAvx2},  {6, true, CpuPath::kAvx2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpu_path_of(c.level, c.avx2), c.path)
            << "level " << c.level << " avx2 " << c.avx2;

    // The exported level feeds the path: a level below 2 is the byte path.
    vframe_internal::set_instrset_level_for_testing(1);
    EXPECT_EQ(vframe_internal::cpu_path(), CpuPath::kByte);
    vframe_internal::set_instrset_level_for_testing(-1);

    const CpuPath best = vframe_internal::detected_cpu_path();
    EXPECT_EQ(vframe_internal::cpu_path(), best);
    vframe_internal::force_cpu_path_for_testing(static_cast<int>(CpuPath::kByte));
    EXPECT_EQ(vframe_internal::cpu_path(), CpuPath::kByte);
    EXPECT_EQ(vframe_internal::detected_cpu_path(), best);
    vframe_internal::force_cpu_path_for_testing(static_cast<int>(CpuPath::kAvx2) + 1);
    EXPECT_EQ(vframe_internal::cpu_path(), best);
    vframe_internal::force_cpu_path_for_testing(-1);
}

// The imaging stand-in probes the processor itself and keeps its own path, by
// the same rule: both libraries find the same path, and the one test switch
// caps both, down to the byte path.
TEST(CpuPath, BothLibrariesFollowOneRuleAndOneSwitch) {
    using vframe_internal::CpuPath;
    vframe_internal::set_instrset_level_for_testing(-1);
    const vframe_internal::CpuFeatures f = vframe_internal::probe_cpu_features();
    EXPECT_EQ(vframe_internal::instrset_level_of(f), instrset_detect());
    EXPECT_EQ(zt_internal::detected_cpu_path(), vframe_internal::detected_cpu_path());

    ASSERT_TRUE(zt_internal::force_cpu_path_for_testing) << "the stand-in's static build is linked";
    std::vector<CpuPath> seen;
    vframe_test::for_each_path([&](CpuPath path) {
        EXPECT_EQ(vframe_internal::cpu_path(), path);
        EXPECT_EQ(zt_internal::cpu_path(), path);
        seen.push_back(zt_internal::cpu_path());
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), CpuPath::kByte);
    EXPECT_EQ(zt_internal::cpu_path(), zt_internal::detected_cpu_path());
}

// Leaf registers as CPUID returns them: EAX, EBX, ECX, EDX; the vendor text
// comes from EBX, EDX, ECX in that order.
constexpr int reg(const char (&text)[5]) {
    return static_cast<int>(static_cast<unsigned>(static_cast<unsigned char>(text[0])) |
                            static_cast<unsigned>(static_cast<unsigned char>(text[1])) << 8 |
                            static_cast<unsigned>(static_cast<unsigned char>(text[2])) << 16 |
                            static_cast<unsigned>(static_cast<unsigned char>(text[3])) << 24);
}

TEST(Cpu, DescriptionOfLiteralLeaves) {
    struct Case {
        const char* name;
        int leaf0[4], leaf1[4];
        const char* vendor;
        int type, family, model, stepping, ext_model, ext_family;
        bool mmx, sse, sse2, sse3, ssse3, sse41, sse42;
    };
    const int kAllFeaturesEcx = 1 | 1 << 9 | 1 << 19 | 1 << 20;
    const int kBaseEdx = 1 << 23 | 1 << 25 | 1 << 26;
    const Case cases[] = {
        // Family 6, model 0x9E: the extended model counts 16 each.
        {"family 6 model 158",
         {0x16, reg("Genu"), reg("ntel"), reg("ineI")},
         {0x000906EA, 0, kAllFeaturesEcx, kBaseEdx},
         "GenuineIntel",
         0,
         6,
         158,
         10,
         9,
         0,
         true,
         true,
         true,
         true,
         true,
         true,
         true},
        // Family 15 with extended family 10: the base family stays 15.
        {"family 15, extended family 10",
         {0x10, reg("Auth"), reg("cAMD"), reg("enti")},
         {0x00A20F12, 0, 1 | 1 << 9, kBaseEdx},
         "AuthenticAMD",
         0,
         15,
         33,
         2,
         2,
         10,
         true,
         true,
         true,
         true,
         true,
         false,
         false},
        // Type bits 12-13 and no SSE2.
        {"type 2, no SSE2",
         {1, reg("Abcd"), reg("ijkl"), reg("efgh")},
         {0x00002F51, 0, 1, 1 << 23 | 1 << 25},
         "Abcdefghijkl",
         2,
         15,
         5,
         1,
         0,
         0,
         true,
         true,
         false,
         true,
         false,
         false,
         false},
        // A highest leaf of 0: leaf 1 is not read and nothing is set.
        {"highest leaf 0",
         {0, reg("Genu"), reg("ntel"), reg("ineI")},
         {0x000906EA, 0, kAllFeaturesEcx, kBaseEdx},
         "unknown",
         0,
         0,
         0,
         0,
         0,
         0,
         false,
         false,
         false,
         false,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::CPU cpu;
        // Back to the constructor's values before describing.
        cpu.type = cpu.family = cpu.model = cpu.stepping = cpu.ext_model = cpu.ext_family = 0;
        cpu.has_mmx = cpu.has_sse = cpu.has_sse2 = cpu.has_sse3 = false;
        cpu.has_ssse3 = cpu.has_sse41 = cpu.has_sse42 = false;
        delete[] cpu.cpu_vendor;
        cpu.cpu_vendor = new char[8];
        std::strcpy(cpu.cpu_vendor, "unknown");
        vframe_internal::describe_cpu(cpu, c.leaf0, c.leaf1);
        EXPECT_STREQ(cpu.cpu_vendor, c.vendor);
        EXPECT_EQ(cpu.type, c.type);
        EXPECT_EQ(cpu.family, c.family);
        EXPECT_EQ(cpu.model, c.model);
        EXPECT_EQ(cpu.stepping, c.stepping);
        EXPECT_EQ(cpu.ext_model, c.ext_model);
        EXPECT_EQ(cpu.ext_family, c.ext_family);
        EXPECT_EQ(cpu.has_mmx, c.mmx);
        EXPECT_EQ(cpu.has_sse, c.sse);
        EXPECT_EQ(cpu.has_sse2, c.sse2);
        EXPECT_EQ(cpu.has_sse3, c.sse3);
        EXPECT_EQ(cpu.has_ssse3, c.ssse3);
        EXPECT_EQ(cpu.has_sse41, c.sse41);
        EXPECT_EQ(cpu.has_sse42, c.sse42);
    }
}

TEST(Version, WritesFixedText) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetMultiVersion(buf), 7);
    EXPECT_STREQ(buf, "5,2,0,1");
    EXPECT_EQ(buf[8], 'x');  // nothing past the terminating zero
}

}  // namespace
