// Right-angle rotation: every kernel and plane loop, on the byte path, the SSE2
// path and (where the processor has them) the SSSE3 and AVX2 paths, against the
// index mapping of each angle. Source and destination buffers end (or start) at an
// inaccessible page, so a read outside the source rectangle or a write outside
// the w x h destination rectangle faults; bytes beyond w in padded destination
// rows must come back unchanged.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DataProcess_Rotate.h"
#include "cpu_paths.h"
#include "guarded_buffer.h"
#include "yv12_frame.h"

namespace {

using vframe_test::GuardedBuffer;
typedef void (*PlaneKernel)(unsigned char*, unsigned char*, int, int, int, int);
typedef void (*FrameLoop)(unsigned char*, unsigned char*, unsigned char*, unsigned char*,
                          unsigned char*, unsigned char*, int, int, int, int, int);

using vframe_test::CpuPath;
using vframe_test::for_each_path;

// Offset in the source plane of the sample that lands on destination (x, y).
std::ptrdiff_t source_offset(int angle, int x, int y, int Ps, int w, int h) {
    switch (angle) {
        case 90: return std::ptrdiff_t(x) * Ps + (Ps - 1 - y);
        case 270: return std::ptrdiff_t(w - 1 - x) * Ps + y;
        default: return std::ptrdiff_t(h - 1 - y) * Ps + (w - 1 - x);
    }
}

// The source rectangle a kernel may read, as (first byte, byte count) relative
// to the plane pointer: rows of Ps bytes, of which only `cols` are read.
struct SourceSpan {
    std::ptrdiff_t first;
    std::size_t size;
};
SourceSpan source_span(int angle, int Ps, int w, int h) {
    if (angle == 90) return {Ps - h, std::size_t(w - 1) * Ps + h};
    if (angle == 270) return {0, std::size_t(w - 1) * Ps + h};
    return {0, std::size_t(h - 1) * Ps + w};
}

PlaneKernel kernel_for(int angle, CpuPath p) {
    const bool vec = p != CpuPath::kByte;
    if (angle == 90) return vec ? rotate_90_vector_sse2 : rotate_90;
    if (angle == 270) return vec ? rotate_270_vector_sse2 : rotate_270;
    return vec ? rotate_180_vector_sse2 : rotate_180;
}

// Source and destination planes in guarded buffers. The source buffer holds
// exactly the rectangle the kernel may read; `src` is the plane pointer the
// kernel gets (for 90 it lies Ps - h bytes before the buffer, as a band of the
// parallel rotation does). The destination holds h rows, the last one w bytes.
struct PlanePair {
    GuardedBuffer srcbuf;
    vframe_test::Plane dst;
    unsigned char* src;
    PlanePair(int angle, int Pd, int Ps, int w, int h, GuardedBuffer::Placement where,
              unsigned seed)
        : srcbuf(source_span(angle, Ps, w, h).size, where),
          dst(w, h, Pd, where),
          src(srcbuf.data() - source_span(angle, Ps, w, h).first) {
        srcbuf.fill_random(seed);
        dst.fill_random(seed ^ 0x5a5a5a5au);
    }
    // The destination the mapping predicts: canaries kept, the rectangle filled.
    std::vector<unsigned char> expected(int angle, int Pd, int Ps, int w, int h) const {
        std::vector<unsigned char> e = dst.bytes();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                e[std::size_t(y) * Pd + x] = src[source_offset(angle, x, y, Ps, w, h)];
        return e;
    }
};

struct PlaneCase {
    int w, h, pad_d, pad_s;
};

// Runs one kernel on one case in both buffer placements; false on mismatch.
::testing::AssertionResult check_kernel(int angle, CpuPath p, const PlaneCase& c, unsigned seed) {
    const int Pd = c.w + c.pad_d;
    // 90 reads rows of Ps bytes from the right end; 270 and 180 rows of h and w.
    const int Ps = (angle == 180 ? c.w : c.h) + c.pad_s;
    for (auto where : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
        PlanePair planes(angle, Pd, Ps, c.w, c.h, where, seed);
        const std::vector<unsigned char> want = planes.expected(angle, Pd, Ps, c.w, c.h);
        kernel_for(angle, p)(planes.dst.data(), planes.src, Pd, Ps, c.w, c.h);
        if (planes.dst.bytes() != want)
            return ::testing::AssertionFailure()
                   << vframe_internal::cpu_path_name(p) << " angle " << angle << " w " << c.w
                   << " h " << c.h << " Pd " << Pd << " Ps " << Ps
                   << (where == GuardedBuffer::kEndAtGuard ? " end" : " start");
    }
    return ::testing::AssertionSuccess();
}

TEST(RotatePaths, KernelsMatchMappingOverSizesAndPitches) {
    // Every size up to 70 x 70, pitches packed or padded by turns, and a few
    // planes that span several 64-row bands of tiles.
    std::vector<PlaneCase> cases;
    for (int w = 1; w <= 70; ++w)
        for (int h = 1; h <= 70; ++h)
            cases.push_back({w, h, (w * h) % 3 == 0 ? 0 : 5, (w + h) % 2 ? 0 : 3});
    const PlaneCase large[] = {{129, 67, 0, 0},  {67, 129, 7, 1},  {200, 35, 0, 24},
                               {35, 200, 13, 0}, {257, 144, 3, 3}, {96, 96, 0, 0},
                               {540, 960, 0, 0}};
    cases.insert(cases.end(), std::begin(large), std::end(large));
    for_each_path([&](CpuPath p) {
        for (int angle : {90, 180, 270}) {
            unsigned seed = 1;
            for (const PlaneCase& c : cases) ASSERT_TRUE(check_kernel(angle, p, c, seed++));
        }
    });
}

// The quarter turns walk each band of 64 input rows (destination columns) 16
// input columns (destination rows) a step, from either end, and prefetch the
// rows 128 bytes ahead once every 64 columns: destination heights around
// those edges and a 4K column count, widths around the bands and the 8-row
// remainder, packed and padded pitches. The last plane is large enough for
// the AVX2 turn to stream whole destination lines: rows of a 288-byte pitch
// start on a line every other row (first row aligned) or never (buffer ending
// at the guard), and its width leaves a 24-row remainder after the bands.
TEST(RotatePaths, QuarterTurnWalkEdges) {
    std::vector<PlaneCase> cases;
    unsigned n = 0;
    for (int h : {127, 128, 129, 143, 144, 145, 159, 191, 192, 193, 208, 256, 257, 3840})
        for (int w : {8, 16, 17, 64, 65, 72, 129}) {
            cases.push_back({w, h, n % 3 == 0 ? 0 : 9, n % 2 ? 0 : 5});
            ++n;
        }
    cases.push_back({280, 3840, 8, 0});
    for_each_path([&](CpuPath p) {
        for (int angle : {90, 270}) {
            unsigned seed = 7;
            for (const PlaneCase& c : cases) ASSERT_TRUE(check_kernel(angle, p, c, seed++));
        }
    });
}

// 180 works row by row in 32-byte blocks with a byte tail: every width around
// the block edges, with padded pitches.
TEST(RotatePaths, HalfTurnBlockEdges) {
    for_each_path([&](CpuPath p) {
        for (int w : {1, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 95, 96, 97, 1920})
            for (int h : {1, 2, 3})
                ASSERT_TRUE(check_kernel(180, p, {w, h, 11, 17}, unsigned(w * 7 + h)));
    });
}

TEST(RotatePaths, KernelsIgnoreEmptySizes) {
    std::vector<unsigned char> src(64, 7), dst(64, 9);
    for_each_path([&](CpuPath p) {
        for (int angle : {90, 180, 270})
            for (auto wh : {std::make_pair(0, 4), std::make_pair(4, 0), std::make_pair(-1, 4),
                            std::make_pair(4, -3), std::make_pair(0, 0)}) {
                kernel_for(angle, p)(dst.data(), src.data(), 8, 8, wh.first, wh.second);
                ASSERT_EQ(dst, std::vector<unsigned char>(64, 9)) << angle;
            }
    });
}

// Source rows "a b c" and "d e f".
TEST(RotatePaths, WorkedExampleThreeByTwo) {
    struct Example {
        int angle, Pd, Ps, w, h;
        const char* rows;  // destination rows, top to bottom, packed
    };
    const Example examples[] = {
        {90, 2, 3, 2, 3, "cfbead"}, {270, 2, 3, 2, 3, "daebfc"}, {180, 3, 3, 3, 2, "fedcba"}};
    for_each_path([&](CpuPath p) {
        for (const Example& e : examples) {
            unsigned char src[] = {'a', 'b', 'c', 'd', 'e', 'f'};
            unsigned char dst[6] = {};
            kernel_for(e.angle, p)(dst, src, e.Pd, e.Ps, e.w, e.h);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 6), e.rows) << e.angle;
        }
    });
}

