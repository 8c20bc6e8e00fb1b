/*
 * Limits the detected processor path by one process-wide atomic cap, loaded again on each query.
 */
#include "cpu_path.h"

#include <atomic>

#include "instrset_detect.h"
#include "instrset_internal.h"

namespace vframe_internal {

namespace {
std::atomic<int> g_path_cap{-1};
}  // namespace

CpuPath detected_cpu_path() { return cpu_path_of(instrset_detect(), cpu_has_avx2()); }

CpuPath cpu_path() {
    return capped_cpu_path(detected_cpu_path(), g_path_cap.load(std::memory_order_relaxed));
}

// Any negative value is stored as -1, so -5 also lifts the cap.
void force_cpu_path_for_testing(int path) {
    g_path_cap.store(path < 0 ? -1 : path, std::memory_order_relaxed);
}

}  // namespace vframe_internal
