// The YV12 frame of the tests: a Y plane and U and V planes of halved
// geometry, each in its own buffer of exactly the bytes its rows span, which
// ends at an inaccessible page (or starts right after one), so that a call
// reading or writing outside a plane faults.
#ifndef VFRAME_TESTS_YV12_FRAME_H
#define VFRAME_TESTS_YV12_FRAME_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "guarded_buffer.h"

namespace vframe_test {

// Bytes a plane of `rows` rows of `width` bytes, `pitch` apart, spans: the
// last row ends after its width.
inline std::size_t plane_span(int width, int rows, int pitch) {
    if (width <= 0 || rows <= 0) return 0;
    return static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(pitch) +
           static_cast<std::size_t>(width);
}

class Plane {
public:
    Plane(int width, int rows, int pitch, GuardedBuffer::Placement at = GuardedBuffer::kEndAtGuard)
        : width_(width),
          rows_(rows),
          pitch_(pitch),
          buf_(std::make_unique<GuardedBuffer>(plane_span(width, rows, pitch), at)) {}
    Plane(const Plane& o) : Plane(o.width_, o.rows_, o.pitch_, o.placement_of()) {
        if (size()) std::memcpy(data(), o.data(), size());
    }
    Plane& operator=(const Plane& o) {
        if (this != &o) {
            Plane copy(o);
            std::swap(width_, copy.width_);
            std::swap(rows_, copy.rows_);
            std::swap(pitch_, copy.pitch_);
            std::swap(buf_, copy.buf_);
        }
        return *this;
    }

    unsigned char* data() { return buf_->data(); }
    const unsigned char* data() const { return buf_->data(); }
    std::size_t size() const { return buf_->size(); }
    int width() const { return width_; }
    int rows() const { return rows_; }
    int pitch() const { return pitch_; }
    unsigned char* row(int y) { return data() + static_cast<std::ptrdiff_t>(y) * pitch_; }
    const unsigned char* row(int y) const {
        return data() + static_cast<std::ptrdiff_t>(y) * pitch_;
    }

    void fill(unsigned char v) { buf_->fill(v); }
    void fill_random(std::uint32_t seed) { buf_->fill_random(seed); }
    void set(const std::vector<unsigned char>& bytes) {
        std::memcpy(data(), bytes.data(), std::min(bytes.size(), size()));
    }
    std::vector<unsigned char> bytes() const { return buf_->copy(); }
    bool operator==(const Plane& o) const {
        return size() == o.size() && std::memcmp(data(), o.data(), size()) == 0;
    }
    bool operator!=(const Plane& o) const { return !(*this == o); }

private:
    GuardedBuffer::Placement placement_of() const { return buf_->placement(); }

    int width_, rows_, pitch_;
    std::unique_ptr<GuardedBuffer> buf_;
};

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
