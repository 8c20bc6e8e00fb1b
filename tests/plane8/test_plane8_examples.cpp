// Exact outputs of the 8-bit plane and chroma-plane kernels on small literal
// inputs, the row orders, the interpolation choice, the refusals, and the edge
// samples the kernels fill from the source region's last samples.
#include <climits>
#include <vector>

#include "guarded_buffer.h"
#include "plane8_test_util.h"

namespace {

using namespace plane8_test;
using Rows8 = std::vector<std::vector<int>>;

// A plane whose region is all of it, rows given top to bottom.
struct SmallPlane {
    std::vector<unsigned char> buf;
    IMG_PARAM p;
    SmallPlane(int w, int h, bool bottom_up, const Rows8& rows = {})
        : buf(std::size_t(w) * h, 0xEE) {
        p = desc(buf.data(), w, h, w, 0, 0, w, h);
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < w; ++x)
                at(x, y, bottom_up) = static_cast<unsigned char>(rows[y][x]);
    }
    unsigned char& at(int x, int y, bool bottom_up) {
        return buf[std::size_t(bottom_up ? p.height - 1 - y : y) * p.pitch + x];
    }
    Rows8 rows(bool bottom_up) {
        Rows8 r(p.height, std::vector<int>(p.width));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) r[y][x] = at(x, y, bottom_up);
        return r;
    }
};

struct PlaneExample {
    const char* name;
    Kernel kernel;
    bool bottom_up;
    Rows8 expected;
};

