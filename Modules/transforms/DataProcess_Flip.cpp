// Left-right mirror and upside-down flip of packed YV12 frames: the entry
// points and the plane loops. Y rows are width bytes apart, chroma planes are
// cw x ch with cw = (width + 1) / 2 and ch = (height + 1) / 2, rows cw bytes
// apart.
#include "DataProcess_Flip.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "DataProcess_Flip_rows.h"
#include "DataProcess_Rotate_rows.h"
#include "DataProcess_planes.h"
#include "cpu_path.h"
#include "entry_checks.h"
#include "row_any.h"

namespace vframe_internal {

FlipRows flip_rows(CpuPath path) {
    switch (path) {
        case CpuPath::kAvx2: return FlipRows{mirror_row_avx2};
        case CpuPath::kSsse3:
        case CpuPath::kSse2: return FlipRows{mirror_row_sse2};
        case CpuPath::kByte: break;
    }
    return FlipRows{mirror_row_c};
}

// Mirrors a row of n >= 2 bytes in place: the row kernel on the outer pairs
// of whole vectors, the byte twin on the middle.
void mirror_row(const FlipRows& k, unsigned char* row, std::size_t n) {
    VFRAME_ISA::any_row<kMirrorStep>(
        n / 2, [&](std::size_t whole) { k.mirror_row(row, n, whole); },
        [&](std::size_t whole, std::size_t half) {
            mirror_row_c(row + whole, n - 2 * whole, half - whole);
        });
}

namespace {

// How many rows ahead the separate-plane mirror and flip prefetch their
// source. Each row is read backwards (mirror) or the rows bottom-up (flip), so
// the processor's own prefetch loses the stream at every row; out of cache
// (1080p and 4K frames from a ring larger than the last-level cache) the
// mirror took half its time with two rows ahead, the flip about a fifth with
// four; warm they change nothing measurable.
constexpr int kMirrorAheadRows = 2;
constexpr int kFlipAheadRows = 4;

// Planes of at least this many bytes are flipped with stores that bypass the
// cache: out of cache they cut the 4K luma flip by about a third (no line is
// read before it is written), but on a frame still in cache they made the
// 1080p flip 1.4x slower, so smaller planes keep plain stores.
constexpr std::size_t kFlipStreamBytes = std::size_t(4) << 20;

void prefetch_row(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 64)
        _mm_prefetch(reinterpret_cast<const char*>(p + i), _MM_HINT_T0);
}

// dst[i] = src[i] for i < n, 64 bytes a step, prefetching the same bytes of
// `ahead` (null: none) as it goes. With `stream`, the stores from the first
// 16-byte boundary of dst on bypass the cache (the caller fences).
void copy_row_ahead(unsigned char* dst, const unsigned char* src, int n, const unsigned char* ahead,
                    bool stream) {
    int i = 0;
    if (stream)
        for (; i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 15) != 0; ++i) dst[i] = src[i];
    for (; i + 64 <= n; i += 64) {
        if (ahead) _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
        __m128i v[4];
        for (int q = 0; q < 4; ++q)
            v[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16 * q));
        for (int q = 0; q < 4; ++q) {
            __m128i* d = reinterpret_cast<__m128i*>(dst + i + 16 * q);
            if (stream)
                _mm_stream_si128(d, v[q]);
            else
                _mm_storeu_si128(d, v[q]);
        }
    }
    if (ahead && i < n) prefetch_row(ahead + i, n - i);
    for (; i < n; ++i) dst[i] = src[i];
}

}  // namespace

void mirror_rows(const RotateRows& k, const unsigned char* src, std::ptrdiff_t src_stride,
                 unsigned char* dst, std::ptrdiff_t dst_stride, int w, int r0, int r1) {
    if (w < 1) return;
    for (int r = r0; r < r1; ++r) {
        const unsigned char* s = src + static_cast<std::ptrdiff_t>(r) * src_stride;
        unsigned char* d = dst + static_cast<std::ptrdiff_t>(r) * dst_stride;
        if (r + kMirrorAheadRows < r1) prefetch_row(s + kMirrorAheadRows * src_stride, w);
        VFRAME_ISA::any_row<kReverseStep>(
            w, [&](int whole) { k.reverse_row(s + (w - whole), d, whole); },
            [&](int whole, int n) { reverse_row_c(s, d + whole, n - whole); });
    }
}