// A YV12 frame in guarded buffers, one per plane, destination planes exactly
// as long as their rows need.
struct Frame {
    int Pd, Ps, w, h;
    std::vector<std::unique_ptr<PlanePair>> planes;  // Y, U, V
    Frame(int angle, int Pd_, int Ps_, int w_, int h_, unsigned seed)
        : Pd(Pd_), Ps(Ps_), w(w_), h(h_) {
        planes.emplace_back(new PlanePair(angle, Pd, Ps, w, h, GuardedBuffer::kEndAtGuard, seed));
        for (int i = 1; i <= 2; ++i)
            planes.emplace_back(new PlanePair(angle, (Pd + 1) / 2, (Ps + 1) / 2, (w + 1) / 2,
                                              (h + 1) / 2, GuardedBuffer::kEndAtGuard, seed + i));
    }
    void run(FrameLoop loop, int angle) {
        loop(planes[0]->dst.data(), planes[1]->dst.data(), planes[2]->dst.data(), planes[0]->src,
             planes[1]->src, planes[2]->src, Pd, Ps, w, h, angle);
    }
    std::vector<std::vector<unsigned char>> expected(int angle) const {
        std::vector<std::vector<unsigned char>> e;
        e.push_back(planes[0]->expected(angle, Pd, Ps, w, h));
        for (int i = 1; i <= 2; ++i)
            e.push_back(
                planes[i]->expected(angle, (Pd + 1) / 2, (Ps + 1) / 2, (w + 1) / 2, (h + 1) / 2));
        return e;
    }
    std::vector<std::vector<unsigned char>> now() const {
        std::vector<std::vector<unsigned char>> e;
        for (const auto& p : planes) e.push_back(p->dst.bytes());
        return e;
    }
};

