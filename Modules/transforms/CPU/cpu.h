// Processor description read from the CPUID instruction.
#ifndef VFRAME_CPU_H
#define VFRAME_CPU_H

#include "../vframe_common.h"

namespace base {

// Runs CPUID with EAX = leaf and stores EAX, EBX, ECX, EDX into cpuinfo[0..3].
VFRAME_API void __cpuid(int* cpuinfo, int leaf);
// The same with ECX = subleaf.
VFRAME_API void __cpuidex(int* cpuinfo, int leaf, int subleaf);

class VFRAME_API CPU {
public:
    CPU();
    ~CPU();
    CPU(const CPU&) = delete;
    CPU& operator=(const CPU&) = delete;

    void Initialize();

    int type;
    int family;
    int model;
    int stepping;
    int ext_model;
    int ext_family;
    bool has_mmx;
    bool has_sse;
    bool has_sse2;
    bool has_sse3;
    bool has_ssse3;
    bool has_sse41;
    bool has_sse42;
    char* cpu_vendor;  // owned; "unknown" until leaf 1 is known to exist
};

}  // namespace base

#endif  // VFRAME_CPU_H
