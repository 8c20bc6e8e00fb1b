// What the processor offers, read from CPUID (and XGETBV for the operating
// system's part), and the instruction-set level ladder over it. Header-only
// and free of other headers, so that libvframe and the imaging stand-in each
// compile their own copy; the functions have internal linkage. Each library
// probes once and keeps the answer in its own state.
#ifndef VFRAME_PLATFORM_CPU_FEATURES_H
#define VFRAME_PLATFORM_CPU_FEATURES_H

namespace vframe_internal {

struct CpuFeatures {
    bool mmx = false, sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false,
         sse42 = false;
    // AVX2 with the operating system's support for the YMM state.
    bool avx2 = false;
};

// EAX, EBX, ECX, EDX of CPUID leaf `leaf`, subleaf `sub`.
static inline void cpuid_registers(unsigned leaf, unsigned sub, unsigned r[4]) {
    __asm__ volatile("cpuid"
                     : "=a"(r[0]), "=b"(r[1]), "=c"(r[2]), "=d"(r[3])
                     : "a"(leaf), "c"(sub));
}

// The features of leaf 1 EDX (mmx 23, sse 25, sse2 26) and ECX (sse3 0,
// ssse3 9, sse41 19, sse42 20) alone.
static inline CpuFeatures features_of_leaf1(unsigned ecx, unsigned edx) {
    CpuFeatures f;
    f.mmx = (edx >> 23) & 1;
    f.sse = (edx >> 25) & 1;
    f.sse2 = (edx >> 26) & 1;
    f.sse3 = ecx & 1;
    f.ssse3 = (ecx >> 9) & 1;
    f.sse41 = (ecx >> 19) & 1;
    f.sse42 = (ecx >> 20) & 1;
    return f;
}

// AVX2 (leaf 7 EBX bit 5) where AVX, OSXSAVE and the XMM and YMM state saved
// by the operating system (XCR0 bits 1 and 2) allow it.
static inline bool probe_avx2(unsigned max_leaf, unsigned leaf1_ecx) {
    if (max_leaf < 7) return false;
    const bool osxsave = (leaf1_ecx >> 27) & 1;
    const bool avx = (leaf1_ecx >> 28) & 1;
    if (!osxsave || !avx) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));  // no intrinsic without -mxsave
    (void)hi;
    if ((lo & 0x6) != 0x6) return false;
    unsigned r[4];
    cpuid_registers(7, 0, r);
    return (r[1] >> 5) & 1;
}

// The features of this processor (all false where leaf 0 reports no leaf 1).
static inline CpuFeatures probe_cpu_features() {
    unsigned r[4];
    cpuid_registers(0, 0, r);
    const unsigned max_leaf = r[0];
    if (max_leaf < 1) return CpuFeatures{};
    cpuid_registers(1, 0, r);
    CpuFeatures f = features_of_leaf1(r[2], r[3]);
    f.avx2 = probe_avx2(max_leaf, r[2]);
    return f;
}

// The instruction-set level: 0 without MMX or SSE, 1 with both, then each of
// SSE2, SSE3, SSSE3, SSE4.1 and SSE4.2 in turn adds one until the first one
// missing (SSSE3 without SSE2 is level 1).
static inline int instrset_level_of(const CpuFeatures& f) {
    if (!f.mmx || !f.sse) return 0;
    int level = 1;
    const bool ladder[] = {f.sse2, f.sse3, f.ssse3, f.sse41, f.sse42};
    for (bool has : ladder) {
        if (!has) break;
        ++level;
    }
    return level;
}

}  // namespace vframe_internal

#endif  // VFRAME_PLATFORM_CPU_FEATURES_H
