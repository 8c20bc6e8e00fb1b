// The YV12 frame of the tests: a Y plane and U and V planes of halved
// geometry, each in its own buffer of exactly the bytes its rows span, which
// ends at an inaccessible page (or starts right after one), so that a call
// reading or writing outside a plane faults.
#ifndef VFRAME_TESTS_YV12_FRAME_H
#define VFRAME_TESTS_YV12_FRAME_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "guarded_buffer.h"
#include "plane.h"

namespace vframe_test {

// How a frame's chroma halves its luma extents: rounded up (the entry points
// and the plane-pointer kernels) or truncated (the descriptor-based frame
// operations).
enum class Chroma { kRoundedUp, kTruncated };

inline int chroma_half(int n, Chroma rule) {
    return rule == Chroma::kRoundedUp ? static_cast<int>((static_cast<long long>(n) + 1) / 2)
                                      : n / 2;
}

// Y of width x height, pitch apart; U and V of the halved extents, their
// pitch the luma pitch halved by the same rule.
struct Yv12Frame {
    int width, height, pitch;
    Plane y, u, v;

    Yv12Frame(int w, int h, int p, Chroma rule = Chroma::kRoundedUp,
              GuardedBuffer::Placement at = GuardedBuffer::kEndAtGuard)
        : width(w),
          height(h),
          pitch(p),
          y(w, h, p, at),
          u(chroma_half(w, rule), chroma_half(h, rule), chroma_half(p, rule), at),
          v(chroma_half(w, rule), chroma_half(h, rule), chroma_half(p, rule), at) {}
    // A packed frame (pitch = width) with random content.
    static Yv12Frame random(int w, int h, std::uint32_t seed, Chroma rule = Chroma::kRoundedUp,
                            GuardedBuffer::Placement at = GuardedBuffer::kEndAtGuard) {
        Yv12Frame f(w, h, w, rule, at);
        f.fill_random(seed);
        return f;
    }

    void fill(unsigned char b) {
        y.fill(b);
        u.fill(b);
        v.fill(b);
    }
    void fill_random(std::uint32_t seed) {
        y.fill_random(seed);
        u.fill_random(seed + 1);
        v.fill_random(seed + 2);
    }
    bool operator==(const Yv12Frame& o) const { return y == o.y && u == o.u && v == o.v; }
    bool operator!=(const Yv12Frame& o) const { return !(*this == o); }
};

inline void PrintTo(const Yv12Frame& f, std::ostream* os) {
    auto dump = [os](const char* name, const Plane& p) {
        *os << ' ' << name << ':';
        const std::vector<unsigned char> b = p.bytes();
        for (std::size_t i = 0; i < b.size() && i < 48; ++i) *os << ' ' << int(b[i]);
        if (b.size() > 48) *os << " ...";
    };
    *os << f.width << 'x' << f.height << " pitch " << f.pitch;
    dump("Y", f.y);
    dump("U", f.u);
    dump("V", f.v);
}

}  // namespace vframe_test

#endif  // VFRAME_TESTS_YV12_FRAME_H
