// Internal processor queries and the test hooks that force them. Not installed,
// not exported: tests reach these by linking the static build of the library.
#ifndef VFRAME_INSTRSET_INTERNAL_H
#define VFRAME_INSTRSET_INTERNAL_H

namespace base {
class CPU;
}

namespace vframe_internal {

// Fills a description from the registers of CPUID leaves 0 and 1 (EAX, EBX,
// ECX, EDX); base::CPU::Initialize() runs it on the processor's own answers.
void describe_cpu(base::CPU& cpu, const int leaf0[4], const int leaf1[4]);

// Condenses a processor description into the instruction-set level ladder.
int instrset_level_of(const base::CPU& cpu);

// Sets the cached level (-1 makes the next query detect again).
void set_instrset_level_for_testing(int level);
// Reads the cached level without detecting.
int cached_instrset_level();

// AVX2 with the operating system's support for the YMM state, probed once per
// process. cpu_path() reads it; kernels never ask it directly.
bool cpu_has_avx2();

}  // namespace vframe_internal

#endif  // VFRAME_INSTRSET_INTERNAL_H
