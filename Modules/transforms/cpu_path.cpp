/*
 * Turns the detected instruction-set level and AVX2 support into one kernel path, which an atomic
 * testing cap can lower but never raise.
 */
#include "cpu_path.h"

#include <atomic>

#include "instrset_detect.h"
#include "instrset_internal.h"

namespace vframe_internal {

namespace {
std::atomic<int> g_path_cap{-1};
}  // namespace

CpuPath cpu_path_of(int level, bool avx2) {
    // The level is tested first, so level 1 gives kByte even with avx2 true.
    if (level < 2) return CpuPath::kByte;
    if (avx2) return CpuPath::kAvx2;
    if (level >= 4) return CpuPath::kSsse3;
    return CpuPath::kSse2;
}

CpuPath detected_cpu_path() { return cpu_path_of(instrset_detect(), cpu_has_avx2()); }

CpuPath cpu_path() {
    const CpuPath best = detected_cpu_path();
    const int cap = g_path_cap.load(std::memory_order_relaxed);
    // A cap of 1 turns kAvx2 into kSse2; a cap of 3 changes nothing.
    return cap >= 0 && cap < static_cast<int>(best) ? static_cast<CpuPath>(cap) : best;
}

const char* cpu_path_name(CpuPath path) {
    switch (path) {
        case CpuPath::kByte: return "byte";
        case CpuPath::kSse2: return "sse2";
        case CpuPath::kSsse3: return "ssse3";
        case CpuPath::kAvx2: return "avx2";
    }
    return "unknown";
}

void force_cpu_path_for_testing(int path) {
    g_path_cap.store(path < 0 ? -1 : path, std::memory_order_relaxed);
}

}  // namespace vframe_internal
