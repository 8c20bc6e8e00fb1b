// Processor description read from the CPUID instruction.
#ifndef VFRAME_CPU_H
#define VFRAME_CPU_H

#include "../vframe_common.h"

namespace base {

// Runs CPUID with EAX = leaf and stores EAX, EBX, ECX, EDX into cpuinfo[0..3].
VFRAME_API void __cpuid(int* cpuinfo, int leaf);
// The same with ECX = subleaf.
VFRAME_API void __cpuidex(int* cpuinfo, int leaf, int subleaf);

// The processor as CPUID leaves 0 and 1 describe it. Fields after Initialize():
// stepping, model, family, type, ext_model, ext_family from leaf 1 EAX (bits
// 0-3, 4-7 plus 16 x bits 16-19, 8-11 without the extended family, 12-13,
// 16-19, 20-27); the flags from leaf 1 EDX (mmx 23, sse 25, sse2 26) and ECX
// (sse3 0, ssse3 9, sse41 19, sse42 20); cpu_vendor the 12 vendor characters
// of leaf 0. A processor whose leaf 0 reports no leaf 1 keeps zeros, false
// flags and "unknown". An object is used by one thread at a time.
class VFRAME_API CPU {
public:
    // Zeros, false flags and "unknown", then Initialize().
    CPU();
    ~CPU();
    CPU(const CPU&) = delete;
    CPU& operator=(const CPU&) = delete;

    // Fills the fields from CPUID (above).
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
