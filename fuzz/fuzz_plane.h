// Planes for the fuzz targets: each buffer holds exactly the bytes a call may
// touch, so AddressSanitizer reports any stray byte.
#ifndef VFRAME_FUZZ_PLANE_H
#define VFRAME_FUZZ_PLANE_H

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vframe_fuzz {

// Bytes spanned by `rows` rows of `width` bytes, `pitch` apart.
inline std::size_t plane_span(int width, int rows, int pitch) {
    if (width <= 0 || rows <= 0) return 0;
    return static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(pitch) +
           static_cast<std::size_t>(width);
}

// A heap block of exactly n bytes (at least one, so data() is never null),
// filled from the fuzz input and then with a fixed pattern.
class Plane {
public:
    Plane(std::size_t n, FuzzedDataProvider& in) : bytes_(n ? n : 1) {
        std::vector<std::uint8_t> seed = in.ConsumeBytes<std::uint8_t>(bytes_.size());
        for (std::size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = i < seed.size() ? seed[i] : static_cast<std::uint8_t>(i * 131 + 7);
    }
    unsigned char* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<unsigned char>& bytes() const { return bytes_; }
    bool operator==(const Plane& o) const { return bytes_ == o.bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

// Aborts (a finding for the fuzzer) when two paths disagree.
inline void require_same(const Plane& a, const Plane& b) {
    if (!(a == b)) __builtin_trap();
}

}  // namespace vframe_fuzz

#endif  // VFRAME_FUZZ_PLANE_H
