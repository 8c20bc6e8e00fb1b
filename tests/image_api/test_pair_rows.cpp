// The plane loops of interleaved chroma (rows of two-byte pairs): split, merge,
// swap, mirror and the three turns, on every path this processor runs,
// against the index mapping of each operation. Every plane lies in a guarded
// buffer that ends at (or starts after) an inaccessible page, so a read or
// write outside a plane's rows faults; padding between rows must come back
// unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "cpu_path.h"
#include "cpu_paths.h"
#include "ImageApi/pair_convert.h"
#include "ImageApi/pair_planes.h"
#include "ImageApi/pair_scale.h"
#include "plane.h"

namespace {

using vframe_internal::PairRows;
using vframe_test::CpuPath;
using vframe_test::for_each_path;
using vframe_test::GuardedBuffer;
using vframe_test::Plane;

// The table the plane calls take under the path in force (cpu_path(), which
// for_each_path caps), checked to be the table of that path.
PairRows path_rows(CpuPath p) {
    EXPECT_EQ(vframe_internal::cpu_path(), p);
    return vframe_internal::pair_rows(vframe_internal::cpu_path());
}

constexpr GuardedBuffer::Placement kPlacements[] = {GuardedBuffer::kEndAtGuard,
                                                    GuardedBuffer::kStartAfterGuard};

// A plane of w pairs a row, rows padded by pad bytes, filled at random.
Plane pair_plane(int w, int rows, int pad, GuardedBuffer::Placement at, unsigned seed) {
    Plane p(2 * w, rows, 2 * w + pad, at);
    p.fill_random(seed);
    p.mark();
    return p;
}
Plane byte_plane(int w, int rows, int pad, GuardedBuffer::Placement at, unsigned seed) {
    Plane p(w, rows, w + pad, at);
    p.fill_random(seed);
    p.mark();
    return p;
}

// Widths 1..70 pairs over a few row counts, padding by turns, and rows of
// whole 1080p and 4K chroma widths and odd widths past several steps.
struct RowCase {
    int w, rows, pad_a, pad_b;
};
std::vector<RowCase> row_cases() {
    std::vector<RowCase> cases;
    const int pads[] = {0, 3, 16, 1};
    int n = 0;
    for (int w = 1; w <= 70; ++w)
        for (int rows : {1, 2, 5}) {
            cases.push_back({w, rows, pads[n % 4], pads[(n + 1) % 4]});
            ++n;
        }
    const RowCase large[] = {{960, 3, 0, 0}, {1920, 2, 64, 7}, {961, 3, 5, 0}, {1023, 4, 0, 33}};
    cases.insert(cases.end(), std::begin(large), std::end(large));
    return cases;
}

std::string describe(const RowCase& c, GuardedBuffer::Placement at) {
    return "w " + std::to_string(c.w) + " rows " + std::to_string(c.rows) + " pads " +
           std::to_string(c.pad_a) + "," + std::to_string(c.pad_b) +
           (at == GuardedBuffer::kEndAtGuard ? " end" : " start");
}

// Split into two planes, then merged back: each byte where the mapping puts
// it, nothing outside the rows written.
TEST(PairPlanes, SplitAndMergeMatchTheMapping) {
    const std::vector<RowCase> cases = row_cases();
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        unsigned seed = 1;
        for (const RowCase& c : cases)
            for (auto at : kPlacements) {
                SCOPED_TRACE(describe(c, at));
                const Plane src = pair_plane(c.w, c.rows, c.pad_a, at, seed++);
                Plane a = byte_plane(c.w, c.rows, c.pad_b, at, seed++);
                Plane b = byte_plane(c.w, c.rows, c.pad_a + 2, at, seed++);
                vframe_internal::split_pair_rows(k, src.data(), src.pitch(), a.data(), a.pitch(),
                                                 b.data(), b.pitch(), c.w, 0, c.rows);
                for (int y = 0; y < c.rows; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        ASSERT_EQ(a.at(x, y), src.at(2 * x, y)) << x << "," << y;
                        ASSERT_EQ(b.at(x, y), src.at(2 * x + 1, y)) << x << "," << y;
                    }
                ASSERT_EQ(a.changed_outside(0, c.w, 0, c.rows), 0);
                ASSERT_EQ(b.changed_outside(0, c.w, 0, c.rows), 0);

                Plane back = pair_plane(c.w, c.rows, c.pad_b, at, seed++);
                vframe_internal::merge_pair_rows(k, a.data(), a.pitch(), b.data(), b.pitch(),
                                                 back.data(), back.pitch(), c.w, 0, c.rows);
                for (int y = 0; y < c.rows; ++y)
                    ASSERT_TRUE(std::equal(src.row(y), src.row(y) + 2 * c.w, back.row(y))) << y;
                ASSERT_EQ(back.changed_outside(0, 2 * c.w, 0, c.rows), 0);
            }
    });
}

