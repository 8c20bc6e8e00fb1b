// Left-right mirror and upside-down flip of packed YV12 frames: every path
// (byte kernel, SSE2 and AVX2 rows, both processor levels of the entry points,
// in place and out of place) against a plain reference, on literal frames,
// random frames and planes that end or start at an inaccessible page.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "DataProcess_Flip.h"
#include "guarded_buffer.h"
#include "instrset_internal.h"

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

class LevelScope {
public:
    explicit LevelScope(int level) { vframe_internal::set_instrset_level_for_testing(level); }
    ~LevelScope() { vframe_internal::set_instrset_level_for_testing(-1); }
};

class Avx2Scope {
public:
    explicit Avx2Scope(int state) { vframe_internal::force_avx2_for_testing(state); }
    ~Avx2Scope() { vframe_internal::force_avx2_for_testing(-1); }
};

int half_up(int n) { return (n + 1) / 2; }

// A packed frame held in vectors.
struct Frame {
    int w, h;
    Bytes y, u, v;
    Frame(int w_, int h_, Bytes y_, Bytes u_, Bytes v_)
        : w(w_), h(h_), y(std::move(y_)), u(std::move(u_)), v(std::move(v_)) {}
    Frame(int w_, int h_, std::uint32_t seed)
        : w(w_), h(h_), y(vframe_test::random_bytes(std::size_t(w_) * h_, seed)),
          u(vframe_test::random_bytes(std::size_t(half_up(w_)) * half_up(h_), seed + 1)),
          v(vframe_test::random_bytes(u.size(), seed + 2)) {}
    bool operator==(const Frame& o) const { return y == o.y && u == o.u && v == o.v; }
    bool operator!=(const Frame& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    auto dump = [&os](const char* name, const Bytes& b) {
        os << ' ' << name << ':';
        for (std::size_t i = 0; i < b.size() && i < 48; ++i) os << ' ' << int(b[i]);
        if (b.size() > 48) os << " ...";
    };
    os << f.w << 'x' << f.h;
    dump("Y", f.y);
    dump("U", f.u);
    dump("V", f.v);
    return os;
}

Bytes reversed_rows(const Bytes& plane, std::size_t row) {
    Bytes out(plane);
    for (std::size_t k = 0; row && k < plane.size() / row; ++k)
        std::reverse(out.begin() + k * row, out.begin() + (k + 1) * row);
    return out;
}

Bytes upside_down(const Bytes& plane, std::size_t row) {
    Bytes out(plane.size());
    const std::size_t rows = row ? plane.size() / row : 0;
    for (std::size_t k = 0; k < rows; ++k)
        std::copy(plane.begin() + k * row, plane.begin() + (k + 1) * row,
                  out.begin() + (rows - 1 - k) * row);
    return out;
}

Frame mirrored(const Frame& f) {
    return Frame(f.w, f.h, reversed_rows(f.y, f.w), reversed_rows(f.u, half_up(f.w)),
                 reversed_rows(f.v, half_up(f.w)));
}

Frame flipped(const Frame& f) {
    return Frame(f.w, f.h, upside_down(f.y, f.w), upside_down(f.u, half_up(f.w)),
                 upside_down(f.v, half_up(f.w)));
}

struct Planes {
    unsigned char *y, *u, *v;
};

Planes planes_of(Frame& f) { return {f.y.data(), f.u.data(), f.v.data()}; }

// One way of mirroring a frame left to right. In-place paths mirror dst and
// are handed src == dst; the others write the mirror of src into dst.
struct HorzPath {
    const char* name;
    bool in_place;
    void (*run)(Planes dst, Planes src, int w, int h);
};

void run_dispatch(int level, Planes d, Planes s, int w, int h) {
    LevelScope scope(level);
    FlipImageHorz_dispatch(d.y, d.u, d.v, w, w, h, s.y, s.u, s.v);
}

const HorzPath kHorzPaths[] = {
    {"FlipImageHorz", true,
     [](Planes d, Planes, int w, int h) { FlipImageHorz(d.y, d.u, d.v, w, w, h); }},
    {"vector_sse2 rows", true,
     [](Planes d, Planes, int w, int h) {
         Avx2Scope scope(0);
         FlipImageHorz_vector_sse2(d.y, d.u, d.v, w, w, h);
     }},
    {"vector_sse2 with avx2 rows", true,
     [](Planes d, Planes, int w, int h) {
         Avx2Scope scope(1);
         FlipImageHorz_vector_sse2(d.y, d.u, d.v, w, w, h);
     }},
    {"dispatch level 1 in place", true,
     [](Planes d, Planes s, int w, int h) { run_dispatch(1, d, s, w, h); }},
    {"dispatch level 1 from source", false,
     [](Planes d, Planes s, int w, int h) { run_dispatch(1, d, s, w, h); }},
    {"dispatch level 2 in place", true,
     [](Planes d, Planes s, int w, int h) { run_dispatch(2, d, s, w, h); }},
    {"dispatch level 2 from source", false,
     [](Planes d, Planes s, int w, int h) { run_dispatch(2, d, s, w, h); }},
};

// Runs one horizontal path on a copy of src and returns the result; an
// out-of-place path starts from a destination full of other bytes and must
// leave src as it was.
Frame run_horz(const HorzPath& path, const Frame& src) {
    if (path.in_place) {
        Frame work = src;
        path.run(planes_of(work), planes_of(work), src.w, src.h);
        return work;
    }
    Frame source = src;
    Frame dst(src.w, src.h, 977);
    path.run(planes_of(dst), planes_of(source), src.w, src.h);
    EXPECT_EQ(source, src) << path.name << " wrote into its source";
    return dst;
}

Frame run_vert(int level, const Frame& src) {
    LevelScope scope(level);
    Frame work = src;
    FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), work.w, work.w, work.h);
    return work;
}