// Source region 3 x 2 into 5 x 3.
TEST(Plane8Example, ThreeByTwoIntoFiveByThree) {
    const Rows8 source = {{10, 20, 40}, {50, 60, 80}};
    const PlaneExample cases[] = {
        {"DIB_ResizeBiLiner8",
         DIB_ResizeBiLiner8,
         true,
         {{10, 15, 20, 30, 40}, {30, 35, 40, 50, 40}, {50, 50, 60, 60, 80}}},
        {"DIB_ResizeNear8",
         DIB_ResizeNear8,
         false,
         {{10, 20, 20, 40, 40}, {50, 60, 60, 80, 80}, {50, 60, 60, 80, 80}}},
        {"DIB_ResizeBiLinerY_Simulate",
         DIB_ResizeBiLinerY_Simulate,
         false,
         {{10, 15, 20, 30, 40}, {30, 35, 40, 50, 60}, {50, 50, 60, 60, 80}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SmallPlane src(3, 2, tc.bottom_up, source), dst(5, 3, tc.bottom_up);
        EXPECT_EQ(tc.kernel(src.p, dst.p), 1);
        EXPECT_EQ(dst.rows(tc.bottom_up), tc.expected);
    }
}

// A source one pixel wide: every column takes source column 0, blended
// between the rows only.
TEST(Plane8Example, OnePixelWideSource) {
    SmallPlane src(1, 2, true, {{10}, {50}}), dst(3, 3, true);
    EXPECT_EQ(DIB_ResizeBiLiner8(src.p, dst.p), 1);
    EXPECT_EQ(dst.rows(true), (Rows8{{10, 10, 10}, {30, 30, 10}, {50, 50, 50}}));
}

// Equal regions: the bilinear and the nearest kernel copy the region.
TEST(Plane8Example, EqualRegionsCopy) {
    struct Case {
        const char* name;
        Kernel kernel;
        bool bottom_up;
    } cases[] = {{"DIB_ResizeBiLiner8", DIB_ResizeBiLiner8, true},
                 {"DIB_ResizeNear8", DIB_ResizeNear8, false}};
    const int sizes[][2] = {{2, 2}, {5, 3}, {17, 9}, {40, 21}};
    for (const auto& tc : cases)
        for (const auto& sz : sizes) {
            SCOPED_TRACE(std::string(tc.name) + " " + std::to_string(sz[0]));
            const int w = 48, h = 24;
            std::vector<unsigned char> sbuf = vframe_test::random_bytes(w * h, 21);
            std::vector<unsigned char> dbuf(w * h, 0xEE);
            IMG_PARAM s = desc(sbuf.data(), w, h, w, 3, 1, sz[0], sz[1]);
            IMG_PARAM d = desc(dbuf.data(), w, h, w, 5, 2, sz[0], sz[1]);
            ASSERT_EQ(tc.kernel(s, d), 1);
            for (int y = 0; y < sz[1]; ++y)
                for (int x = 0; x < sz[0]; ++x) {
                    const int sr = tc.bottom_up ? h - 1 - 1 - y : 1 + y;
                    const int dr = tc.bottom_up ? h - 1 - 2 - y : 2 + y;
                    ASSERT_EQ(dbuf[dr * w + 5 + x], sbuf[sr * w + 3 + x]) << x << "," << y;
                }
        }
}

// Equal 3 x 3 regions: the mean of each pixel with its right, lower and
// lower-right neighbours, the region's last column standing in for the column
// past it, and the last pixel copied.
TEST(Plane8Example, SimulateEqualRegionsHoldLastColumn) {
    SmallPlane src(3, 3, false, {{10, 20, 40}, {50, 60, 80}, {90, 100, 120}}), dst(3, 3, false);
    EXPECT_EQ(DIB_ResizeBiLinerY_Simulate(src.p, dst.p), 1);
    EXPECT_EQ(dst.rows(false), (Rows8{{35, 50, 60}, {75, 90, 100}, {90, 100, 120}}));
}

// Column tables of the nearest kernel, seen through a source row whose bytes
// are their own column numbers, the region starting at column 2.
TEST(Plane8Example, Near8ColumnTables) {
    struct Case {
        int src_w, dst_w;
        std::vector<int> columns;
    } cases[] = {
        {3, 5, {0, 1, 1, 2, 2}},
        {10, 4, {0, 3, 5, 9}},
        {3, 8, {0, 0, 1, 1, 2, 2, 2, 2}},
        {5, 3, {0, 2, 4}},
        {7, 1, {6}},
        // Rounding would reach one past the region here; the region's last
        // column stands in.
        {1, 4, {0, 0, 0, 0}},
        {3, 12, {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.src_w * 100 + tc.dst_w);
        std::vector<unsigned char> row(tc.src_w + 3);
        for (int x = 0; x < int(row.size()); ++x) row[x] = static_cast<unsigned char>(x);
        std::vector<unsigned char> out(tc.dst_w, 0xEE);
        IMG_PARAM s = desc(row.data(), int(row.size()), 1, int(row.size()), 2, 0, tc.src_w, 1);
        IMG_PARAM d = desc(out.data(), tc.dst_w, 1, tc.dst_w, 0, 0, tc.dst_w, 1);
        EXPECT_EQ(DIB_ResizeNear8(s, d), 1);
        for (int c = 0; c < tc.dst_w; ++c) EXPECT_EQ(out[c], tc.columns[c] + 2) << "column " << c;
    }
}

// A one-row destination takes the source region's last row.
TEST(Plane8Example, Near8OneRowTakesLastRow) {
    SmallPlane src(2, 3, false, {{1, 2}, {3, 4}, {5, 6}}), dst(2, 1, false);
    EXPECT_EQ(DIB_ResizeNear8(src.p, dst.p), 1);
    EXPECT_EQ(dst.rows(false), (Rows8{{5, 6}}));
}

// Source region (0, 0, 4, 4) in luma units over a 2 x 2 chroma plane.
TEST(ChromaExample, FourByFourIntoSixBySix) {
    struct Case {
        const char* name;
        Kernel kernel;
        int dst_h;
        Rows8 expected;
    } cases[] = {
        {"DIB_ResizeBiLinerUV 6x6",
         DIB_ResizeBiLinerUV,
         6,
         {{10, 17, 50}, {25, 32, 65}, {90, 90, 130}}},
        {"DIB_ResizeNearUV 6x6", DIB_ResizeNearUV, 6, {{10, 10, 50}, {10, 10, 50}, {90, 90, 130}}},
        {"DIB_ResizeBiLinerUV 6x4", DIB_ResizeBiLinerUV, 4, {{10, 17, 50}, {90, 90, 130}}},
        {"DIB_ResizeNearUV 6x4", DIB_ResizeNearUV, 4, {{10, 10, 50}, {90, 90, 130}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SmallPlane src(2, 2, false, {{10, 50}, {90, 130}});
        src.p = desc(src.buf.data(), 4, 4, 2, 0, 0, 4, 4);
        SmallPlane dst(3, tc.dst_h / 2, false);
        dst.p = desc(dst.buf.data(), 6, tc.dst_h, 3, 0, 0, 6, tc.dst_h);
        EXPECT_EQ(tc.kernel(src.p, dst.p), 1);
        dst.p.width = 3;
        dst.p.height = tc.dst_h / 2;
        EXPECT_EQ(dst.rows(false), tc.expected);
    }
}

// Two luma columns give one chroma column; the last row is the source region's
// last chroma sample. An odd origin moves the written chroma column.
TEST(ChromaExample, NarrowAndOddOrigin) {
    for (Kernel k : {DIB_ResizeBiLinerUV, DIB_ResizeNearUV}) {
        SmallPlane src(2, 2, false, {{10, 50}, {90, 130}});
        src.p = desc(src.buf.data(), 4, 4, 2, 0, 0, 4, 4);
        SmallPlane dst(3, 2, false);
        dst.p = desc(dst.buf.data(), 6, 4, 3, 3, 0, 2, 4);
        EXPECT_EQ(k(src.p, dst.p), 1);
        dst.p.width = 3;
        dst.p.height = 2;
        EXPECT_EQ(dst.rows(false), (Rows8{{0xEE, 10, 0xEE}, {0xEE, 130, 0xEE}}));
    }
}

// Equal regions with even origins copy the chroma region exactly, the last
// sample of the last row included.
TEST(ChromaExample, EqualRegionsCopy) {
    const int sizes[][2] = {{2, 2}, {4, 6}, {5, 3}, {7, 9}, {16, 10}};
    for (const auto& sz : sizes) {
        for (Kernel k : {DIB_ResizeBiLinerUV, DIB_ResizeNearUV}) {
            SCOPED_TRACE(sz[0] * 100 + sz[1]);
            const int cw = 12, chh = 10;
            std::vector<unsigned char> sbuf = vframe_test::random_bytes(cw * chh, 5);
            std::vector<unsigned char> dbuf = vframe_test::random_bytes(cw * chh, 6);
            const std::vector<unsigned char> before = dbuf;
            IMG_PARAM s = desc(sbuf.data(), 2 * cw, 2 * chh, cw, 4, 2, sz[0], sz[1]);
            IMG_PARAM d = desc(dbuf.data(), 2 * cw, 2 * chh, cw, 2, 6, sz[0], sz[1]);
            ASSERT_EQ(k(s, d), 1);
            for (int y = 0; y < chh; ++y)
                for (int x = 0; x < cw; ++x) {
                    const bool inside =
                        x >= 1 && x < 1 + (sz[0] + 1) / 2 && y >= 3 && y < 3 + (sz[1] + 1) / 2;
                    const unsigned char want =
                        inside ? sbuf[(y - 3 + 1) * cw + x - 1 + 2] : before[y * cw + x];
                    EXPECT_EQ(dbuf[y * cw + x], want) << x << "," << y;
                }
        }
    }
}

// roi_y = 1 in a 4-row plane: the bottom-up kernel reads memory row 2 as region
// row 0, the top-down kernels memory row 1.
TEST(Plane8RowOrder, RoiYOne) {
    struct Case {
        const char* name;
        Kernel kernel;
        int memory_row;
    } cases[] = {
        {"DIB_ResizeBiLiner8", DIB_ResizeBiLiner8, 2},
        {"DIB_ResizeNear8", DIB_ResizeNear8, 1},
        {"DIB_ResizeBiLinerY_Simulate", DIB_ResizeBiLinerY_Simulate, 1},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<unsigned char> sbuf(8), dbuf(4, 0xEE);
        for (int i = 0; i < 8; ++i) sbuf[i] = static_cast<unsigned char>(10 * (i / 2));
        IMG_PARAM s = desc(sbuf.data(), 2, 4, 2, 0, 1, 2, 1);
        IMG_PARAM d = desc(dbuf.data(), 2, 2, 2, 0, 0, 2, 2);
        EXPECT_EQ(tc.kernel(s, d), 1);
        EXPECT_EQ(dbuf, std::vector<unsigned char>(4, 10 * tc.memory_row));
    }
}

struct Plane8Data {
    std::vector<unsigned char> src = vframe_test::random_bytes(40 * 30, 11);
    std::vector<unsigned char> dst = vframe_test::random_bytes(40 * 30, 12);
    IMG_PARAM s = desc(src.data(), 40, 30, 40, 1, 2, 17, 11);
    IMG_PARAM d = desc(dst.data(), 40, 30, 40, 3, 1, 23, 14);
};

// 0 and 2 choose the bilinear kernel, 1 the nearest one, anything else nothing.
TEST(Plane8Interpolation, Mapping) {
    struct Case {
        const char* name;
        int (*entry)(IMG_PARAM const&, IMG_PARAM&, IMAGE_INTERPOLATION);
        Kernel bilinear, nearest;
    } cases[] = {
        {"ImageResize8", ImageResize8, DIB_ResizeBiLiner8, DIB_ResizeNear8},
        {"ImageResizeUV", ImageResizeUV, DIB_ResizeBiLinerUV, DIB_ResizeNearUV},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (int v : {0, 1, 2, 3, 4, -1}) {
            Plane8Data got, want;
            // bit_count is not read.
            got.s.bit_count = 32;
            got.d.bit_count = 24;
            const std::vector<unsigned char> before = got.dst;
            const int r = tc.entry(got.s, got.d, static_cast<IMAGE_INTERPOLATION>(v));
            if (v == 0 || v == 2) {
                EXPECT_EQ(tc.bilinear(want.s, want.d), 1);
            } else if (v == 1) {
                EXPECT_EQ(tc.nearest(want.s, want.d), 1);
            }
            EXPECT_EQ(r, v >= 0 && v <= 2 ? 1 : 0) << v;
            EXPECT_EQ(got.dst, v >= 0 && v <= 2 ? want.dst : before) << v;
        }
    }
}

// Every kernel refuses these with result 0 and the destination untouched.
TEST(Plane8Refusal, NothingWritten) {
    struct KernelCase {
        const char* name;
        Kernel kernel;
        bool grid;       // refuses a destination 1 wide or 1 high
        bool bottom_up;  // refuses a region past height
    } kernels[] = {
        {"DIB_ResizeBiLiner8", DIB_ResizeBiLiner8, true, true},
        {"DIB_ResizeNear8", DIB_ResizeNear8, false, false},
        {"DIB_ResizeBiLinerY_Simulate", DIB_ResizeBiLinerY_Simulate, true, false},
        {"DIB_ResizeBiLinerUV", DIB_ResizeBiLinerUV, true, false},
        {"DIB_ResizeNearUV", DIB_ResizeNearUV, true, false},
        {"dib_resize_bilinear8_reference", vframe_internal::dib_resize_bilinear8_reference, true,
         true},
        {"dib_resize_near8_reference", vframe_internal::dib_resize_near8_reference, false, false},
        {"dib_resize_simulate_reference", vframe_internal::dib_resize_simulate_reference, true,
         false},
        {"dib_resize_bilinear_uv_reference", vframe_internal::dib_resize_bilinear_uv_reference,
         true, false},
        {"dib_resize_near_uv_reference", vframe_internal::dib_resize_near_uv_reference, true,
         false},
    };
    struct Change {
        const char* name;
        void (*apply)(IMG_PARAM& s, IMG_PARAM& d);
        int only;  // 0 every kernel, 1 grid kernels, 2 bottom-up kernels
    } changes[] = {
        {"dst 1 wide", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_width = 1; }, 1},
        {"dst 1 high", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_height = 1; }, 1},
        {"null src", [](IMG_PARAM& s, IMG_PARAM&) { s.data = nullptr; }, 0},
        {"null dst", [](IMG_PARAM&, IMG_PARAM& d) { d.data = nullptr; }, 0},
        {"src width 0", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_width = 0; }, 0},
        {"src height -1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_height = -1; }, 0},
        {"dst width 0", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_width = 0; }, 0},
        {"dst height -3", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_height = -3; }, 0},
        {"dst width INT_MIN", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_width = INT_MIN; }, 0},
        {"src width 2^19+1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_width = (1 << 19) + 1; }, 0},
        {"src height 2^19+1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_height = (1 << 19) + 1; }, 0},
        {"src roi_x -1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_x = -1; }, 0},
        {"src roi_y -2", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_y = -2; }, 0},
        {"dst roi_x -1", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_x = -1; }, 0},
        {"dst roi_y -1", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_y = -1; }, 0},
        {"src past height", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_y = 20; }, 2},
        {"dst past height", [](IMG_PARAM&, IMG_PARAM& d) { d.height = 14; }, 2},
    };
    for (const auto& k : kernels) {
        for (const auto& ch : changes) {
            if ((ch.only == 1 && !k.grid) || (ch.only == 2 && !k.bottom_up)) continue;
            SCOPED_TRACE(std::string(k.name) + ": " + ch.name);
            Plane8Data t;
            const std::vector<unsigned char> before = t.dst;
            ch.apply(t.s, t.d);
            EXPECT_EQ(k.kernel(t.s, t.d), 0);
            EXPECT_EQ(t.dst, before);
        }
    }
}

