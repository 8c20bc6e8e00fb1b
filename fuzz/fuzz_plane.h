// Planes for the fuzz targets: the tests' plane on heap memory, each buffer
// exactly the bytes a call may touch, so AddressSanitizer reports any stray
// byte.
#ifndef VFRAME_FUZZ_PLANE_H
#define VFRAME_FUZZ_PLANE_H

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plane.h"

namespace vframe_fuzz {

using Plane = vframe_test::HeapPlane;
using vframe_test::plane_span;

// A plane of `rows` rows of `width` bytes, `pitch` apart, filled from the fuzz
// input and then with a fixed pattern.
inline Plane input_plane(FuzzedDataProvider& in, int width, int rows, int pitch) {
    Plane p(width, rows, pitch);
    const std::vector<std::uint8_t> seed = in.ConsumeBytes<std::uint8_t>(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        p.data()[i] = i < seed.size() ? seed[i] : static_cast<std::uint8_t>(i * 131 + 7);
    return p;
}

// Aborts (a finding for the fuzzer) when two paths disagree.
inline void require_same(const Plane& a, const Plane& b) {
    if (a != b) __builtin_trap();
}

}  // namespace vframe_fuzz

#endif  // VFRAME_FUZZ_PLANE_H