// The byte swap (NV12 to NV21) into another plane and in place.
TEST(PairPlanes, SwapMatchesTheMappingAlsoInPlace) {
    const std::vector<RowCase> cases = row_cases();
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        unsigned seed = 100;
        for (const RowCase& c : cases)
            for (auto at : kPlacements) {
                SCOPED_TRACE(describe(c, at));
                const Plane src = pair_plane(c.w, c.rows, c.pad_a, at, seed++);
                Plane dst = pair_plane(c.w, c.rows, c.pad_b, at, seed++);
                vframe_internal::swap_pair_rows(k, src.data(), src.pitch(), dst.data(), dst.pitch(),
                                                c.w, 0, c.rows);
                for (int y = 0; y < c.rows; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        ASSERT_EQ(dst.at(2 * x, y), src.at(2 * x + 1, y)) << x << "," << y;
                        ASSERT_EQ(dst.at(2 * x + 1, y), src.at(2 * x, y)) << x << "," << y;
                    }
                ASSERT_EQ(dst.changed_outside(0, 2 * c.w, 0, c.rows), 0);

                Plane same = src;
                same.mark();
                vframe_internal::swap_pair_rows(k, same.data(), same.pitch(), same.data(),
                                                same.pitch(), c.w, 0, c.rows);
                for (int y = 0; y < c.rows; ++y)
                    ASSERT_TRUE(std::equal(dst.row(y), dst.row(y) + 2 * c.w, same.row(y))) << y;
                ASSERT_EQ(same.changed_outside(0, 2 * c.w, 0, c.rows), 0);
            }
    });
}

// Pairs reversed whole into another plane and in place (from both ends, the
// middle pair of an odd row left).
TEST(PairPlanes, MirrorMatchesTheMappingAlsoInPlace) {
    const std::vector<RowCase> cases = row_cases();
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        unsigned seed = 200;
        for (const RowCase& c : cases)
            for (auto at : kPlacements) {
                SCOPED_TRACE(describe(c, at));
                const Plane src = pair_plane(c.w, c.rows, c.pad_a, at, seed++);
                Plane dst = pair_plane(c.w, c.rows, c.pad_b, at, seed++);
                vframe_internal::mirror_pair_rows(k, src.data(), src.pitch(), dst.data(),
                                                  dst.pitch(), c.w, 0, c.rows);
                for (int y = 0; y < c.rows; ++y)
                    for (int x = 0; x < c.w; ++x) {
                        const int from = c.w - 1 - x;
                        ASSERT_EQ(dst.at(2 * x, y), src.at(2 * from, y)) << x << "," << y;
                        ASSERT_EQ(dst.at(2 * x + 1, y), src.at(2 * from + 1, y)) << x << "," << y;
                    }
                ASSERT_EQ(dst.changed_outside(0, 2 * c.w, 0, c.rows), 0);

                Plane same = src;
                same.mark();
                vframe_internal::mirror_pair_rows_in_place(k, same.data(), same.pitch(), c.w, 0,
                                                           c.rows);
                for (int y = 0; y < c.rows; ++y)
                    ASSERT_TRUE(std::equal(dst.row(y), dst.row(y) + 2 * c.w, same.row(y))) << y;
                ASSERT_EQ(same.changed_outside(0, 2 * c.w, 0, c.rows), 0);
            }
    });
}

// A turn's destination is w x h pairs; its source is h pairs wide and w rows
// high for the quarter turns, w x h for the half turn. The source plane is
// exactly the rows the turn may read.
struct TurnCase {
    int w, h, pad_d, pad_s;
};

void turn_rows(int angle, const PairRows& k, const Plane& src, Plane& dst, int w, int h, int y0,
               int y1) {
    auto turn = angle == 90    ? vframe_internal::turn90_pair_rows
                : angle == 180 ? vframe_internal::turn180_pair_rows
                               : vframe_internal::turn270_pair_rows;
    turn(k, src.data(), src.pitch(), dst.data(), dst.pitch(), w, h, y0, y1);
}

