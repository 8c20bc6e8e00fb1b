// Mirror of one 8-bit region about its horizontal axis (0), its vertical axis
// (1) or both (2), out of place or in place.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "zt_internal.h"

namespace zt_internal {

// Mirrors an 8-bit plane row by row with the row kernels that geometry_kernels returns for the
// current cpu_path. mirror_plane compares the two planes' addresses and picks a route: an
// identical plane is exchanged within itself, overlapping spans go through a packed copy, and the
// rest is written straight from source to destination. The two plain C++ row reversals need no
// particular instruction set.
void reverse_row_c(const std::uint8_t* src, std::uint8_t* dst, int w) {
    for (int x = 0; x < w; ++x) dst[x] = src[w - 1 - x];
}

void reverse_in_place_c(std::uint8_t* row, int w) { std::reverse(row, row + w); }

namespace {

void mirror_out_of_place(const GeometryKernels& k, const std::uint8_t* src, std::ptrdiff_t ss, std::uint8_t* dst,
                         std::ptrdiff_t ds, int w, int h, int axis) {
    for (int y = 0; y < h; ++y) {
        // Axes 0 and 2 read rows bottom up: with h = 4, output row 0 takes source row 3.
        const int sy = axis == 1 ? y : h - 1 - y;
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(sy) * ss;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * ds;
        if (axis == 0)
            std::memcpy(out, in, static_cast<std::size_t>(w));
        else
            k.reverse_row(in, out, w);
    }
}

void mirror_in_place(const GeometryKernels& k, std::uint8_t* p, std::ptrdiff_t step, int w, int h, int axis) {
    if (axis == 1) {
        for (int y = 0; y < h; ++y) k.reverse_in_place(p + static_cast<std::ptrdiff_t>(y) * step, w);
        return;
    }
    // Row pairs from both ends exchange through one scratch row.
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(w));
    // With h = 5 the pairs are rows 0 and 4, then 1 and 3; row 2 has no partner.
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* top = p + static_cast<std::ptrdiff_t>(y) * step;
        std::uint8_t* bottom = p + static_cast<std::ptrdiff_t>(h - 1 - y) * step;
        // The top row must be saved before it is overwritten. It also gives reverse_row a source
        // separate from its destination.
        std::memcpy(scratch.data(), top, static_cast<std::size_t>(w));
        if (axis == 0) {
            std::memcpy(top, bottom, static_cast<std::size_t>(w));
            std::memcpy(bottom, scratch.data(), static_cast<std::size_t>(w));
        } else {
            k.reverse_row(bottom, top, w);
            k.reverse_row(scratch.data(), bottom, w);
        }
    }
    // The unpaired middle row keeps its place, so axis 0 leaves it alone, but axis 2 must still
    // reverse it.
    if (axis == 2 && (h & 1)) k.reverse_in_place(p + static_cast<std::ptrdiff_t>(h / 2) * step, w);
}

}  // namespace

void mirror_plane(const std::uint8_t* src, std::ptrdiff_t src_step, std::uint8_t* dst, std::ptrdiff_t dst_step, int w,
                  int h, int axis) {
    const GeometryKernels k = geometry_kernels(cpu_path());
    if (src == dst && src_step == dst_step) {
        mirror_in_place(k, dst, dst_step, w, h, axis);
        return;
    }
    const auto s0 = reinterpret_cast<std::uintptr_t>(src);
    const auto s1 = s0 + static_cast<std::uintptr_t>((h - 1) * src_step + w);
    const auto d0 = reinterpret_cast<std::uintptr_t>(dst);
    const auto d1 = d0 + static_cast<std::uintptr_t>((h - 1) * dst_step + w);
    // The test compares whole half-open spans, gaps between rows included. Two 4-byte-wide regions
    // side by side in rows 100 bytes apart, h = 2, span 0 to 104 and 4 to 108, so they take the
    // copy although they share no pixel.
    if (s0 < d1 && d0 < s1) {
        // Partly overlapping planes: mirror from a packed copy of the source.
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(&copy[static_cast<std::size_t>(y) * w], src + static_cast<std::ptrdiff_t>(y) * src_step,
                        static_cast<std::size_t>(w));
        // Rows in the copy are contiguous, so its step is w.
        mirror_out_of_place(k, copy.data(), w, dst, dst_step, w, h, axis);
        return;
    }
    mirror_out_of_place(k, src, src_step, dst, dst_step, w, h, axis);
}

}  // namespace zt_internal
