// A frame of the plane calls for the tests: three guarded planes with strides
// of their own (the Y and V planes end at an inaccessible page, the U plane
// starts right after one) and the vframe_image that describes them. NV12 and
// NV21 frames have two: Y and the plane of chroma pairs (starting after a
// guard page), 2 * ((w + 1) / 2) bytes a row; their plane[2] is NULL.
#ifndef VFRAME_TESTS_IMAGE_FRAME_H
#define VFRAME_TESTS_IMAGE_FRAME_H

#include <array>
#include <cstdint>
#include <vector>

#include "plane.h"
#include "vframe_image.h"

namespace image_test {

using vframe_test::GuardedBuffer;
using vframe_test::Plane;

class Frame {
public:
    // w x h luma samples; pads[p] bytes after each row of plane p.
    Frame(int w, int h, std::array<int, 3> pads = {0, 0, 0}, std::uint32_t seed = 1,
          int format = VFRAME_I420)
        : format_(format), width_(w), height_(h) {
        const bool pairs = format == VFRAME_NV12 || format == VFRAME_NV21;
        for (int p = 0; p < (pairs ? 2 : 3); ++p) {
            const int pw = p ? (pairs ? 2 : 1) * ((w + 1) / 2) : w, ph = p ? (h + 1) / 2 : h;
            planes_.emplace_back(
                pw, ph, pw + pads[p],
                p == 1 ? GuardedBuffer::kStartAfterGuard : GuardedBuffer::kEndAtGuard);
            planes_.back().fill_random(seed * 3 + static_cast<std::uint32_t>(p));
        }
    }

    vframe_image image() {
        vframe_image im{};
        im.format = format_;
        im.width = width_;
        im.height = height_;
        for (std::size_t p = 0; p < planes_.size(); ++p) {
            im.plane[p] = planes_[p].data();
            im.stride[p] = planes_[p].pitch();
        }
        return im;
    }

    Plane& plane(int p) { return planes_[static_cast<std::size_t>(p)]; }
    const Plane& plane(int p) const { return planes_[static_cast<std::size_t>(p)]; }
    int planes() const { return static_cast<int>(planes_.size()); }
    int width() const { return width_; }
    int height() const { return height_; }

    // The bytes of another frame of the same geometry, into this frame's buffers.
    void set_bytes(const Frame& o) {
        for (std::size_t p = 0; p < planes_.size(); ++p) planes_[p].set(o.planes_[p].bytes());
    }
    void fill(unsigned char v) {
        for (Plane& p : planes_) p.fill(v);
    }
    void mark() {
        for (Plane& p : planes_) p.mark();
    }
    // Bytes changed since mark(): anywhere, or in the padding between rows only.
    int changed() const {
        int n = 0;
        for (const Plane& p : planes_) n += p.changed();
        return n;
    }
    int changed_padding() const {
        int n = 0;
        for (const Plane& p : planes_) n += p.changed_outside(0, p.width(), 0, p.rows());
        return n;
    }
    // The samples of the planes, row after row, without the padding.
    std::vector<unsigned char> samples() const {
        std::vector<unsigned char> all;
        for (const Plane& p : planes_)
            for (int r = 0; r < p.rows(); ++r)
                all.insert(all.end(), p.row(r), p.row(r) + p.width());
        return all;
    }
    // Every byte of the buffers, padding included.
    std::vector<unsigned char> bytes() const {
        std::vector<unsigned char> all;
        for (const Plane& p : planes_) {
            const std::vector<unsigned char> b = p.bytes();
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    }

private:
    int format_, width_, height_;
    std::vector<Plane> planes_;
};

// The calls that keep or exchange the sides: the turns, the mirror, the flip.
enum class Op { k90, k180, k270, kMirror, kFlip };

// The call of op from s to d; its result code.
inline int run(Op op, const vframe_image* s, vframe_image* d, unsigned flags) {
    switch (op) {
        case Op::k90: return vframe_rotate(s, d, 90, flags);
        case Op::k180: return vframe_rotate(s, d, 180, flags);
        case Op::k270: return vframe_rotate(s, d, 270, flags);
        case Op::kMirror: return vframe_mirror(s, d, flags);
        case Op::kFlip: return vframe_flip(s, d, flags);
    }
    return 1;
}

}  // namespace image_test

#endif  // VFRAME_TESTS_IMAGE_FRAME_H
