// The processor paths of the kernels and the one rule that picks the path from
// what the processor offers. libvframe and the imaging stand-in both follow
// it; each keeps its own cached path and its own test cap.
#ifndef VFRAME_PLATFORM_CPU_PATH_RULE_H
#define VFRAME_PLATFORM_CPU_PATH_RULE_H

namespace vframe_internal {

// Paths in rising order; an operation uses the best kernel it has at or below
// the path in force. Room is left for wider paths after kAvx2.
enum class CpuPath : int { kByte = 0, kSse2 = 1, kSsse3 = 2, kAvx2 = 3 };
constexpr int kCpuPathCount = 4;

// kByte below instruction-set level 2; otherwise kAvx2 where the processor and
// the operating system support AVX2, kSsse3 at level 4 and above, kSse2 else.
static constexpr CpuPath cpu_path_of(int level, bool avx2) {
    return level < 2    ? CpuPath::kByte
           : avx2       ? CpuPath::kAvx2
           : level >= 4 ? CpuPath::kSsse3
                        : CpuPath::kSse2;
}

// The path in force under a test cap (a CpuPath value; -1 or a cap above
// `best` leaves `best`).
static constexpr CpuPath capped_cpu_path(CpuPath best, int cap) {
    return cap >= 0 && cap < static_cast<int>(best) ? static_cast<CpuPath>(cap) : best;
}

// "byte", "sse2", "ssse3" or "avx2".
static inline const char* cpu_path_name(CpuPath path) {
    switch (path) {
        case CpuPath::kByte: return "byte";
        case CpuPath::kSse2: return "sse2";
        case CpuPath::kSsse3: return "ssse3";
        case CpuPath::kAvx2: return "avx2";
    }
    return "unknown";
}

}  // namespace vframe_internal

#endif  // VFRAME_PLATFORM_CPU_PATH_RULE_H
