// Left-right mirror and upside-down flip of packed YV12 frames: the byte and
// vector kernels and the entry points on every processor path, in place and
// out of place, against a plain reference, on literal frames, random frames
// and planes that end or start at an inaccessible page.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "DataProcess_Flip.h"
#include "cpu_paths.h"
#include "guarded_buffer.h"
#include "yv12_frame.h"

using vframe_test::GuardedBuffer;
using Bytes = std::vector<unsigned char>;

// The scratch-row test makes the nothrow array allocation fail on demand.
namespace {
std::atomic<bool> g_refuse_nothrow_arrays{false};
}  // namespace

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (g_refuse_nothrow_arrays.load()) return nullptr;
    try {
        return ::operator new[](n);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using vframe_test::CpuPath;
using vframe_test::for_each_path;
using vframe_test::Plane;
using vframe_test::Yv12Frame;

// A packed frame with the given plane bytes; with a pitch, Y rows lie that
// far apart and the chroma planes stay packed, as the flips take them.
Yv12Frame frame(int w, int h, const Bytes& y, const Bytes& u, const Bytes& v, int pitch = 0) {
    Yv12Frame f(w, h, w);
    if (pitch) {
        f.y = Plane(w, h, pitch);
        f.pitch = pitch;
    }
    f.y.set(y);
    f.u.set(u);
    f.v.set(v);
    return f;
}

Yv12Frame random_frame(int w, int h, std::uint32_t seed,
                       GuardedBuffer::Placement at = GuardedBuffer::kEndAtGuard) {
    return Yv12Frame::random(w, h, seed, vframe_test::Chroma::kRoundedUp, at);
}

// The plane with each row reversed, or with its rows in reverse order.
Plane reversed_rows(Plane p) {
    for (int k = 0; k < p.rows() && p.width() > 0; ++k)
        std::reverse(p.row(k), p.row(k) + p.width());
    return p;
}

Plane upside_down(const Plane& p) {
    Plane out = p;
    for (int k = 0; k < p.rows(); ++k)
        std::memcpy(out.row(p.rows() - 1 - k), p.row(k), std::size_t(p.width()));
    return out;
}

Yv12Frame mirrored(Yv12Frame f) {
    f.y = reversed_rows(f.y);
    f.u = reversed_rows(f.u);
    f.v = reversed_rows(f.v);
    return f;
}

Yv12Frame flipped(Yv12Frame f) {
    f.y = upside_down(f.y);
    f.u = upside_down(f.u);
    f.v = upside_down(f.v);
    return f;
}

struct Planes {
    unsigned char *y, *u, *v;
};

Planes planes_of(Yv12Frame& f) { return {f.y.data(), f.u.data(), f.v.data()}; }

// One way of mirroring a frame left to right, run on the path in force.
// In-place ways mirror dst and are handed src == dst; the others write the
// mirror of src into dst.
struct HorzPath {
    const char* name;
    bool in_place;
    void (*run)(Planes dst, Planes src, int w, int h);
};

void run_dispatch(Planes d, Planes s, int w, int h) {
    FlipImageHorz_dispatch(d.y, d.u, d.v, w, w, h, s.y, s.u, s.v);
}

const HorzPath kHorzPaths[] = {
    {"FlipImageHorz", true,
     [](Planes d, Planes, int w, int h) { FlipImageHorz(d.y, d.u, d.v, w, w, h); }},
    {"FlipImageHorz_vector_sse2", true,
     [](Planes d, Planes, int w, int h) { FlipImageHorz_vector_sse2(d.y, d.u, d.v, w, w, h); }},
    {"dispatch in place", true, [](Planes d, Planes s, int w, int h) { run_dispatch(d, s, w, h); }},
    {"dispatch from source", false,
     [](Planes d, Planes s, int w, int h) { run_dispatch(d, s, w, h); }},
};

// Runs one horizontal path on a copy of src and returns the result; an
// out-of-place path starts from a destination full of other bytes and must
// leave src as it was.
Yv12Frame run_horz(const HorzPath& path, const Yv12Frame& src) {
    if (path.in_place) {
        Yv12Frame work = src;
        path.run(planes_of(work), planes_of(work), src.width, src.height);
        return work;
    }
    Yv12Frame source = src;
    Yv12Frame dst = random_frame(src.width, src.height, 977);
    path.run(planes_of(dst), planes_of(source), src.width, src.height);
    EXPECT_EQ(source, src) << path.name << " wrote into its source";
    return dst;
}

Yv12Frame run_vert(const Yv12Frame& src) {
    Yv12Frame work = src;
    FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), work.width, work.width,
                           work.height);
    return work;
}

