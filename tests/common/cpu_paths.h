// One scoped way to choose the library's processor path in a test, and one
// loop over every path this processor can run.
#ifndef VFRAME_TESTS_CPU_PATHS_H
#define VFRAME_TESTS_CPU_PATHS_H

#include <gtest/gtest.h>

#include "cpu_path_scope.h"

namespace vframe_test {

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