// The source pair (column, row) that lands on destination pair (x, y).
void source_of(int angle, int x, int y, int w, int h, int* sx, int* sy) {
    switch (angle) {
        case 90: *sx = h - 1 - y, *sy = x; break;
        case 270: *sx = y, *sy = w - 1 - x; break;
        default: *sx = w - 1 - x, *sy = h - 1 - y; break;
    }
}

// Runs one turn in both placements, the destination written whole or (odd
// seeds) in three bands of rows; a failure names the case.
::testing::AssertionResult check_turn(int angle, const PairRows& k, const TurnCase& c,
                                      unsigned seed) {
    const bool quarter = angle != 180;
    const int sw = quarter ? c.h : c.w, sh = quarter ? c.w : c.h;
    for (auto at : kPlacements) {
        const Plane src = pair_plane(sw, sh, c.pad_s, at, seed);
        Plane dst = pair_plane(c.w, c.h, c.pad_d, at, seed ^ 0x5a5a5a5au);
        if (seed % 2 == 0) {
            turn_rows(angle, k, src, dst, c.w, c.h, 0, c.h);
        } else {
            const int cuts[] = {0, c.h / 3, (2 * c.h) / 3, c.h};
            for (int i = 0; i < 3; ++i)
                if (cuts[i] < cuts[i + 1])
                    turn_rows(angle, k, src, dst, c.w, c.h, cuts[i], cuts[i + 1]);
        }
        bool same = dst.changed_outside(0, 2 * c.w, 0, c.h) == 0;
        for (int y = 0; same && y < c.h; ++y)
            for (int x = 0; same && x < c.w; ++x) {
                int sx = 0, sy = 0;
                source_of(angle, x, y, c.w, c.h, &sx, &sy);
                same = dst.at(2 * x, y) == src.at(2 * sx, sy) &&
                       dst.at(2 * x + 1, y) == src.at(2 * sx + 1, sy);
            }
        if (!same)
            return ::testing::AssertionFailure()
                   << "angle " << angle << " w " << c.w << " h " << c.h << " pads " << c.pad_d
                   << "," << c.pad_s << (seed % 2 ? " bands" : " whole")
                   << (at == GuardedBuffer::kEndAtGuard ? " end" : " start");
    }
    return ::testing::AssertionSuccess();
}

TEST(PairPlanes, TurnsMatchTheMappingOverSizesAndPitches) {
    // Every size up to 70 x 70 pairs, strides packed or padded by turns, and a
    // few planes that span several 32-row bands of tiles.
    std::vector<TurnCase> cases;
    for (int w = 1; w <= 70; ++w)
        for (int h = 1; h <= 70; ++h)
            cases.push_back({w, h, (w * h) % 3 == 0 ? 0 : 6, (w + h) % 2 ? 0 : 3});
    const TurnCase large[] = {{129, 67, 0, 0},  {67, 129, 7, 1},  {200, 35, 0, 24},
                              {35, 200, 13, 0}, {257, 144, 3, 3}, {270, 480, 0, 0}};
    cases.insert(cases.end(), std::begin(large), std::end(large));
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        for (int angle : {90, 180, 270}) {
            unsigned seed = 1;
            for (const TurnCase& c : cases) ASSERT_TRUE(check_turn(angle, k, c, seed++));
        }
    });
}

// The quarter turns walk each band of 32 input rows (destination columns) 8
// pairs (destination rows) a step, from either end, and prefetch 64 pairs
// ahead every 32 pairs: destination heights around those edges and a 4K
// chroma row, widths around the bands, the 16-row tiles and the 8-row ones.
TEST(PairPlanes, QuarterTurnWalkEdges) {
    std::vector<TurnCase> cases;
    unsigned n = 0;
    for (int h : {63, 64, 65, 71, 72, 73, 95, 96, 97, 104, 128, 129, 1920})
        for (int w : {8, 16, 17, 24, 31, 32, 33, 40, 48, 65}) {
            cases.push_back({w, h, n % 3 == 0 ? 0 : 9, n % 2 ? 0 : 5});
            ++n;
        }
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        for (int angle : {90, 270}) {
            unsigned seed = 7;
            for (const TurnCase& c : cases) ASSERT_TRUE(check_turn(angle, k, c, seed++));
        }
    });
}

