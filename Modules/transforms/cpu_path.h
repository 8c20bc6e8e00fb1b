// The processor path of the library's own kernels. Every operation with more
// than one kernel asks cpu_path() once per call and fills its kernel table
// from the answer. Not installed, not exported.
#ifndef VFRAME_CPU_PATH_H
#define VFRAME_CPU_PATH_H

#include "cpu_path_rule.h"

namespace vframe_internal {

// The path in force for the next call: cpu_path_of (cpu_path_rule.h) over the
// exported instruction-set level and AVX2 support, capped by
// force_cpu_path_for_testing.
// The level is queried on every call (instrset_detect caches it); the AVX2
// probe runs once per process. Both are stored whole, so threads that ask
// first at the same time each see a complete answer.
CpuPath cpu_path();

// The best path of this processor, ignoring the testing cap:
// cpu_path_of(instrset_detect(), AVX2 with the operating system's support).
CpuPath detected_cpu_path();

// Test hook: caps cpu_path() at `path` (a CpuPath value; a cap above the
// detected path has no effect); -1 removes the cap.
void force_cpu_path_for_testing(int path);

}  // namespace vframe_internal

#endif  // VFRAME_CPU_PATH_H