void mirror_rows_in_place(const FlipRows& k, unsigned char* plane, std::ptrdiff_t stride, int w,
                          int r0, int r1) {
    if (w < 2) return;
    for (int r = r0; r < r1; ++r)
        mirror_row(k, plane + static_cast<std::ptrdiff_t>(r) * stride, static_cast<std::size_t>(w));
}

void flip_rows_copy(const unsigned char* src, std::ptrdiff_t src_stride, unsigned char* dst,
                    std::ptrdiff_t dst_stride, int w, int h, int r0, int r1) {
    if (w < 1) return;
    // Decided on the whole plane, so that every band of a frame stores alike.
    const bool stream =
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) >= kFlipStreamBytes;
    for (int r = r0; r < r1; ++r) {
        const unsigned char* s = src + static_cast<std::ptrdiff_t>(h - 1 - r) * src_stride;
        const unsigned char* ahead =
            r + kFlipAheadRows < r1 ? s - kFlipAheadRows * src_stride : nullptr;
        copy_row_ahead(dst + static_cast<std::ptrdiff_t>(r) * dst_stride, s, w, ahead, stream);
    }
    if (stream) _mm_sfence();
}

void flip_pairs_in_place(unsigned char* plane, std::ptrdiff_t stride, int w, int h, int p0, int p1,
                         unsigned char* row) {
    // Whole rows through the library copy: a copy of a size the compiler
    // knows to be small (a piece of stack) is made a string move, which runs
    // at a third of the library copy's speed here.
    const std::size_t n = static_cast<std::size_t>(w);
    for (int p = p0; p < p1; ++p) {
        unsigned char* top = plane + static_cast<std::ptrdiff_t>(p) * stride;
        unsigned char* bottom = plane + static_cast<std::ptrdiff_t>(h - 1 - p) * stride;
        if (p + kFlipAheadRows < p1) {
            prefetch_row(top + kFlipAheadRows * stride, w);
            prefetch_row(bottom - kFlipAheadRows * stride, w);
        }
        std::memcpy(row, top, n);
        std::memcpy(top, bottom, n);
        std::memcpy(bottom, row, n);
    }
}

}  // namespace vframe_internal

namespace {

using vframe_internal::CpuPath;
using vframe_internal::FlipRows;
using vframe_internal::half_up;
using vframe_internal::plane_addressable;

// A packed frame's three planes: Y of width x height in rows `pitch` apart,
// chroma cw x ch in rows cw apart.
bool frame_addressable(const unsigned char* y, const unsigned char* u, const unsigned char* v,
                       int pitch, int width, int height) {
    const int cw = half_up(width), ch = half_up(height);
    return plane_addressable(y, width, height, pitch) && plane_addressable(u, cw, ch, cw) &&
           plane_addressable(v, cw, ch, cw);
}

using vframe_internal::mirror_row;

// The in-place mirror of the three planes of a packed frame; U and V rows are
// worked through together, row by row. Rows of fewer than 2 bytes stay.
void mirror_planes(const FlipRows& k, unsigned char* Y, unsigned char* U, unsigned char* V,
                   unsigned int width, unsigned int height) {
    if (height < 1) return;
    const std::size_t w = width;
    const std::size_t cw = (w + 1) / 2;
    const std::size_t ch = (static_cast<std::size_t>(height) + 1) / 2;
    if (w >= 2)
        for (std::size_t r = 0; r < height; ++r) mirror_row(k, Y + r * w, w);
    if (cw >= 2)
        for (std::size_t r = 0; r < ch; ++r) {
            mirror_row(k, U + r * cw, cw);
            mirror_row(k, V + r * cw, cw);
        }
}

// Brings a source plane into the destination unless they are the same plane;
// distinct planes must not overlap.
void copy_plane_if_distinct(unsigned char* dst, const unsigned char* src, std::size_t bytes) {
    if (dst != src && bytes) std::memcpy(dst, src, bytes);
}

// Exchanges rows i and rows - 1 - i of a plane through the scratch row.
void exchange_rows(unsigned char* plane, std::size_t row_bytes, std::size_t rows,
                   unsigned char* scratch) {
    constexpr std::size_t kAhead = vframe_internal::kFlipAheadRows;
    for (std::size_t i = 0, pairs = rows / 2; i < pairs; ++i) {
        unsigned char* top = plane + i * row_bytes;
        unsigned char* bottom = plane + (rows - 1 - i) * row_bytes;
        if (i + kAhead < pairs) {
            vframe_internal::prefetch_row(top + kAhead * row_bytes, row_bytes);
            vframe_internal::prefetch_row(bottom - kAhead * row_bytes, row_bytes);
        }
        std::memcpy(scratch, top, row_bytes);
        std::memcpy(top, bottom, row_bytes);
        std::memcpy(bottom, scratch, row_bytes);
    }
}

}  // namespace

