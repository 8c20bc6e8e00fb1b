#include "instrset_detect.h"

#include <atomic>

#include "CPU/cpu.h"
#include "cpu_features.h"
#include "instrset_internal.h"

namespace {
// -1 until the first query, then the level.
std::atomic<int> g_instrset_level{-1};
std::atomic<int> g_avx2_state{-1};  // -1 not detected, 0 absent, 1 present

// The level ladder over a processor description.
int walk_ladder(const base::CPU& cpu) {
    vframe_internal::CpuFeatures f;
    f.mmx = cpu.has_mmx;
    f.sse = cpu.has_sse;
    f.sse2 = cpu.has_sse2;
    f.sse3 = cpu.has_sse3;
    f.ssse3 = cpu.has_ssse3;
    f.sse41 = cpu.has_sse41;
    f.sse42 = cpu.has_sse42;
    return vframe_internal::instrset_level_of(f);
}
}  // namespace

namespace vframe_internal {

int instrset_level_of(const base::CPU& cpu) { return walk_ladder(cpu); }

void set_instrset_level_for_testing(int level) { g_instrset_level.store(level); }

int cached_instrset_level() { return g_instrset_level.load(); }

bool cpu_has_avx2() {
    int state = g_avx2_state.load(std::memory_order_relaxed);
    if (state < 0) {
        state = probe_cpu_features().avx2 ? 1 : 0;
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