const int kLevels[] = {1, 2};

TEST(FlipWorkedExample, HorizontalOnEveryPath) {
    const Frame in(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {'p', 'q'}, {'r', 's'});
    const Frame want(4, 2, {4, 3, 2, 1, 8, 7, 6, 5}, {'q', 'p'}, {'s', 'r'});
    for (const HorzPath& path : kHorzPaths) EXPECT_EQ(run_horz(path, in), want) << path.name;
}

TEST(FlipWorkedExample, VerticalOnBothLevels) {
    const Frame in(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {'p', 'q'}, {'r', 's'});
    const Frame want(4, 2, {5, 6, 7, 8, 1, 2, 3, 4}, {'p', 'q'}, {'r', 's'});
    for (int level : kLevels) EXPECT_EQ(run_vert(level, in), want) << "level " << level;
}

TEST(FlipHorz, OddWidthKeepsMiddleColumns) {
    // 5 x 3: Y column 2 stays; chroma planes are 3 x 2 and keep column 1.
    const Frame in(5, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
                   {'a', 'b', 'c', 'd', 'e', 'f'}, {'g', 'h', 'i', 'j', 'k', 'l'});
    const Frame want(5, 3, {5, 4, 3, 2, 1, 10, 9, 8, 7, 6, 15, 14, 13, 12, 11},
                     {'c', 'b', 'a', 'f', 'e', 'd'}, {'i', 'h', 'g', 'l', 'k', 'j'});
    for (const HorzPath& path : kHorzPaths) EXPECT_EQ(run_horz(path, in), want) << path.name;
}

TEST(FlipVert, OddAndEvenHeights) {
    struct Case {
        Frame in, want;
    };
    const Case cases[] = {
        // Height 3: Y rows 0 and 2 exchange, row 1 stays; ch = 2 exchanges the chroma rows.
        {Frame(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {'a', 'b', 'c', 'd'},
               {'e', 'f', 'g', 'h'}),
         Frame(4, 3, {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}, {'c', 'd', 'a', 'b'},
               {'g', 'h', 'e', 'f'})},
        // Height 2: Y rows exchange; ch = 1 leaves the chroma planes alone.
        {Frame(4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {'a', 'b'}, {'e', 'f'}),
         Frame(4, 2, {5, 6, 7, 8, 1, 2, 3, 4}, {'a', 'b'}, {'e', 'f'})},
        // Height 1 and width 1 leave nothing to exchange, or only a column.
        {Frame(3, 1, {1, 2, 3}, {'a', 'b'}, {'e', 'f'}), Frame(3, 1, {1, 2, 3}, {'a', 'b'}, {'e', 'f'})},
        {Frame(1, 3, {1, 2, 3}, {'a', 'b'}, {'e', 'f'}), Frame(1, 3, {3, 2, 1}, {'b', 'a'}, {'f', 'e'})},
    };
    for (const Case& c : cases)
        for (int level : kLevels) EXPECT_EQ(run_vert(level, c.in), c.want) << "level " << level;
}

