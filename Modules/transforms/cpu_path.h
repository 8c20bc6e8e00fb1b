// The processor path of the library's own kernels. Every operation with more
// than one kernel asks cpu_path() once per call and fills its kernel table
// from the answer. Not installed, not exported.
#ifndef VFRAME_CPU_PATH_H
#define VFRAME_CPU_PATH_H

namespace vframe_internal {

// Paths in rising order; an operation uses the best kernel it has at or below
// the path in force (a rotation has no AVX2-only form for every plane, a flip
// no SSSE3 form). Room is left for wider paths after kAvx2.
enum class CpuPath : int { kByte = 0, kSse2 = 1, kSsse3 = 2, kAvx2 = 3 };
constexpr int kCpuPathCount = 4;

// The path in force for the next call:
//   - kByte below instruction-set level 2 (the exported level decides here);
//   - otherwise kAvx2 where the processor and the operating system support
//     AVX2, kSsse3 at level 4 and above, kSse2 else (features decide here);
//   - capped by force_cpu_path_for_testing.
// The level is queried on every call (instrset_detect caches it); the AVX2
// probe runs once per process. Both are stored whole, so threads that ask
// first at the same time each see a complete answer.
CpuPath cpu_path();

// The best path of this processor, ignoring the testing cap:
// cpu_path_of(instrset_detect(), AVX2 with the operating system's support).
CpuPath detected_cpu_path();

// The rule above for a given level and AVX2 support.
CpuPath cpu_path_of(int level, bool avx2);

// "byte", "sse2", "ssse3" or "avx2".
const char* cpu_path_name(CpuPath path);

// Test hook: caps cpu_path() at `path` (a CpuPath value; a cap above the
// detected path has no effect); -1 removes the cap.
void force_cpu_path_for_testing(int path);

}  // namespace vframe_internal

#endif  // VFRAME_CPU_PATH_H
