// The plane of the tests, fuzz targets and benchmarks: `rows` rows of `width`
// bytes, `pitch` apart, in a buffer of exactly the bytes those rows span.
// Plane's buffer ends at an inaccessible page (or starts right after one), so
// that a call reading or writing outside the plane faults. HeapPlane has the
// same interface on plain heap memory, for the fuzz targets (AddressSanitizer
// reports a stray byte there, and a guarded mapping per input would be slow)
// and the benchmarks.
#ifndef VFRAME_TESTS_PLANE_H
#define VFRAME_TESTS_PLANE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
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

// A heap block of exactly `size` bytes with GuardedBuffer's interface; an
// empty one holds one byte, so that data() is never null (where a guarded
// buffer points at its guard page). The placement is ignored.
class HeapBuffer {
public:
    explicit HeapBuffer(std::size_t size,
                        GuardedBuffer::Placement placement = GuardedBuffer::kEndAtGuard)
        : bytes_(size ? size : 1), size_(bytes_.size()), placement_(placement) {}

    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }
    GuardedBuffer::Placement placement() const { return placement_; }

    void fill(unsigned char v) { std::memset(data(), v, size_); }
    void fill_random(std::uint32_t seed) {
        std::mt19937 rng(seed);
        for (std::size_t i = 0; i < size_; ++i) bytes_[i] = static_cast<unsigned char>(rng() >> 24);
    }
    std::vector<unsigned char> copy() const {
        return std::vector<unsigned char>(data(), data() + size_);
    }

private:
    std::vector<unsigned char> bytes_;
    std::size_t size_;
    GuardedBuffer::Placement placement_;
};

template <class Buffer>
class BasicPlane {
public:
    BasicPlane(int width, int rows, int pitch,
               GuardedBuffer::Placement at = GuardedBuffer::kEndAtGuard)
        : width_(width),
          rows_(rows),
          pitch_(pitch),
          buf_(std::make_unique<Buffer>(plane_span(width, rows, pitch), at)) {}
    BasicPlane(const BasicPlane& o) : BasicPlane(o.width_, o.rows_, o.pitch_, o.buf_->placement()) {
        if (size()) std::memcpy(data(), o.data(), size());
        marked_ = o.marked_;
    }
    BasicPlane(BasicPlane&&) noexcept = default;
    BasicPlane& operator=(const BasicPlane& o) {
        if (this != &o) *this = BasicPlane(o);
        return *this;
    }
    BasicPlane& operator=(BasicPlane&&) noexcept = default;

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
    unsigned char& at(int x, int y) { return row(y)[x]; }
    unsigned char at(int x, int y) const { return row(y)[x]; }

    void fill(unsigned char v) { buf_->fill(v); }
    void fill_random(std::uint32_t seed) { buf_->fill_random(seed); }
    void set(const std::vector<unsigned char>& bytes) {
        std::memcpy(data(), bytes.data(), std::min(bytes.size(), size()));
    }
    std::vector<unsigned char> bytes() const { return buf_->copy(); }
    bool operator==(const BasicPlane& o) const {
        return size() == o.size() && std::memcmp(data(), o.data(), size()) == 0;
    }
    bool operator!=(const BasicPlane& o) const { return !(*this == o); }

    // Keeps a copy of the bytes now, for changed_outside().
    void mark() { marked_ = bytes(); }
    // Bytes that differ from the marked copy outside the byte columns
    // [x0, x0 + nx) of memory rows [y0, y0 + ny), padding included.
    int changed_outside(int x0, int nx, int y0, int ny) const {
        int changed = 0;
        const std::size_t pitch = static_cast<std::size_t>(pitch_);
        for (std::size_t i = 0; i < size(); ++i) {
            const int r = static_cast<int>(i / pitch), c = static_cast<int>(i % pitch);
            const bool inside = r >= y0 && r < y0 + ny && c >= x0 && c < x0 + nx;
            if (!inside && data()[i] != marked_[i]) ++changed;
        }
        return changed;
    }
    // Bytes that differ from the marked copy anywhere.
    int changed() const { return changed_outside(0, 0, 0, 0); }

private:
    int width_, rows_, pitch_;
    std::unique_ptr<Buffer> buf_;
    std::vector<unsigned char> marked_;
};

using Plane = BasicPlane<GuardedBuffer>;
using HeapPlane = BasicPlane<HeapBuffer>;

}  // namespace vframe_test

#endif  // VFRAME_TESTS_PLANE_H