TEST(FlipWorkedExample, HorizontalOnEveryPath) {
    const Yv12Frame in = frame(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {'p', 'q'}, {'r', 's'});
    const Yv12Frame want = frame(4, 2, {4, 3, 2, 1, 8, 7, 6, 5}, {'q', 'p'}, {'s', 'r'});
    for_each_path([&](CpuPath) {
        for (const HorzPath& path : kHorzPaths) EXPECT_EQ(run_horz(path, in), want) << path.name;
    });
}

TEST(FlipWorkedExample, VerticalOnEveryPath) {
    const Yv12Frame in = frame(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {'p', 'q'}, {'r', 's'});
    const Yv12Frame want = frame(4, 2, {5, 6, 7, 8, 1, 2, 3, 4}, {'p', 'q'}, {'r', 's'});
    for_each_path([&](CpuPath) { EXPECT_EQ(run_vert(in), want); });
}

// The pitch is the documented difference between the paths: the vector paths
// mirror Y rows of width bytes pitch apart and leave the bytes between them;
// the byte path takes the frame as packed, rows width bytes apart. Chroma is
// packed on every path, and the upside-down flip takes every plane as packed.
TEST(FlipWorkedExample, PitchWiderThanTheWidth) {
    Bytes y(21);  // three rows 8 bytes apart, the last one 5 bytes long
    for (int i = 0; i < 21; ++i) y[i] = static_cast<unsigned char>(i + 1);
    const Bytes u = {'a', 'b', 'c', 'd', 'e', 'f'}, v = {'A', 'B', 'C', 'D', 'E', 'F'};
    const Yv12Frame in = frame(5, 3, y, u, v, 8);
    const Bytes u_mirrored = {'c', 'b', 'a', 'f', 'e', 'd'},
                v_mirrored = {'C', 'B', 'A', 'F', 'E', 'D'};
    const unsigned char x = 0xEE;  // the destination's bytes before an out-of-place call
    struct Case {
        const char* name;
        bool in_place;
        Bytes byte_path, vector_paths;  // Y afterwards
    };
    const Case cases[] = {
        {"in place",
         true,
         {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11, 16, 17, 18, 19, 20, 21},
         {5, 4, 3, 2, 1, 6, 7, 8, 13, 12, 11, 10, 9, 14, 15, 16, 21, 20, 19, 18, 17}},
        {"from source",
         false,
         {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11, x, x, x, x, x, x},
         {5, 4, 3, 2, 1, x, x, x, 13, 12, 11, 10, 9, x, x, x, 21, 20, 19, 18, 17}},
    };
    for_each_path([&](CpuPath path) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Yv12Frame source = in;
            Yv12Frame dst = in;
            if (!c.in_place) dst.fill(0xEE);
            FlipImageHorz_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), 8, 5, 3,
                                   c.in_place ? dst.y.data() : source.y.data(),
                                   c.in_place ? dst.u.data() : source.u.data(),
                                   c.in_place ? dst.v.data() : source.v.data());
            EXPECT_EQ(dst.y.bytes(), path == CpuPath::kByte ? c.byte_path : c.vector_paths);
            EXPECT_EQ(dst.u.bytes(), u_mirrored);
            EXPECT_EQ(dst.v.bytes(), v_mirrored);
            EXPECT_EQ(source, in);
        }
        Yv12Frame work = in;
        FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), 8, 5, 3);
        EXPECT_EQ(work.y.bytes(), (Bytes{11, 12, 13, 14, 15, 6,  7,  8,  9,  10, 1,
                                         2,  3,  4,  5,  16, 17, 18, 19, 20, 21}));
        EXPECT_EQ(work.u.bytes(), (Bytes{'d', 'e', 'f', 'a', 'b', 'c'}));
        EXPECT_EQ(work.v.bytes(), (Bytes{'D', 'E', 'F', 'A', 'B', 'C'}));
    });
}

TEST(FlipHorz, OddWidthKeepsMiddleColumns) {
    // 5 x 3: Y column 2 stays; chroma planes are 3 x 2 and keep column 1.
    const Yv12Frame in = frame(5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                               {'a', 'b', 'c', 'd', 'e', 'f'}, {'g', 'h', 'i', 'j', 'k', 'l'});
    const Yv12Frame want = frame(5, 3, {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11},
                                 {'c', 'b', 'a', 'f', 'e', 'd'}, {'i', 'h', 'g', 'l', 'k', 'j'});
    for_each_path([&](CpuPath) {
        for (const HorzPath& path : kHorzPaths) EXPECT_EQ(run_horz(path, in), want) << path.name;
    });
}

