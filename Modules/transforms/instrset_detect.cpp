#include "instrset_detect.h"

#include <atomic>

#include "CPU/cpu.h"
#include "instrset_internal.h"

namespace {
// -1 until the first query, then the level.
std::atomic<int> g_instrset_level{-1};
std::atomic<int> g_avx2_state{-1};  // -1 not detected, 0 absent, 1 present

// The level ladder: MMX and SSE give 1, then each of SSE2, SSE3, SSSE3, SSE4.1
// and SSE4.2 in turn adds one until the first missing feature.
int walk_ladder(const base::CPU& cpu) {
    if (!cpu.has_mmx || !cpu.has_sse) return 0;
    int level = 1;
    const bool ladder[] = {cpu.has_sse2, cpu.has_sse3, cpu.has_ssse3, cpu.has_sse41, cpu.has_sse42};
    for (bool has : ladder) {
        if (!has) break;
        ++level;
    }
    return level;
}

bool detect_avx2() {
    int info[4];
    base::__cpuid(info, 0);
    if (info[0] < 7) return false;
    base::__cpuid(info, 1);
    const unsigned ecx = static_cast<unsigned>(info[2]);
    const bool osxsave = (ecx >> 27) & 1;
    const bool avx = (ecx >> 28) & 1;
    if (!osxsave || !avx) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));  // no intrinsic without -mxsave
    (void)hi;
    if ((lo & 0x6) != 0x6) return false;  // XMM and YMM state enabled by the OS
    base::__cpuidex(info, 7, 0);
    return (static_cast<unsigned>(info[1]) >> 5) & 1;
}
}  // namespace

namespace vframe_internal {

int instrset_level_of(const base::CPU& cpu) { return walk_ladder(cpu); }

void set_instrset_level_for_testing(int level) { g_instrset_level.store(level); }

int cached_instrset_level() { return g_instrset_level.load(); }

bool cpu_has_avx2() {
    int state = g_avx2_state.load(std::memory_order_relaxed);
    if (state < 0) {
        state = detect_avx2() ? 1 : 0;
        g_avx2_state.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

}  // namespace vframe_internal

int instrset_detect() {
    const int cached = g_instrset_level.load(std::memory_order_acquire);
    if (cached >= 0) return cached;
    // The whole ladder is walked before the one store, so a query racing with
    // the first detection detects for itself and never sees a partial level.
    base::CPU cpu;
    const int level = walk_ladder(cpu);
    g_instrset_level.store(level, std::memory_order_release);
    return level;
}

bool hasXOP() {
    instrset_detect();
    return false;
}

bool hasFMA4() {
    instrset_detect();
    return false;
}

bool hasFMA3() {
    instrset_detect();
    return false;
}