void FlipImageHorz(unsigned char* Y, unsigned char* U, unsigned char* V, unsigned int /*pitch*/,
                   unsigned int width, unsigned int height) {
    mirror_planes(vframe_internal::flip_rows(CpuPath::kByte), Y, U, V, width, height);
}

void FlipImageHorz_vector_sse2(unsigned char* Y, unsigned char* U, unsigned char* V,
                               unsigned int /*pitch*/, unsigned int width, unsigned int height) {
    // The path in force, but never the byte path: every x86-64 has SSE2.
    const CpuPath path = vframe_internal::cpu_path();
    mirror_planes(vframe_internal::flip_rows(path == CpuPath::kByte ? CpuPath::kSse2 : path), Y, U,
                  V, width, height);
}

// The C library's memcpy is the fast copy: it picks its own vector width.
void memcpy_sse2(unsigned char* dst, unsigned char* src, int count) {
    if (count > 0) std::memcpy(dst, src, static_cast<std::size_t>(count));
}

// The pitch is read on one path only: above the byte path it is the Y step of
// the imaging library's mirror; the byte path takes Y rows width bytes apart.
// Callers pass packed frames (pitch == width), for which both give one frame.
extern "C" void FlipImageHorz_dispatch(unsigned char* dstY, unsigned char* dstU,
                                       unsigned char* dstV, int pitch, int width, int height,
                                       unsigned char* srcY, unsigned char* srcU,
                                       unsigned char* srcV) {
    // Both frames are checked before either is touched; the pitch, the Y step
    // of the vector paths, holds at least a row.
    if (!frame_addressable(dstY, dstU, dstV, pitch, width, height) ||
        !frame_addressable(srcY, srcU, srcV, pitch, width, height))
        return;
    const int cw = half_up(width);
    const int ch = half_up(height);
    // The first query of the level allocates: when that fails, nothing is done.
    vframe_internal::without_exceptions([&] {
        if (vframe_internal::cpu_path() != CpuPath::kByte) {
            // The imaging library mirrors in place when source and destination coincide.
            const IppiSize luma = {width, height};
            const IppiSize chroma = {cw, ch};
            zt_ippiMirror_8u_C1R(srcY, pitch, dstY, pitch, luma, ZT_AXS_VERTICAL);
            zt_ippiMirror_8u_C1R(srcU, cw, dstU, cw, chroma, ZT_AXS_VERTICAL);
            zt_ippiMirror_8u_C1R(srcV, cw, dstV, cw, chroma, ZT_AXS_VERTICAL);
            return;
        }
        // The byte kernel works in place: bring a distinct source into the
        // destination first so that both paths give the mirrored source.
        copy_plane_if_distinct(dstY, srcY, static_cast<std::size_t>(width) * height);
        copy_plane_if_distinct(dstU, srcU, static_cast<std::size_t>(cw) * ch);
        copy_plane_if_distinct(dstV, srcV, static_cast<std::size_t>(cw) * ch);
        FlipImageHorz(dstY, dstU, dstV, static_cast<unsigned int>(pitch),
                      static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    });
}

// Every level moves the rows with memcpy: the standard copy and the fast copy
// of SSE2 processors are the same routine here.
extern "C" void FlipImageVert_dispatch(unsigned char* Y, unsigned char* U, unsigned char* V,
                                       int /*pitch*/, int width, int height) {
    if (!frame_addressable(Y, U, V, width, width, height)) return;
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[width]);
    if (!scratch) return;  // nothing to report with; the frame stays as it was
    const std::size_t cw = static_cast<std::size_t>(half_up(width));
    const std::size_t ch = static_cast<std::size_t>(half_up(height));
    exchange_rows(Y, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                  scratch.get());
    exchange_rows(V, cw, ch, scratch.get());
    exchange_rows(U, cw, ch, scratch.get());
}
