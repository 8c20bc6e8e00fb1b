// The stand-in's processor path and its kernel tables. The stand-in has no
// exported level of its own: it probes the processor itself and takes the path
// by libvframe's rule (Modules/platform), keeping its own answer and cap.
#include <atomic>

#include "cpu_features.h"
#include "zt_internal.h"

namespace zt_internal {

namespace {

// -1 until probed, then the CpuPath; stored whole, so threads that ask first
// at the same time each see a complete answer.
std::atomic<int> g_detected{-1};
std::atomic<int> g_cap{-1};

}  // namespace

CpuPath detected_cpu_path() {
    int path = g_detected.load(std::memory_order_relaxed);
    if (path < 0) {
        const vframe_internal::CpuFeatures f = vframe_internal::probe_cpu_features();
        path = static_cast<int>(vframe_internal::cpu_path_of(vframe_internal::instrset_level_of(f), f.avx2));
        g_detected.store(path, std::memory_order_relaxed);
    }
    return static_cast<CpuPath>(path);
}

CpuPath cpu_path() {
    return vframe_internal::capped_cpu_path(detected_cpu_path(), g_cap.load(std::memory_order_relaxed));
}

void force_cpu_path_for_testing(int path) { g_cap.store(path < 0 ? -1 : path, std::memory_order_relaxed); }

ResizeKernels resize_kernels(CpuPath path) {
    switch (path) {
        case CpuPath::kAvx2:
            return ResizeKernels{vert_linear_avx2, vert_cubic_avx2, horz_nearest_avx2, horz_linear_avx2,
                                 horz_cubic_avx2,  up2_avx2,        down2_avx2,        down32_avx2,
                                 up23_avx2,        down32q_avx2,    up23c_avx2,        up2q_avx2};
        case CpuPath::kSsse3:
            return ResizeKernels{vert_linear_ssse3, vert_cubic_ssse3, horz_nearest_ssse3,
                                 horz_linear_ssse3, horz_cubic_ssse3, up2_sse2,
                                 down2_sse2,        down32_ssse3,     up23_c,
                                 down32q_ssse3,     up23c_c,          up2q_ssse3};
        case CpuPath::kSse2:
            return ResizeKernels{vert_linear_sse2, vert_cubic_sse2, horz_nearest_c, horz_linear_c,
                                 horz_cubic_c,     up2_sse2,        down2_sse2,     down32_c,
                                 up23_c,           down32q_c,       up23c_c,        up2q_c};
        default:
            return ResizeKernels{vert_linear_c, vert_cubic_c, horz_nearest_c, horz_linear_c, horz_cubic_c, up2_c,
                                 down2_c,       down32_c,     up23_c,         down32q_c,     up23c_c,      up2q_c};
    }
}

GeometryKernels geometry_kernels(CpuPath path) {
    switch (path) {
        case CpuPath::kAvx2:
            return GeometryKernels{reverse_row_avx2, reverse_in_place_avx2, transpose16_sse2, transpose32_avx2};
        case CpuPath::kSsse3:
            return GeometryKernels{reverse_row_ssse3, reverse_in_place_ssse3, transpose16_sse2, nullptr};
        case CpuPath::kSse2: return GeometryKernels{reverse_row_sse2, reverse_in_place_sse2, transpose16_sse2, nullptr};
        default: return GeometryKernels{reverse_row_c, reverse_in_place_c, transpose16_c, nullptr};
    }
}

}  // namespace zt_internal
