// Choice of instruction set for the stand-in's kernels. The stand-in asks the
// processor itself (it has no level of its own): AVX2 when the processor and the
// operating system support it, else SSSE3, else SSE2, which every x86-64 has.
#include <atomic>

#include "zt_internal.h"

namespace zt_internal {

namespace {

int detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // __builtin_cpu_supports("avx2") also checks that the OS saves the YMM state.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3")) return kPathAVX2;
    if (__builtin_cpu_supports("ssse3")) return kPathSSSE3;
    if (__builtin_cpu_supports("sse2")) return kPathSSE2;
#endif
    return kPathC;
}

std::atomic<int> g_forced_path{-1};

}  // namespace

int detected_path() {
    static const int path = detect();
    return path;
}

int active_path() {
    const int best = detected_path();
    const int forced = g_forced_path.load(std::memory_order_relaxed);
    return forced >= 0 && forced < best ? forced : best;
}

void force_path_for_testing(int path) { g_forced_path.store(path < 0 ? -1 : path, std::memory_order_relaxed); }

ResizeKernels resize_kernels(int path) {
    switch (path) {
        case kPathAVX2:
            return ResizeKernels{vert_linear_avx2, vert_cubic_avx2, horz_nearest_avx2,
                                 horz_linear_avx2, horz_cubic_avx2, up2_avx2,
                                 down2_avx2,       down32_avx2,     up23_avx2};
        case kPathSSSE3:
            return ResizeKernels{vert_linear_ssse3, vert_cubic_ssse3, horz_nearest_ssse3,
                                 horz_linear_ssse3, horz_cubic_ssse3, up2_sse2,
                                 down2_sse2,        down32_ssse3,     nullptr};
        case kPathSSE2:
            return ResizeKernels{vert_linear_sse2, vert_cubic_sse2, horz_nearest_c, horz_linear_c, horz_cubic_c,
                                 up2_sse2,         down2_sse2,      nullptr,        nullptr};
        default:
            return ResizeKernels{vert_linear_c, vert_cubic_c, horz_nearest_c, horz_linear_c, horz_cubic_c,
                                 nullptr,       nullptr,      nullptr,        nullptr};
    }
}

GeometryKernels geometry_kernels(int path) {
    switch (path) {
        case kPathAVX2:
            return GeometryKernels{reverse_row_avx2, reverse_in_place_avx2, transpose16_sse2, transpose32_avx2};
        case kPathSSSE3: return GeometryKernels{reverse_row_ssse3, reverse_in_place_ssse3, transpose16_sse2, nullptr};
        case kPathSSE2: return GeometryKernels{reverse_row_sse2, reverse_in_place_sse2, transpose16_sse2, nullptr};
        default: return GeometryKernels{reverse_row_c, reverse_in_place_c, transpose16_c, nullptr};
    }
}

}  // namespace zt_internal