// Frame sizes (destination w x h) with their pitches; for 90 the source pitch
// is the source row length h, padded by pad_s.
TEST(RotatePaths, FrameLoopsTurnAllThreePlanes) {
    const PlaneCase sizes[] = {{5, 3, 0, 0},    {3, 5, 0, 0},    {1, 1, 0, 0},   {1, 7, 0, 0},
                               {6, 9, 2, 0},    {33, 17, 0, 1},  {64, 48, 3, 5}, {129, 67, 0, 0},
                               {67, 129, 1, 0}, {360, 640, 0, 0}};
    const FrameLoop loops[] = {Rotate_dispatch_SThread, rotate, rotate_vector_sse2};
    for_each_path([&](CpuPath) {
        for (FrameLoop loop : loops)
            for (int angle : {90, 180, 270})
                for (const PlaneCase& c : sizes) {
                    const int Ps = (angle == 180 ? c.w : c.h) + c.pad_s;
                    Frame f(angle, c.w + c.pad_d, Ps, c.w, c.h, unsigned(c.w * 131 + c.h));
                    const auto want = f.expected(angle);
                    f.run(loop, angle);
                    ASSERT_TRUE(f.now() == want) << "angle " << angle << " " << c.w << "x" << c.h;
                }
    });
}

TEST(RotatePaths, OtherAnglesLeaveTheFrameUntouched) {
    const FrameLoop loops[] = {Rotate_dispatch_SThread, rotate, rotate_vector_sse2};
    for_each_path([&](CpuPath) {
        for (FrameLoop loop : loops)
            for (int angle : {0, 45, 360, -90, -180, 89, 91, 450}) {
                Frame f(180, 20, 20, 17, 9, 3);
                const auto before = f.now();
                f.run(loop, angle);
                ASSERT_TRUE(f.now() == before) << "angle " << angle;
            }
    });
}

// A packed 5x3 frame turned by 90: Pd 3, Ps 5, w 3, h 5; the 3x2 chroma planes
// become full 2x3 planes (chroma Pd 2, Ps 3, w 2, h 3).
TEST(RotatePaths, WorkedExampleFiveByThreeFrame) {
    const unsigned char srcY[15] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24};
    const unsigned char wantY[15] = {4, 14, 24, 3, 13, 23, 2, 12, 22, 1, 11, 21, 0, 10, 20};
    const unsigned char srcU[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    const unsigned char wantU[6] = {'c', 'f', 'b', 'e', 'a', 'd'};
    const unsigned char srcV[6] = {'A', 'B', 'C', 'D', 'E', 'F'};
    const unsigned char wantV[6] = {'C', 'F', 'B', 'E', 'A', 'D'};
    for_each_path([&](CpuPath) {
        GuardedBuffer dY(15), dU(6), dV(6), sY(15), sU(6), sV(6);
        dY.fill(0xEE);
        dU.fill(0xEE);
        dV.fill(0xEE);
        std::memcpy(sY.data(), srcY, 15);
        std::memcpy(sU.data(), srcU, 6);
        std::memcpy(sV.data(), srcV, 6);
        Rotate_dispatch_SThread(dY.data(), dU.data(), dV.data(), sY.data(), sU.data(), sV.data(), 3,
                                5, 3, 5, 90);
        EXPECT_EQ(dY.copy(), std::vector<unsigned char>(wantY, wantY + 15));
        EXPECT_EQ(dU.copy(), std::vector<unsigned char>(wantU, wantU + 6));
        EXPECT_EQ(dV.copy(), std::vector<unsigned char>(wantV, wantV + 6));
    });
}

// The 90 kernels take Ps as the source row length: with Ps beyond the width h,
// the first destination rows receive the padding columns.
TEST(RotatePaths, QuarterTurnTakesPitchAsRowLength) {
    // Two source rows of pitch 4 whose first three bytes are the picture.
    unsigned char src[8] = {'a', 'b', 'c', 'P', 'd', 'e', 'f', 'Q'};
    for_each_path([&](CpuPath p) {
        unsigned char dst[6] = {};
        kernel_for(90, p)(dst, src, 2, 4, 2, 3);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 6), "PQcfbe");
    });
}

}  // namespace