// Source rows "aAbBcC" and "dDeEfF" (three pairs each): pairs move whole.
TEST(PairPlanes, WorkedExampleThreePairsByTwoRows) {
    struct Example {
        int angle, w, h;
        const char* rows;  // destination rows, top to bottom, packed
    };
    const Example examples[] = {
        {90, 2, 3, "cCfFbBeEaAdD"}, {270, 2, 3, "dDaAeEbBfFcC"}, {180, 3, 2, "fFeEdDcCbBaA"}};
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        for (const Example& e : examples) {
            const std::uint8_t src[] = {'a', 'A', 'b', 'B', 'c', 'C', 'd', 'D', 'e', 'E', 'f', 'F'};
            std::uint8_t dst[12] = {};
            auto turn = e.angle == 90    ? vframe_internal::turn90_pair_rows
                        : e.angle == 180 ? vframe_internal::turn180_pair_rows
                                         : vframe_internal::turn270_pair_rows;
            turn(k, src, 6, dst, 2 * e.w, e.w, e.h, 0, e.h);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(dst), 12), e.rows) << e.angle;
        }
    });
}

// Chroma of one layout in guarded planes: two planes, or one plane of pairs.
struct Chroma {
    vframe_internal::ChromaLayout layout;
    std::vector<Plane> planes;
    Chroma(vframe_internal::ChromaLayout l, int cw, int ch, int pad, GuardedBuffer::Placement at,
           unsigned seed)
        : layout(l) {
        if (l == vframe_internal::ChromaLayout::kPlanar) {
            planes.push_back(byte_plane(cw, ch, pad, at, seed));
            planes.push_back(byte_plane(cw, ch, pad + 5, at, seed + 1));
        } else {
            planes.push_back(pair_plane(cw, ch, pad, at, seed));
        }
    }
    vframe_internal::ChromaPlanes view() {
        Plane& second = planes.back();
        return {layout, planes[0].data(), planes[0].pitch(), second.data(), second.pitch()};
    }
    // U (c = 0) or V (c = 1) at (x, y) whatever the layout.
    unsigned char sample(int c, int x, int y) const {
        switch (layout) {
            case vframe_internal::ChromaLayout::kPlanar: return planes[c].at(x, y);
            case vframe_internal::ChromaLayout::kPairsUV: return planes[0].at(2 * x + c, y);
            case vframe_internal::ChromaLayout::kPairsVU: return planes[0].at(2 * x + 1 - c, y);
        }
        return 0;
    }
};

// Every pair of layouts, odd and even chroma sizes, in bands of rows: each
// destination sample is the source's U or V, and nothing outside the rows is
// written.
TEST(PairPlanes, ChromaConversionsBetweenEveryLayout) {
    using vframe_internal::ChromaLayout;
    const ChromaLayout layouts[] = {ChromaLayout::kPlanar, ChromaLayout::kPairsUV,
                                    ChromaLayout::kPairsVU};
    const int sizes[][2] = {{1, 1}, {3, 2}, {17, 5}, {33, 9}, {64, 3}, {70, 7}, {427, 4}};
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        unsigned seed = 300;
        for (ChromaLayout from : layouts)
            for (ChromaLayout to : layouts)
                for (const auto& size : sizes)
                    for (auto at : kPlacements) {
                        const int cw = size[0], ch = size[1];
                        SCOPED_TRACE(testing::Message()
                                     << int(from) << " to " << int(to) << " " << cw << "x" << ch);
                        Chroma src(from, cw, ch, 3, at, seed);
                        Chroma dst(to, cw, ch, 7, at, seed + 2);
                        seed += 4;
                        const int cut = ch / 2;
                        vframe_internal::convert_chroma_rows(k, src.view(), dst.view(), cw, 0, cut);
                        vframe_internal::convert_chroma_rows(k, src.view(), dst.view(), cw, cut,
                                                             ch);
                        for (int c = 0; c < 2; ++c)
                            for (int y = 0; y < ch; ++y)
                                for (int x = 0; x < cw; ++x)
                                    ASSERT_EQ(dst.sample(c, x, y), src.sample(c, x, y))
                                        << "channel " << c << " at " << x << "," << y;
                        for (const Plane& plane : dst.planes)
                            ASSERT_EQ(plane.changed_outside(0, plane.width(), 0, ch), 0);
                    }
    });
}

// The pairs scaled as two channels: the bytes of scaling each channel plane
// on its own (the one-plane resize, whole) and interleaving.
struct ScaleGeometry {
    int sw, sh, dw, dh;
};