TEST(FlipVert, OddAndEvenHeights) {
    struct Case {
        Yv12Frame in, want;
    };
    const Case cases[] = {
        // Height 3: Y rows 0 and 2 exchange, row 1 stays; ch = 2 exchanges the chroma rows.
        {frame(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {'a', 'b', 'c', 'd'},
               {'e', 'f', 'g', 'h'}),
         frame(4, 3, {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}, {'c', 'd', 'a', 'b'},
               {'g', 'h', 'e', 'f'})},
        // Height 2: Y rows exchange; ch = 1 leaves the chroma planes alone.
        {frame(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {'a', 'b'}, {'e', 'f'}),
         frame(4, 2, {5, 6, 7, 8, 1, 2, 3, 4}, {'a', 'b'}, {'e', 'f'})},
        // Height 1 and width 1 leave nothing to exchange, or only a column.
        {frame(3, 1, {1, 2, 3}, {'a', 'b'}, {'e', 'f'}),
         frame(3, 1, {1, 2, 3}, {'a', 'b'}, {'e', 'f'})},
        {frame(1, 3, {1, 2, 3}, {'a', 'b'}, {'e', 'f'}),
         frame(1, 3, {3, 2, 1}, {'b', 'a'}, {'f', 'e'})},
    };
    for_each_path([&](CpuPath) {
        for (const Case& c : cases) EXPECT_EQ(run_vert(c.in), c.want);
    });
}

// The widths reach the ends of the 16-byte blocks (31..33, 62..65, 127, 128;
// chroma rows reach 32 samples at width 63) and of the 32-byte AVX2 blocks.
const int kWidths[] = {1,   2,   3,   31,  32,  33,  62,  63,  64,  65,
                       127, 128, 129, 191, 192, 193, 255, 256, 257, 1921};
const int kOddHeights[] = {1, 3, 5, 9};

TEST(FlipHorz, VectorKernelMatchesByteKernel) {
    std::uint32_t seed = 1;
    for (int w : kWidths)
        for (int h : kOddHeights) {
            const Yv12Frame in = random_frame(w, h, seed += 3);
            Yv12Frame bytes = in;
            FlipImageHorz(bytes.y.data(), bytes.u.data(), bytes.v.data(), w, w, h);
            ASSERT_EQ(bytes, mirrored(in)) << w << "x" << h;
            for_each_path([&](CpuPath) {
                Yv12Frame vec = in;
                FlipImageHorz_vector_sse2(vec.y.data(), vec.u.data(), vec.v.data(), w, w, h);
                EXPECT_EQ(vec, bytes) << w << "x" << h;
            });
        }
}

// Every path of the entry point, in place and from a distinct source, gives
// the mirrored source; the source of an out-of-place call is not written.
TEST(FlipHorzDispatch, InPlaceAndFromSourceGiveTheMirroredSource) {
    for_each_path([&](CpuPath) {
        std::uint32_t seed = 100;
        for (int w : kWidths)
            for (int h : {1, 2, 3, 6, 7}) {
                const Yv12Frame in = random_frame(w, h, seed += 3);
                const Yv12Frame want = mirrored(in);
                Yv12Frame work = in;
                run_dispatch(planes_of(work), planes_of(work), w, h);
                EXPECT_EQ(work, want) << w << "x" << h << " in place";

                Yv12Frame source = in;
                Yv12Frame dst = random_frame(w, h, seed + 1000);
                run_dispatch(planes_of(dst), planes_of(source), w, h);
                EXPECT_EQ(dst, want) << w << "x" << h << " from source";
                EXPECT_EQ(source, in) << w << "x" << h << " source written";
            }
    });
}

TEST(Flip, TwiceInPlaceRestores) {
    const int sizes[][2] = {{37, 11}, {64, 6}, {129, 3}, {1920, 4}};
    std::uint32_t seed = 300;
    for (const auto& s : sizes) {
        const Yv12Frame in = random_frame(s[0], s[1], seed += 3);
        for_each_path([&](CpuPath) {
            for (const HorzPath& path : kHorzPaths) {
                if (!path.in_place) continue;
                Yv12Frame work = in;
                path.run(planes_of(work), planes_of(work), in.width, in.height);
                EXPECT_NE(work, in) << path.name;
                path.run(planes_of(work), planes_of(work), in.width, in.height);
                EXPECT_EQ(work, in) << path.name << " " << in.width << "x" << in.height;
            }
            EXPECT_EQ(run_vert(run_vert(in)), in);
        });
    }
}