// The widths reach the ends of the 16-byte blocks (31..33, 62..65, 127, 128;
// chroma rows reach 32 samples at width 63) and of the 32-byte AVX2 blocks.
const int kWidths[] = {1, 2, 3, 31, 32, 33, 62, 63, 64, 65, 127, 128, 129, 191, 192, 193, 255, 256, 257, 1921};
const int kOddHeights[] = {1, 3, 5, 9};

TEST(FlipHorz, VectorKernelMatchesByteKernel) {
    std::uint32_t seed = 1;
    for (int w : kWidths)
        for (int h : kOddHeights) {
            const Frame in(w, h, seed += 3);
            Frame bytes = in;
            FlipImageHorz(bytes.y.data(), bytes.u.data(), bytes.v.data(), w, w, h);
            ASSERT_EQ(bytes, mirrored(in)) << w << "x" << h;
            for (int avx2 : {0, 1}) {
                Avx2Scope scope(avx2);
                Frame vec = in;
                FlipImageHorz_vector_sse2(vec.y.data(), vec.u.data(), vec.v.data(), w, w, h);
                EXPECT_EQ(vec, bytes) << w << "x" << h << " avx2 " << avx2;
            }
        }
}

// Both levels of the entry point, in place and from a distinct source, give
// the mirrored source; the source of an out-of-place call is not written.
class FlipHorzDispatch : public ::testing::TestWithParam<int> {};

TEST_P(FlipHorzDispatch, InPlaceAndFromSourceGiveTheMirroredSource) {
    const int level = GetParam();
    std::uint32_t seed = 100;
    for (int w : kWidths)
        for (int h : {1, 2, 3, 6, 7}) {
            const Frame in(w, h, seed += 3);
            const Frame want = mirrored(in);
            Frame work = in;
            run_dispatch(level, planes_of(work), planes_of(work), w, h);
            EXPECT_EQ(work, want) << w << "x" << h << " in place";

            Frame source = in;
            Frame dst(w, h, seed + 1000);
            run_dispatch(level, planes_of(dst), planes_of(source), w, h);
            EXPECT_EQ(dst, want) << w << "x" << h << " from source";
            EXPECT_EQ(source, in) << w << "x" << h << " source written";
        }
}

