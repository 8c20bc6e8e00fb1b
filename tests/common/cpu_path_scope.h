// The scoped cap on the library's processor path and the list of paths this
// processor runs, without GoogleTest: shared by the tests (through
// cpu_paths.h), the fuzz targets and the benchmarks.
#ifndef VFRAME_TESTS_CPU_PATH_SCOPE_H
#define VFRAME_TESTS_CPU_PATH_SCOPE_H

#include <vector>

#include "cpu_path.h"

namespace vframe_test {

using vframe_internal::CpuPath;

// Caps the library's path for the life of the object; afterwards no cap is in
// force (scopes do not nest).
class ScopedCpuPath {
public:
    explicit ScopedCpuPath(CpuPath path) {
        vframe_internal::force_cpu_path_for_testing(static_cast<int>(path));
    }
    ~ScopedCpuPath() { vframe_internal::force_cpu_path_for_testing(-1); }
    ScopedCpuPath(const ScopedCpuPath&) = delete;
    ScopedCpuPath& operator=(const ScopedCpuPath&) = delete;
};

// The paths this processor runs, byte path first.
inline std::vector<CpuPath> available_paths() {
    std::vector<CpuPath> paths;
    const int best = static_cast<int>(vframe_internal::detected_cpu_path());
    for (int p = 0; p <= best; ++p) paths.push_back(static_cast<CpuPath>(p));
    return paths;
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_CPU_PATH_SCOPE_H
