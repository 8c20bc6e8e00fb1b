// Strips and column tiles of the two-pass resize write the bytes of the plane
// done in one piece: for strip and tile shapes forced down to one row and one
// gather unit, and for the shape the library picks, over every code and path,
// small odd and padded planes, regions and centred calls, and a few 4K and 8K
// planes (the suite named ...LargeFrames, which memcheck leaves out).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "zt_internal.h"
#include "zt_plan.h"
#include "zt_test_util.h"

namespace {

using zt_test::Plane;

struct Geometry {
    int sw, sh, pad;  // source rows are sw + pad bytes apart
    IppiRect roi;
    int dw, dh;
    bool centred;
    std::string name() const {
        return std::to_string(sw) + "x" + std::to_string(sh) + "+" + std::to_string(pad) + " roi " +
               std::to_string(roi.x) + "," + std::to_string(roi.y) + " " +
               std::to_string(roi.width) + "x" + std::to_string(roi.height) + " to " +
               std::to_string(dw) + "x" + std::to_string(dh) + (centred ? " centred" : "");
    }
};

struct Shape {
    int rows, cols;  // as set_strip_shape_for_testing takes them
};

// The library's paths, each forced in turn; the strip shape back to the
// library's own at the end.
struct ShapeGuard {
    ~ShapeGuard() {
        zt_internal::set_strip_shape_for_testing(0, 0);
        zt_internal::force_path_for_testing(-1);
    }
};

std::vector<int> zt_paths() {
    std::vector<int> p;
    for (int i = zt_internal::kPathC; i <= zt_internal::detected_path(); ++i) p.push_back(i);
    return p;
}

// Destination bytes of one call with the given strip shape (destination
// filled with 0xA5 first, rows one byte longer than the picture).
std::vector<unsigned char> resize(const Plane& src, const Geometry& g, int code, Shape shape) {
    zt_internal::set_strip_shape_for_testing(shape.rows, shape.cols);
    Plane dst(g.dw, g.dh, g.dw + 1);
    dst.buf->fill(0xA5);
    const double xf = g.centred ? (g.dw > g.roi.width ? 1.7 : 0.55) : double(g.dw) / g.roi.width;
    const double yf = g.centred ? xf : double(g.dh) / g.roi.height;
    const int st = g.centred ? zt_ippiResizeCenter_8u_C1R(src.data(), src.size(), src.step, g.roi,
                                                          dst.data(), dst.step, dst.size(), xf, yf,
                                                          g.dw / 2.0 + 0.25, 7, code)
                             : zt_ippiResize_8u_C1R(src.data(), src.size(), src.step, g.roi,
                                                    dst.data(), dst.step, dst.size(), xf, yf, code);
    EXPECT_EQ(st, ztStsNoErr);
    return dst.bytes();
}

// Every geometry, code and path: each shape against the plane in one piece.
void expect_same_bytes(const std::vector<Geometry>& geometries, const std::vector<Shape>& shapes,
                       const std::vector<int>& codes) {
    ShapeGuard guard;
    for (int path : zt_paths()) {
        zt_internal::force_path_for_testing(path);
        for (const Geometry& g : geometries) {
            Plane src(g.sw, g.sh, g.sw + g.pad);
            src.buf->fill_random(static_cast<std::uint32_t>(g.sw * 31 + g.sh));
            for (int code : codes) {
                const std::vector<unsigned char> whole = resize(src, g, code, Shape{0, -1});
                for (const Shape& s : shapes) {
                    SCOPED_TRACE(g.name() + " code " + std::to_string(code) + " path " +
                                 std::to_string(path) + " strips of " + std::to_string(s.rows) +
                                 " rows, tiles of " + std::to_string(s.cols) + " columns");
                    ASSERT_EQ(resize(src, g, code, s), whole);
                }
            }
        }
    }
}

TEST(ZtStrips, SmallPlanesInStripsAndTilesMatchTheWholePlane) {
    std::vector<Geometry> g;
    // Widths around the gather unit and the vector widths, odd heights,
    // padded rows, shrinking and growing without a simple ratio, 3:2 and 1:2.
    for (int w : {1, 15, 16, 17, 33, 47, 64, 70})
        for (const auto& r : {std::pair<int, int>{3, 7}, {7, 3}, {2, 3}, {1, 2}, {5, 5}}) {
            const int dw = std::max(1, w * r.first / r.second);
            g.push_back(Geometry{
                w, 13, w & 3, {0, 0, w, 13}, dw, std::max(1, 13 * r.first / r.second), false});
        }
    g.push_back(Geometry{150, 41, 5, {0, 0, 150, 41}, 97, 29, false});
    g.push_back(Geometry{97, 29, 0, {0, 0, 97, 29}, 150, 41, false});
    g.push_back(Geometry{131, 40, 3, {7, 3, 101, 31}, 77, 19, false});  // a region
    g.push_back(Geometry{120, 36, 0, {5, 2, 100, 30}, 160, 48, true});  // centred, growing
    g.push_back(Geometry{120, 36, 1, {0, 0, 120, 36}, 90, 30, true});   // centred, shrinking
    // One row, one gather unit and sizes between: the smallest tiles and
    // strips, tiles that do not divide the row, and the library's own shape.
    expect_same_bytes(g, {{1, 16}, {3, 32}, {4, 48}, {5, 40}, {64, 16}, {2, 100000}, {0, 0}},
                      {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC, ZT_INTER_SUPER});
}

TEST(ZtStripsLargeFrames, FourKAndEightKPlanesMatchTheWholePlane) {
    const std::vector<Geometry> g = {
        {3840, 2160, 0, {0, 0, 3840, 2160}, 2560, 1440, false},  // 3:2
        {1921, 1081, 3, {0, 0, 1921, 1081}, 3839, 2161, false},  // odd, growing
        {7680, 4320, 0, {0, 0, 7680, 4320}, 3200, 1800, false},  // 8K, 2.4:1
        {7681, 1100, 1, {3, 5, 7677, 1093}, 5123, 731, false},   // 8K-wide odd region, 3:2-ish
    };
    // The codes of the two filter passes (nearest and area have loops of
    // their own, covered by the small planes); one shape, to keep it short
    // under the sanitizers.
    expect_same_bytes(g, {{16, 512}}, {ZT_INTER_LINEAR, ZT_INTER_CUBIC});
}

}  // namespace
