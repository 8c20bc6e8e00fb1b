// The scoped cap on the processor path and the list of paths this processor
// runs, without GoogleTest: shared by the tests (through cpu_paths.h), the fuzz
// targets and the benchmarks. The cap holds for both libraries, libvframe and
// the imaging stand-in, wherever their static builds (and so their test hooks)
// are linked.
#ifndef VFRAME_TESTS_CPU_PATH_SCOPE_H
#define VFRAME_TESTS_CPU_PATH_SCOPE_H

#include <vector>

#include "cpu_path_rule.h"

// The test hooks of each library, weak: a program linking one library's static
// build only finds the other's null.
namespace vframe_internal {
CpuPath detected_cpu_path() __attribute__((weak));
void force_cpu_path_for_testing(int path) __attribute__((weak));
}  // namespace vframe_internal
namespace zt_internal {
vframe_internal::CpuPath detected_cpu_path() __attribute__((weak));
void force_cpu_path_for_testing(int path) __attribute__((weak));
}  // namespace zt_internal

namespace vframe_test {

using vframe_internal::CpuPath;

// Caps the path of every linked library for the life of the object;
// afterwards no cap is in force (scopes do not nest).
class ScopedCpuPath {
public:
    explicit ScopedCpuPath(CpuPath path) { cap(static_cast<int>(path)); }
    ~ScopedCpuPath() { cap(-1); }
    ScopedCpuPath(const ScopedCpuPath&) = delete;
    ScopedCpuPath& operator=(const ScopedCpuPath&) = delete;

private:
    static void cap(int path) {
        if (vframe_internal::force_cpu_path_for_testing)
            vframe_internal::force_cpu_path_for_testing(path);
        if (zt_internal::force_cpu_path_for_testing) zt_internal::force_cpu_path_for_testing(path);
    }
};

// The paths this processor runs, byte path first. Both libraries take their
// path by one rule; libvframe's answer counts where it is linked (its level
// can be lowered for a test).
inline std::vector<CpuPath> available_paths() {
    const CpuPath best = vframe_internal::detected_cpu_path ? vframe_internal::detected_cpu_path()
                                                            : zt_internal::detected_cpu_path();
    std::vector<CpuPath> paths;
    for (int p = 0; p <= static_cast<int>(best); ++p) paths.push_back(static_cast<CpuPath>(p));
    return paths;
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_CPU_PATH_SCOPE_H