::testing::AssertionResult check_pair_scale(const PairRows& k, const ScaleGeometry& g,
                                            vframe_internal::ScaleFilter f,
                                            vframe_internal::ScaleGrid grid, unsigned seed) {
    using vframe_internal::ConstPlane;
    using vframe_internal::MutPlane;
    const Plane a = byte_plane(g.sw, g.sh, 3, GuardedBuffer::kEndAtGuard, seed);
    const Plane b = byte_plane(g.sw, g.sh, 0, GuardedBuffer::kStartAfterGuard, seed + 1);
    const ConstPlane ca{a.data(), a.pitch(), g.sw, g.sh};
    const ConstPlane cb{b.data(), b.pitch(), g.sw, g.sh};

    Plane want_a(g.dw, g.dh, g.dw), want_b(g.dw, g.dh, g.dw);
    const MutPlane wa{want_a.data(), g.dw, g.dw, g.dh};
    const MutPlane wb{want_b.data(), g.dw, g.dw, g.dh};
    std::vector<std::uint8_t> plane_scratch(vframe_internal::scale_scratch_bytes(ca, wa, f, grid));
    std::uint8_t* ps = plane_scratch.empty() ? nullptr : plane_scratch.data();
    if (vframe_internal::scale_plane_rows(ca, wa, f, grid, 0, g.dh, ps) != 0 ||
        vframe_internal::scale_plane_rows(cb, wb, f, grid, 0, g.dh, ps) != 0)
        return ::testing::AssertionFailure() << "the one-plane resize failed";

    // The destination in three bands of rows (the middle one a single row).
    Plane dst = pair_plane(g.dw, g.dh, 5, GuardedBuffer::kEndAtGuard, seed + 2);
    const MutPlane md{dst.data(), dst.pitch(), g.dw, g.dh};
    GuardedBuffer scratch(vframe_internal::pair_scale_scratch_bytes(ca, md, f, grid));
    const int cuts[] = {0, g.dh / 3, g.dh / 3 + 1, g.dh};
    for (int i = 0; i < 3; ++i) {
        if (cuts[i] == cuts[i + 1]) continue;
        if (vframe_internal::scale_pair_rows(k, ca, cb, md, f, grid, cuts[i], cuts[i + 1],
                                             scratch.data()) != 0)
            return ::testing::AssertionFailure() << "band " << i << " failed";
    }
    for (int y = 0; y < g.dh; ++y)
        for (int x = 0; x < g.dw; ++x)
            if (dst.at(2 * x, y) != want_a.at(x, y) || dst.at(2 * x + 1, y) != want_b.at(x, y))
                return ::testing::AssertionFailure() << "pair " << x << "," << y;
    if (dst.changed_outside(0, 2 * g.dw, 0, g.dh) != 0)
        return ::testing::AssertionFailure() << "bytes outside the rows written";
    return ::testing::AssertionSuccess();
}

// Every filter and grid, growing and shrinking, odd sizes, on every path; a
// destination wide enough to be scaled in several scratch bands (64 rows).
TEST(PairScale, EqualsEachChannelScaledAndInterleaved) {
    using vframe_internal::ScaleFilter;
    using vframe_internal::ScaleGrid;
    const ScaleGeometry geometries[] = {
        {1, 1, 1, 1},     {1, 1, 5, 3},         {3, 2, 1, 1},         {5, 5, 3, 3},
        {17, 9, 33, 18},  {64, 36, 32, 18},     {427, 240, 214, 120}, {320, 181, 427, 241},
        {96, 54, 95, 55}, {1500, 70, 4100, 140}};
    const ScaleFilter filters[] = {ScaleFilter::kNearest, ScaleFilter::kBilinear,
                                   ScaleFilter::kCubic, ScaleFilter::kArea};
    for_each_path([&](CpuPath p) {
        const PairRows k = path_rows(p);
        unsigned seed = 400;
        for (const ScaleGeometry& g : geometries)
            for (ScaleFilter f : filters)
                for (ScaleGrid grid : {ScaleGrid::kCentre, ScaleGrid::kCorner}) {
                    ASSERT_TRUE(check_pair_scale(k, g, f, grid, seed))
                        << g.sw << "x" << g.sh << " to " << g.dw << "x" << g.dh << " filter "
                        << int(f) << " grid " << int(grid);
                    seed += 3;
                }
    });
}

}  // namespace
