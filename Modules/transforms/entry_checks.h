// What the C entry points check before they touch a plane, and how they keep
// exceptions inside the library. Not installed, not exported.
#ifndef VFRAME_ENTRY_CHECKS_H
#define VFRAME_ENTRY_CHECKS_H

#include <cxxabi.h>

#include <cstdint>

#include "vframe_common.h"

namespace vframe_internal {

// Half of a luma extent or pitch, rounded up, without overflow at INT_MAX.
inline int half_up(int n) { return static_cast<int>((static_cast<long long>(n) + 1) / 2); }

// No processor this library runs on gives a process more than 2^56 bytes of
// address space (x86-64 with five-level paging); a plane that spans more
// cannot be held by any caller.
constexpr std::int64_t kMaxPlaneSpan = std::int64_t(1) << 56;

// True when `base` can address a plane of `rows` rows of `row_bytes` bytes
// whose rows start `pitch` bytes apart: a pointer, at least one row of at
// least one byte, rows that do not overlap (pitch >= row_bytes), and a span of
// (rows - 1) * pitch + row_bytes bytes, formed in 64 bits, that fits in the
// address space.
inline bool plane_addressable(const void* base, int row_bytes, int rows, int pitch) {
    if (!base || row_bytes < 1 || rows < 1 || pitch < row_bytes) return false;
    const std::int64_t span = static_cast<std::int64_t>(rows - 1) * pitch + row_bytes;
    if (span > kMaxPlaneSpan) return false;
    return reinterpret_cast<std::uintptr_t>(base) <=
           UINTPTR_MAX - static_cast<std::uintptr_t>(span);
}

// True when the region of `p` lies inside its width x height and is not
// empty (sums in 64 bits).
inline bool region_inside(const IMG_PARAM& p) {
    return p.roi_x >= 0 && p.roi_y >= 0 && p.roi_width >= 1 && p.roi_height >= 1 &&
           static_cast<std::int64_t>(p.roi_x) + p.roi_width <= p.width &&
           static_cast<std::int64_t>(p.roi_y) + p.roi_height <= p.height;
}

// Runs the body of a C entry point: no exception leaves it (an allocation
// that fails in a parallel call ends the call), but a thread's cancellation
// still unwinds through.
template <class Body>
void without_exceptions(Body&& body) {
    try {
        body();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}

}  // namespace vframe_internal

#endif  // VFRAME_ENTRY_CHECKS_H
