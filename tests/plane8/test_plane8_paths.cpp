// The fast kernels (byte-at-a-time tables, SSE2, AVX2) against the
// straightforward reference kernels, byte for byte, on random planes over a
// table of region sizes and origins, and on planes that sit right against an
// inaccessible page.
#include <random>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "guarded_buffer.h"
#include "plane8_test_util.h"

namespace {

using namespace plane8_test;

// One row of the test table: a fast kernel, the reference it must match byte for byte, and the row
// kind. `rows` sizes the buffers through needed() and tells written_offsets() which bytes may
// change, so it has to fit what the kernel really writes.
struct KernelCase {
    const char* name;
    Kernel fast;
    Kernel ref;
    Rows rows;
};

// All three tests walk this table, so a kernel added here is covered by the padded, the guarded
// and the reference-only checks.
const KernelCase kKernels[] = {
    {"DIB_ResizeBiLiner8", DIB_ResizeBiLiner8, vframe_internal::dib_resize_bilinear8_reference,
     Rows::kBottomUp},
    {"DIB_ResizeNear8", DIB_ResizeNear8, vframe_internal::dib_resize_near8_reference,
     Rows::kTopDown},
    {"DIB_ResizeBiLinerY_Simulate", DIB_ResizeBiLinerY_Simulate,
     vframe_internal::dib_resize_simulate_reference, Rows::kTopDown},
    {"DIB_ResizeBiLinerUV", DIB_ResizeBiLinerUV, vframe_internal::dib_resize_bilinear_uv_reference,
     Rows::kChroma},
    {"DIB_ResizeNearUV", DIB_ResizeNearUV, vframe_internal::dib_resize_near_uv_reference,
     Rows::kChroma},
};

// Both extents and origins are given to desc() unhalved, also for chroma kernels; only the buffer
// sizes are halved, in needed().
struct Geometry {
    int sw, sh, dw, dh;  // region extents
    int sx, sy, dx, dy;  // region origins
};

// Columns (or rows) of the buffer a region at `origin` of `extent` needs.
int needed(Rows rows, int origin, int extent) {
    // Chroma rounds up, so that an odd last column still has its sample: origin 3 and extent 5
    // need (3 + 5 + 1) / 2 = 4 columns, and a single column at origin 0 needs 1.
    return rows == Rows::kChroma ? (origin + extent + 1) / 2 : origin + extent;
}

std::vector<Geometry> geometries() {
    const int sizes[][4] = {
        {1, 1, 2, 2},
        {1, 7, 9, 3},
        {6, 1, 3, 5},
        {2, 2, 2, 2},
        {3, 2, 5, 3},
        {17, 13, 17, 13},
        {70, 33, 23, 9},
        {23, 9, 70, 33},
        {64, 48, 43, 29},
        {37, 41, 64, 65},
        {100, 3, 31, 2},
        {2, 100, 2, 31},
        {33, 34, 65, 66},
        {129, 67, 40, 21},
        {40, 21, 129, 67},
        {240, 135, 160, 90},
        {5, 5, 3, 3},
        {4, 4, 6, 6},
        // Downscales near 2: eight columns span about sixteen source bytes.
        {37, 3, 17, 3},
        {69, 4, 33, 3},
        {130, 5, 65, 4},
        {150, 3, 65, 3},
        {135, 4, 64, 4},
    };
    // In the order source x, source y, destination x, destination y. Odd and even origins both
    // occur, which matters where chroma positions are halved.
    const int origins[][4] = {{0, 0, 0, 0}, {3, 5, 1, 2}, {2, 2, 4, 6}, {1, 0, 7, 3}};
    std::vector<Geometry> out;
    // Every size is combined with every origin, so a size added above costs four geometries on
    // each path and kernel.
    for (const auto& s : sizes)
        for (const auto& o : origins)
            out.push_back({s[0], s[1], s[2], s[3], o[0], o[1], o[2], o[3]});
    // Every width up to 70, so that every vector tail runs.
    for (int w = 1; w <= 70; ++w) {
        // A destination wider than the source: width 1 gives 2, width 10 gives 16, width 70 gives
        // 106. The modulo terms move both left edges along with the width, so tails also meet
        // different start columns.
        out.push_back({w, 5, w * 3 / 2 + 1, 4, w % 3, 1, w % 5, 2});
        // About half the width: 70 gives 37. The added 2 keeps the smallest sources valid, with
        // width 1 going to 2 columns.
        out.push_back({w, 4, w / 2 + 2, 3, 1, 0, 0, 1});
    }
    return out;
}

// Planes with padding on every side of the regions; the fast kernel must write
// exactly the reference's bytes and nothing outside the destination region.
TEST(Plane8Paths, MatchReferenceOnRandomPlanes) {
    vframe_test::for_each_path([](vframe_test::CpuPath) {
        // The seed restarts inside the callback, so each CPU path is given the same planes and a
        // failure can be compared between paths.
        std::uint32_t seed = 1;
        for (const Geometry& g : geometries()) {
            for (const KernelCase& k : kKernels) {
                SCOPED_TRACE(std::string(k.name) + " " + std::to_string(g.sw) + "x" +
                             std::to_string(g.sh) + "+" + std::to_string(g.sx) + "+" +
                             std::to_string(g.sy) + " -> " + std::to_string(g.dw) + "x" +
                             std::to_string(g.dh) + "+" + std::to_string(g.dx) + "+" +
                             std::to_string(g.dy));
                // The extra columns and rows lie beyond the region's right and bottom edges. With
                // source origin 3 and width 17 a full plane gets 20 + 3 = 23 columns, a chroma
                // plane 10 + 3 = 13.
                const int scols = needed(k.rows, g.sx, g.sw) + 3;
                const int srows = needed(k.rows, g.sy, g.sh) + 2;
                const int dcols = needed(k.rows, g.dx, g.dw) + 2;
                const int drows = needed(k.rows, g.dy, g.dh) + 3;
                // Both pitches exceed the column counts, so a kernel that steps rows by width
                // instead of pitch lands on wrong bytes.
                const int spitch = scols + 5, dpitch = dcols + 7;
                const std::vector<unsigned char> src =
                    vframe_test::random_bytes(std::size_t(spitch) * srows, seed++);
                const std::vector<unsigned char> fill1 =
                    vframe_test::random_bytes(std::size_t(dpitch) * drows, seed++);
                // A second, different background for the repeat run below; a region byte that a
                // kernel leaves alone would show through it.
                const std::vector<unsigned char> fill2 =
                    vframe_test::random_bytes(std::size_t(dpitch) * drows, seed++);
                // `want` and `got` start from the same bytes, so the later comparison can cover
                // whole buffers, padding included.
                std::vector<unsigned char> want = fill1, got = fill1, got2 = fill2;
                // The cast only satisfies the descriptor's mutable pointer; this plane is the
                // source.
                IMG_PARAM s = desc(const_cast<unsigned char*>(src.data()), scols, srows, spitch,
                                   g.sx, g.sy, g.sw, g.sh);
                IMG_PARAM d = desc(want.data(), dcols, drows, dpitch, g.dx, g.dy, g.dw, g.dh);
                ASSERT_EQ(k.ref(s, d), 1);
                // Only the data pointer changes between the runs, so both kernels work from the
                // same geometry.
                d.data = got.data();
                ASSERT_EQ(k.fast(s, d), 1);
                ASSERT_EQ(got, want);
                // Outside the region the buffer keeps its bytes; inside, every
                // byte is written whatever was there before.
                std::vector<bool> inside(got.size(), false);
                // Offsets count from the start of the destination buffer, so one mask serves
                // `got`, `got2` and `want`.
                for (std::size_t off : written_offsets(k.rows, d)) inside[off] = true;
                for (std::size_t i = 0; i < got.size(); ++i)
                    if (!inside[i]) {
                        // Equality with the reference is not enough here: if both kernels wrote
                        // the same stray byte, only this check would notice.
                        ASSERT_EQ(got[i], fill1[i]) << "offset " << i;
                    }
                d.data = got2.data();
                // Run again over the other background. A region byte that neither kernel writes
                // passes the first comparison, because both buffers began as fill1, but here it
                // would keep its fill2 value.
                ASSERT_EQ(k.fast(s, d), 1);
                for (std::size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got2[i], inside[i] ? want[i] : fill2[i]) << "offset " << i;
            }
        }
    });
}

// Tight planes whose region is the whole buffer, placed to end at an
// inaccessible page and to start right after one: any read or write past a
// plane faults.
TEST(Plane8Paths, StayInsideGuardedPlanes) {
    // Source width and height, then destination width and height. Origins are all zero in this
    // test, so the region can fill its plane.
    const int sizes[][4] = {{1, 1, 2, 2},
                            {1, 5, 4, 3},
                            {5, 1, 3, 4},
                            {7, 7, 7, 7},
                            {33, 17, 70, 9},
                            {70, 9, 33, 17},
                            {64, 32, 48, 24},
                            {31, 2, 2, 31},
                            {2, 2, 2, 2},
                            {6, 6, 6, 6},
                            {96, 40, 95, 39},
                            // Vector blocks that end at the region's last columns.
                            {20, 3, 33, 4},
                            {64, 4, 65, 3},
                            {40, 5, 49, 6},
                            {30, 4, 64, 4},
                            {62, 4, 64, 4},
                            {34, 3, 34, 3}};
    using vframe_test::GuardedBuffer;
    vframe_test::for_each_path([&](vframe_test::CpuPath) {
        std::uint32_t seed = 100;
        for (const auto& sz : sizes) {
            for (const KernelCase& k : kKernels) {
                // The end placement catches accesses past the last byte, the start placement those
                // before the first one; neither alone covers both.
                for (auto place : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
                    SCOPED_TRACE(std::string(k.name) + " " + std::to_string(sz[0]) + "x" +
                                 std::to_string(sz[1]) + " -> " + std::to_string(sz[2]) + "x" +
                                 std::to_string(sz[3]) +
                                 (place == GuardedBuffer::kEndAtGuard ? " end" : " start"));
                    // For chroma a 33x17 source becomes a 17x9 plane, just large enough for the
                    // region.
                    const int scols = needed(k.rows, 0, sz[0]), srows = needed(k.rows, 0, sz[1]);
                    const int dcols = needed(k.rows, 0, sz[2]), drows = needed(k.rows, 0, sz[3]);
                    // The pitch passed below equals the column count, so there is no slack at row
                    // ends and the last region byte is also the last byte of the buffer.
                    GuardedBuffer src(std::size_t(scols) * srows, place);
                    GuardedBuffer dst(std::size_t(dcols) * drows, place);
                    src.fill_random(seed++);
                    dst.fill_random(seed++);
                    // Taken before any kernel runs, so the reference starts from the same
                    // destination bytes as the fast kernel.
                    std::vector<unsigned char> want = dst.copy();
                    IMG_PARAM s = desc(src.data(), scols, srows, scols, 0, 0, sz[0], sz[1]);
                    IMG_PARAM d = desc(want.data(), dcols, drows, dcols, 0, 0, sz[2], sz[3]);
                    // The reference writes to an ordinary vector here, though it reads the guarded
                    // source. Its writes next to a guard page are the subject of the next test.
                    ASSERT_EQ(k.ref(s, d), 1);
                    d.data = dst.data();
                    ASSERT_EQ(k.fast(s, d), 1);
                    ASSERT_EQ(dst.copy(), want);
                }
            }
        }
    });
}

// The reference kernels themselves keep inside guarded planes.
TEST(Plane8Reference, StaysInsideGuardedPlanes) {
    using vframe_test::GuardedBuffer;
    // A short list is enough for plain loops: single rows and columns, equal sizes, odd extents,
    // and one downscale in both directions.
    const int sizes[][4] = {{1, 1, 2, 2}, {1, 5, 4, 3}, {5, 1, 3, 4}, {7, 7, 7, 7}, {9, 3, 2, 2}};
    for (const auto& sz : sizes)
        for (const KernelCase& k : kKernels)
            for (auto place : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
                SCOPED_TRACE(k.name);
                const int scols = needed(k.rows, 0, sz[0]), srows = needed(k.rows, 0, sz[1]);
                const int dcols = needed(k.rows, 0, sz[2]), drows = needed(k.rows, 0, sz[3]);
                GuardedBuffer src(std::size_t(scols) * srows, place);
                GuardedBuffer dst(std::size_t(dcols) * drows, place);
                src.fill_random(7);
                IMG_PARAM s = desc(src.data(), scols, srows, scols, 0, 0, sz[0], sz[1]);
                IMG_PARAM d = desc(dst.data(), dcols, drows, dcols, 0, 0, sz[2], sz[3]);
                // No output is compared; a stray access would fault before the kernel could
                // return.
                EXPECT_EQ(k.ref(s, d), 1);
            }
}

}  // namespace