TEST(Flip, NonPositiveSizesLeaveTheFrameUnchanged) {
    const Yv12Frame in = random_frame(8, 6, 400);
    const int sizes[][2] = {{0, 6},  {8, 0},   {0, 0},       {-1, 6},
                            {8, -1}, {-8, -6}, {INT_MIN, 6}, {8, INT_MIN}};
    for (const auto& s : sizes)
        for_each_path([&](CpuPath) {
            SCOPED_TRACE(::testing::Message() << s[0] << "x" << s[1]);
            Yv12Frame work = in;
            run_dispatch(planes_of(work), planes_of(work), s[0], s[1]);
            EXPECT_EQ(work, in) << "horizontal in place";
            Yv12Frame source = random_frame(8, 6, 401);
            Yv12Frame dst = in;
            run_dispatch(planes_of(dst), planes_of(source), s[0], s[1]);
            EXPECT_EQ(dst, in) << "horizontal from source";
            Yv12Frame vert = in;
            FlipImageVert_dispatch(vert.y.data(), vert.u.data(), vert.v.data(), s[0], s[0], s[1]);
            EXPECT_EQ(vert, in) << "vertical";
        });
    // The kernels take unsigned sizes: a zero extent changes nothing.
    for (unsigned w : {0u, 8u})
        for (unsigned h : {0u, 6u}) {
            if (w && h) continue;
            Yv12Frame a = in, b = in;
            FlipImageHorz(a.y.data(), a.u.data(), a.v.data(), w, w, h);
            FlipImageHorz_vector_sse2(b.y.data(), b.u.data(), b.v.data(), w, w, h);
            EXPECT_EQ(a, in) << w << "x" << h;
            EXPECT_EQ(b, in) << w << "x" << h;
        }
}

// Each plane in a buffer of exactly its packed size, ending at an inaccessible
// page or starting right after one: any access outside a plane faults.
TEST(Flip, TouchesNothingOutsideThePlanes) {
    const int sizes[][2] = {{1, 1},  {2, 1},  {5, 3},   {31, 5},  {33, 2},  {63, 7},
                            {64, 3}, {65, 1}, {127, 3}, {129, 2}, {200, 3}, {257, 5}};
    std::uint32_t seed = 500;
    for (const auto& s : sizes)
        for (auto at : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
            const int w = s[0], h = s[1];
            SCOPED_TRACE(::testing::Message()
                         << w << "x" << h << (at ? " after guard" : " at guard"));
            const Yv12Frame in = random_frame(w, h, seed += 3, at);
            for_each_path([&](CpuPath) {
                for (const HorzPath& path : kHorzPaths) {
                    Yv12Frame dst = path.in_place ? in : random_frame(w, h, seed + 7, at);
                    Yv12Frame src = in;
                    path.run(planes_of(dst), path.in_place ? planes_of(dst) : planes_of(src), w, h);
                    EXPECT_EQ(dst, mirrored(in)) << path.name;
                }
                EXPECT_EQ(run_vert(in), flipped(in)) << "vertical";
            });
        }
}

TEST(FlipVert, ScratchRowUnavailableLeavesTheFrameUnchanged) {
    const Yv12Frame in = random_frame(16, 6, 600);
    for_each_path([&](CpuPath) {
        Yv12Frame work = in;
        g_refuse_nothrow_arrays = true;
        FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), 16, 16, 6);
        g_refuse_nothrow_arrays = false;
        EXPECT_EQ(work, in);
        // With the allocation back the same call flips.
        FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), 16, 16, 6);
        EXPECT_EQ(work, flipped(in));
    });
}

TEST(MemcpySse2, CopiesExactlyTheCount) {
    std::vector<int> counts;
    for (int n = 1; n <= 70; ++n) counts.push_back(n);
    for (int n : {127, 128, 129, 4095, 4096, 4097, 100003}) counts.push_back(n);
    std::uint32_t seed = 700;
    for (int n : counts)
        for (auto at : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
            GuardedBuffer src(n, at), dst(n, at);
            src.fill_random(seed += 1);
            dst.fill(0xA5);
            memcpy_sse2(dst.data(), src.data(), n);
            EXPECT_EQ(dst.copy(), src.copy()) << n;
        }
    // Nothing to copy: the destination stays as it was.
    GuardedBuffer src(16), dst(16);
    src.fill_random(seed);
    dst.fill(0xA5);
    for (int n : {0, -1, INT_MIN}) {
        memcpy_sse2(dst.data(), src.data(), n);
        EXPECT_EQ(dst.copy(), Bytes(16, 0xA5)) << n;
    }
}

}  // namespace
