// One scoped way to choose the library's processor path in a test, and one
// loop over every path this processor can run.
#ifndef VFRAME_TESTS_CPU_PATHS_H
#define VFRAME_TESTS_CPU_PATHS_H

#include <gtest/gtest.h>

#include <vector>

#include "cpu_path.h"

namespace vframe_test {

using vframe_internal::CpuPath;

// Caps the library's path for the life of the object; the cap in force
// before it comes back afterwards (none, in every test).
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

// Runs body(path) once for each available path, with that path in force and
// its name in every failure message.
template <class Body>
void for_each_path(Body&& body) {
    for (CpuPath path : available_paths()) {
        SCOPED_TRACE(vframe_internal::cpu_path_name(path));
        ScopedCpuPath scope(path);
        body(path);
    }
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_CPU_PATHS_H