// Source extents of exactly 2^19 are still on the grid.
TEST(Plane8Refusal, LargestSourceExtentAccepted) {
    const int w = 1 << 19;
    std::vector<unsigned char> src = vframe_test::random_bytes(w, 3);
    for (Kernel k : {DIB_ResizeBiLiner8, DIB_ResizeNear8, DIB_ResizeBiLinerY_Simulate}) {
        std::vector<unsigned char> got(6, 0), want(6, 0);
        IMG_PARAM s = desc(src.data(), w, 1, w, 0, 0, w, 1);
        IMG_PARAM d = desc(got.data(), 3, 2, 3, 0, 0, 3, 2);
        IMG_PARAM r = desc(want.data(), 3, 2, 3, 0, 0, 3, 2);
        EXPECT_EQ(k(s, d), 1);
        const Kernel ref = k == DIB_ResizeBiLiner8 ? vframe_internal::dib_resize_bilinear8_reference
                           : k == DIB_ResizeNear8  ? vframe_internal::dib_resize_near8_reference
                                                   : vframe_internal::dib_resize_simulate_reference;
        EXPECT_EQ(ref(s, r), 1);
        EXPECT_EQ(got, want);
        // Region pixel (0, 1) is the first sample of the source's only row.
        EXPECT_EQ(got[k == DIB_ResizeBiLiner8 ? 0 : 3], src[0]);
    }
}

// When the index tables cannot be had the nearest kernel reports 0 and writes
// nothing; the next call works again.
TEST(Plane8Refusal, Near8TableFailure) {
    Plane8Data t;
    const std::vector<unsigned char> before = t.dst;
    vframe_internal::fail_near8_tables_for_testing(true);
    EXPECT_EQ(DIB_ResizeNear8(t.s, t.d), 0);
    EXPECT_EQ(t.dst, before);
    EXPECT_EQ(DIB_ResizeNear8(t.s, t.d), 1);
}

}  // namespace