INSTANTIATE_TEST_SUITE_P(Levels, FlipHorzDispatch, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

TEST(Flip, TwiceInPlaceRestores) {
    const int sizes[][2] = {{37, 11}, {64, 6}, {129, 3}, {1920, 4}};
    std::uint32_t seed = 300;
    for (const auto& s : sizes) {
        const Frame in(s[0], s[1], seed += 3);
        for (const HorzPath& path : kHorzPaths) {
            if (!path.in_place) continue;
            Frame work = in;
            path.run(planes_of(work), planes_of(work), in.w, in.h);
            EXPECT_NE(work, in) << path.name;
            path.run(planes_of(work), planes_of(work), in.w, in.h);
            EXPECT_EQ(work, in) << path.name << " " << in.w << "x" << in.h;
        }
        for (int level : kLevels)
            EXPECT_EQ(run_vert(level, run_vert(level, in)), in) << "level " << level;
    }
}

TEST(Flip, NonPositiveSizesLeaveTheFrameUnchanged) {
    const Frame in(8, 6, 400);
    const int sizes[][2] = {{0, 6}, {8, 0}, {0, 0}, {-1, 6}, {8, -1}, {-8, -6}, {INT_MIN, 6}, {8, INT_MIN}};
    for (const auto& s : sizes)
        for (int level : kLevels) {
            SCOPED_TRACE(::testing::Message() << s[0] << "x" << s[1] << " level " << level);
            Frame work = in;
            run_dispatch(level, planes_of(work), planes_of(work), s[0], s[1]);
            EXPECT_EQ(work, in) << "horizontal in place";
            Frame source = in;
            Frame dst = in;
            std::reverse(source.y.begin(), source.y.end());
            run_dispatch(level, planes_of(dst), planes_of(source), s[0], s[1]);
            EXPECT_EQ(dst, in) << "horizontal from source";
            Frame vert = in;
            FlipImageVert_dispatch(vert.y.data(), vert.u.data(), vert.v.data(), s[0], s[0], s[1]);
            EXPECT_EQ(vert, in) << "vertical";
        }
    // The kernels take unsigned sizes: a zero extent changes nothing.
    for (unsigned w : {0u, 8u})
        for (unsigned h : {0u, 6u}) {
            if (w && h) continue;
            Frame a = in, b = in;
            FlipImageHorz(a.y.data(), a.u.data(), a.v.data(), w, w, h);
            FlipImageHorz_vector_sse2(b.y.data(), b.u.data(), b.v.data(), w, w, h);
            EXPECT_EQ(a, in) << w << "x" << h;
            EXPECT_EQ(b, in) << w << "x" << h;
        }
}

// Each plane in a buffer of exactly its packed size, ending at an inaccessible
// page or starting right after one: any access outside a plane faults.
struct GuardedFrame {
    GuardedBuffer y, u, v;
    GuardedFrame(const Frame& f, GuardedBuffer::Placement at)
        : y(f.y.size(), at), u(f.u.size(), at), v(f.v.size(), at) {
        std::copy(f.y.begin(), f.y.end(), y.data());
        std::copy(f.u.begin(), f.u.end(), u.data());
        std::copy(f.v.begin(), f.v.end(), v.data());
    }
    Planes planes() { return {y.data(), u.data(), v.data()}; }
    Frame frame(int w, int h) const { return Frame(w, h, y.copy(), u.copy(), v.copy()); }
};

TEST(Flip, TouchesNothingOutsideThePlanes) {
    const int sizes[][2] = {{1, 1}, {2, 1}, {5, 3}, {31, 5}, {33, 2}, {63, 7}, {64, 3},
                            {65, 1}, {127, 3}, {129, 2}, {200, 3}, {257, 5}};
    std::uint32_t seed = 500;
    for (const auto& s : sizes)
        for (auto at : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
            const int w = s[0], h = s[1];
            SCOPED_TRACE(::testing::Message() << w << "x" << h << (at ? " after guard" : " at guard"));
            const Frame in(w, h, seed += 3);
            for (const HorzPath& path : kHorzPaths) {
                GuardedFrame dst(path.in_place ? in : Frame(w, h, seed + 7), at);
                GuardedFrame src(in, at);
                path.run(dst.planes(), path.in_place ? dst.planes() : src.planes(), w, h);
                EXPECT_EQ(dst.frame(w, h), mirrored(in)) << path.name;
            }
            for (int level : kLevels) {
                LevelScope scope(level);
                GuardedFrame work(in, at);
                FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), w, w, h);
                EXPECT_EQ(work.frame(w, h), flipped(in)) << "vertical level " << level;
            }
        }
}

TEST(FlipVert, ScratchRowUnavailableLeavesTheFrameUnchanged) {
    const Frame in(16, 6, 600);
    for (int level : kLevels) {
        LevelScope scope(level);
        Frame work = in;
        g_refuse_nothrow_arrays = true;
        FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), in.w, in.w, in.h);
        g_refuse_nothrow_arrays = false;
        EXPECT_EQ(work, in) << "level " << level;
        // With the allocation back the same call flips.
        FlipImageVert_dispatch(work.y.data(), work.u.data(), work.v.data(), in.w, in.w, in.h);
        EXPECT_EQ(work, flipped(in)) << "level " << level;
    }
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
