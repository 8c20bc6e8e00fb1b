#include "cpu_path.h"

#include <atomic>

#include "instrset_detect.h"
#include "instrset_internal.h"

namespace vframe_internal {

namespace {
std::atomic<int> g_path_cap{-1};
std::atomic<int> g_best_under_cap{-1};  // the detected path while a cap holds the hooks

CpuPath path_of(int level, bool avx2) {
    if (level < 2) return CpuPath::kByte;
    if (avx2) return CpuPath::kAvx2;
    if (level >= 4) return CpuPath::kSsse3;
    return CpuPath::kSse2;
}
}  // namespace

CpuPath detected_cpu_path() {
    const int best = g_best_under_cap.load(std::memory_order_relaxed);
    if (best >= 0) return static_cast<CpuPath>(best);
    return path_of(instrset_detect(), cpu_has_avx2());
}

CpuPath cpu_path() {
    const CpuPath best = detected_cpu_path();
    const int cap = g_path_cap.load(std::memory_order_relaxed);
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
    // Kernels that still choose by the level or the AVX2 switch follow the cap
    // too: below the detected path it sets those hooks to a path's level and
    // switches AVX2 off; no cap gives both back to detection.
    g_best_under_cap.store(-1, std::memory_order_relaxed);
    set_instrset_level_for_testing(-1);
    force_avx2_for_testing(-1);
    const int best = static_cast<int>(detected_cpu_path());
    const int cap = path < 0 || path >= best ? -1 : path;
    g_path_cap.store(cap, std::memory_order_relaxed);
    if (cap < 0) return;
    g_best_under_cap.store(best, std::memory_order_relaxed);
    if (cap == static_cast<int>(CpuPath::kByte)) set_instrset_level_for_testing(1);
    if (cap == static_cast<int>(CpuPath::kSse2)) set_instrset_level_for_testing(2);
    force_avx2_for_testing(0);
}

}  // namespace vframe_internal
