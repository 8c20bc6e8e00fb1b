// The one-plane resize of vframe_scale: every filter in both grids against a
// double-precision model of the plane, every path against the byte path,
// bands against the whole plane, and the corner grid against the planes of
// Resize_dispatch. Planes end at (or start after) an inaccessible page, with
// padded rows whose bytes must stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "DataProcess_Resize.h"
#include "ImageApi/plane_scale.h"
#include "cpu_paths.h"
#include "guarded_buffer.h"
#include "plane.h"
#include "yv12_frame.h"

namespace {

using vframe_internal::ConstPlane;
using vframe_internal::MutPlane;
using vframe_internal::ScaleFilter;
using vframe_internal::ScaleGrid;
using vframe_test::GuardedBuffer;
using vframe_test::Plane;

constexpr ScaleFilter kFilters[] = {ScaleFilter::kNearest, ScaleFilter::kBilinear,
                                    ScaleFilter::kCubic, ScaleFilter::kArea};
constexpr ScaleGrid kGrids[] = {ScaleGrid::kCentre, ScaleGrid::kCorner};

const char* name_of(ScaleFilter f) {
    switch (f) {
        case ScaleFilter::kNearest: return "nearest";
        case ScaleFilter::kBilinear: return "bilinear";
        case ScaleFilter::kCubic: return "cubic";
        case ScaleFilter::kArea: return "area";
    }
    return "?";
}
const char* name_of(ScaleGrid g) { return g == ScaleGrid::kCentre ? "centre" : "corner"; }

long long floor_div(long long a, long long b) { return a / b - (a % b < 0 ? 1 : 0); }
int clampi(long long v, int lo, int hi) { return static_cast<int>(v < lo ? lo : v > hi ? hi : v); }

// The model of one axis: for each destination sample, its source samples
// (clamped to the plane) and their weights. Positions are exact ratios:
// p(i) = ((2i + 1) S - D) / 2D in the centre grid, i S / D in the corner
// grid; a shrinking area axis takes the exact coverage of the window
// [i S / D, (i + 1) S / D) in either grid.
using Taps = std::vector<std::vector<std::pair<int, double>>>;

Taps model_axis(int S, int D, ScaleFilter f, ScaleGrid g) {
    Taps taps(static_cast<std::size_t>(D));
    const long long s = S, d = D;
    const int k = g == ScaleGrid::kCentre ? 1 : 0;
    for (long long i = 0; i < d; ++i) {
        auto& t = taps[static_cast<std::size_t>(i)];
        if (f == ScaleFilter::kArea &&
            D < S) {  // in units of 1 / D: window [iS, (i+1)S), sample j [jD, (j+1)D)
            for (long long j = i * s / d; j * d < (i + 1) * s; ++j) {
                const long long cover = std::min((j + 1) * d, (i + 1) * s) - std::max(j * d, i * s);
                t.emplace_back(static_cast<int>(j),
                               static_cast<double>(cover) / static_cast<double>(s));
            }
            continue;
        }
        const long long P = (2 * i + k) * s - k * d, Q = 2 * d;
        const long long base = floor_div(P, Q);
        const double fr = static_cast<double>(P - base * Q) / static_cast<double>(Q);
        auto at = [&](long long j) { return clampi(j, 0, S - 1); };
        if (f == ScaleFilter::kNearest) {
            t.emplace_back(at(floor_div(P + d, Q)), 1.0);  // halves up
        } else if (f == ScaleFilter::kCubic) {             // Lagrange through base - 1 .. base + 2
            const double w[4] = {-fr * (fr - 1) * (fr - 2) / 6, (fr + 1) * (fr - 1) * (fr - 2) / 2,
                                 -(fr + 1) * fr * (fr - 2) / 2, (fr + 1) * fr * (fr - 1) / 6};
            for (int q = 0; q < 4; ++q) t.emplace_back(at(base - 1 + q), w[q]);
        } else {  // bilinear, and area on an axis that does not shrink
            t.emplace_back(at(base), 1 - fr);
            t.emplace_back(at(base + 1), fr);
        }
    }
    return taps;
}

// The model's destination plane, each sample rounded and clamped to 0..255.
std::vector<int> model_plane(const ConstPlane& src, int dw, int dh, ScaleFilter f, ScaleGrid g) {
    const Taps tx = model_axis(src.width, dw, f, g), ty = model_axis(src.height, dh, f, g);
    std::vector<double> rows(static_cast<std::size_t>(src.height) * dw);
    for (int r = 0; r < src.height; ++r)
        for (int x = 0; x < dw; ++x) {
            double v = 0;
            for (const auto& [j, w] : tx[x]) v += w * src.data[r * src.stride + j];
            rows[static_cast<std::size_t>(r) * dw + x] = v;
        }
    std::vector<int> out(static_cast<std::size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            double v = 0;
            for (const auto& [j, w] : ty[y]) v += w * rows[static_cast<std::size_t>(j) * dw + x];
            out[static_cast<std::size_t>(y) * dw + x] =
                clampi(static_cast<long long>(std::floor(v + 0.5)), 0, 255);
        }
    return out;
}

ConstPlane view_of(const Plane& p) { return ConstPlane{p.data(), p.pitch(), p.width(), p.rows()}; }
MutPlane view_of(Plane& p) { return MutPlane{p.data(), p.pitch(), p.width(), p.rows()}; }

// Scratch for a band, in a buffer that ends at an inaccessible page (null
// when none is needed).
struct Scratch {
    std::unique_ptr<GuardedBuffer> buf;
    Scratch(const ConstPlane& s, const MutPlane& d, ScaleFilter f, ScaleGrid g) {
        const std::size_t n = vframe_internal::scale_scratch_bytes(s, d, f, g);
        if (n) buf = std::make_unique<GuardedBuffer>(n);
    }
    std::uint8_t* data() { return buf ? buf->data() : nullptr; }
};

// Rows row0 .. row1 - 1 of dst; nothing outside them (padding included) may change.
void scale_rows(const ConstPlane& s, Plane& dst, ScaleFilter f, ScaleGrid g, int row0, int row1) {
    const MutPlane d = view_of(dst);
    Scratch scratch(s, d, f, g);
    const std::vector<unsigned char> before = dst.bytes();
    ASSERT_EQ(0, vframe_internal::scale_plane_rows(s, d, f, g, row0, row1, scratch.data()));
    const std::size_t pitch = static_cast<std::size_t>(dst.pitch());
    for (int r = 0; r < dst.rows(); ++r) {
        const std::size_t from = r * pitch + (r >= row0 && r < row1 ? dst.width() : 0);
        const std::size_t to = std::min(before.size(), (r + 1) * pitch);
        ASSERT_EQ(0, std::memcmp(before.data() + from, dst.data() + from, to - from))
            << "row " << r << " changed; rows " << row0 << ".." << row1 << " written";
    }
}

// A source: sw x sh samples at (ox, oy) of a random plane of pw x ph samples
// (0: the source's own size) with padded rows.
struct SourceCase {
    int sw, sh;
    int ox = 0, oy = 0, pw = 0, ph = 0;
};
struct Source {
    Plane plane;
    ConstPlane view;
    Source(const SourceCase& c, int pad, GuardedBuffer::Placement at, unsigned seed)
        : plane(c.pw ? c.pw : c.sw, c.ph ? c.ph : c.sh, (c.pw ? c.pw : c.sw) + pad, at) {
        plane.fill_random(seed);
        view = ConstPlane{plane.data() + c.oy * plane.pitch() + c.ox, plane.pitch(), c.sw, c.sh};
    }
};

struct SizeCase {
    SourceCase src;
    int dw, dh;
};

const SizeCase kSizes[] = {
    {{1, 1}, 1, 1},
    {{7, 5}, 1, 1},
    {{1, 1}, 2, 2},
    {{9, 3}, 2, 2},
    {{2, 2}, 3, 3},
    {{640, 360}, 3, 3},
    {{3, 3}, 5, 5},
    {{17, 11}, 5, 5},
    {{1920, 1080}, 853, 480},
    {{1920, 1080}, 641, 361},
    {{1366, 767}, 683, 383},
    {{2100, 6}, 1050, 3},  // 2:1 rows longer than the box row's prefetch chunks
    {{320, 240}, 1280, 720},
    {{3, 3}, 17, 9},
    {{2, 5}, 9, 2},
    {{7, 40}, 23, 9},
    {{64, 48}, 64, 97},
    {{41, 30}, 123, 30},
    {{301, 167, 37, 19, 1000, 500}, 150, 201},
    {{95, 61, 3, 1, 101, 64}, 190, 183},
};

TEST(PlaneScale, EveryFilterAndGridMatchesTheModelOnEveryPath) {
    int n = 0;
    for (const SizeCase& c : kSizes) {
        ++n;
        const auto at = n % 2 ? GuardedBuffer::kEndAtGuard : GuardedBuffer::kStartAfterGuard;
        const Source src(c.src, n % 5, at, 100 + n);
        for (ScaleFilter f : kFilters)
            for (ScaleGrid g : kGrids) {
                SCOPED_TRACE(testing::Message()
                             << c.src.sw << "x" << c.src.sh << " to " << c.dw << "x" << c.dh << " "
                             << name_of(f) << " " << name_of(g));
                const std::vector<int> want = model_plane(src.view, c.dw, c.dh, f, g);
                std::vector<unsigned char> byte_path;
                vframe_test::for_each_path([&](vframe_test::CpuPath path) {
                    Plane dst(c.dw, c.dh, c.dw + 3, at);
                    dst.fill(0xA5);
                    scale_rows(src.view, dst, f, g, 0, c.dh);
                    if (path == vframe_test::CpuPath::kByte) {
                        byte_path = dst.bytes();
                        int worst = 0, wx = 0, wy = 0;
                        for (int y = 0; y < c.dh; ++y)
                            for (int x = 0; x < c.dw; ++x) {
                                const int d = std::abs(
                                    dst.at(x, y) - want[static_cast<std::size_t>(y) * c.dw + x]);
                                if (d > worst) worst = d, wx = x, wy = y;
                            }
                        EXPECT_LE(worst, 1)
                            << "at " << wx << "," << wy << ": " << int(dst.at(wx, wy)) << " want "
                            << want[static_cast<std::size_t>(wy) * c.dw + wx];
                    } else {
                        EXPECT_TRUE(byte_path == dst.bytes()) << "differs from the byte path";
                    }
                });
            }
    }
}

// Any cut of the rows into bands gives the bytes of the whole plane, and each
// band writes its rows only.
TEST(PlaneScale, BandsGiveTheBytesOfTheWholePlane) {
    const SizeCase cases[] = {
        {{3, 3}, 17, 9},       {{40, 30}, 161, 97},
        {{273, 153}, 136, 76}, {{50, 90}, 173, 31},
        {{64, 48}, 64, 97},    {{97, 61}, 40, 61},
        {{31, 200}, 29, 13},   {{301, 167, 37, 19, 1000, 500}, 150, 201},
    };
    std::mt19937 rng(7);
    int n = 0;
    for (const SizeCase& c : cases) {
        const Source src(c.src, 2, GuardedBuffer::kEndAtGuard, 300 + n++);
        for (ScaleFilter f : kFilters)
            for (ScaleGrid g : kGrids)
                vframe_test::for_each_path([&](vframe_test::CpuPath) {
                    SCOPED_TRACE(testing::Message()
                                 << c.src.sw << "x" << c.src.sh << " to " << c.dw << "x" << c.dh
                                 << " " << name_of(f) << " " << name_of(g));
                    Plane whole(c.dw, c.dh, c.dw + 1);
                    whole.fill(0x5A);
                    scale_rows(src.view, whole, f, g, 0, c.dh);
                    for (int b = 2; b <= 16 && b <= c.dh; ++b) {
                        std::vector<int> cuts(static_cast<std::size_t>(c.dh - 1));
                        for (int i = 0; i < c.dh - 1; ++i) cuts[i] = i + 1;
                        std::shuffle(cuts.begin(), cuts.end(), rng);
                        cuts.resize(static_cast<std::size_t>(b - 1));
                        cuts.push_back(0);
                        cuts.push_back(c.dh);
                        std::sort(cuts.begin(), cuts.end());
                        Plane banded(c.dw, c.dh, c.dw + 1);
                        banded.fill(0x5A);
                        // Top down or bottom up, so that a stray row next to a band
                        // lands on rows not yet written.
                        for (int q = 0; q < b; ++q) {
                            const int i = b % 2 ? q : b - 1 - q;
                            scale_rows(src.view, banded, f, g, cuts[i], cuts[i + 1]);
                        }
                        ASSERT_TRUE(whole == banded) << b << " bands";
                    }
                });
    }
}

// The corner grid gives the planes of Resize_dispatch on even sizes (its
// chroma is the luma geometry halved).
TEST(PlaneScale, CornerGridGivesThePlanesOfResizeDispatch) {
    struct Geometry {
        int sw, sh, dw, dh;
    };
    const Geometry cases[] = {{1920, 1080, 1280, 720}, {1366, 768, 684, 384}, {64, 48, 22, 100},
                              {320, 240, 1280, 720},   {40, 30, 40, 60},      {2, 2, 18, 6}};
    const std::pair<ScaleFilter, IMAGE_INTERPOLATION> filters[] = {
        {ScaleFilter::kNearest, INTERPOLATION_NEAREST},
        {ScaleFilter::kBilinear, INTERPOLATION_BILINEAR},
        {ScaleFilter::kCubic, INTERPOLATION_CONVOLVE},
        {ScaleFilter::kArea, INTERPOLATION_SUPER}};
    for (const Geometry& c : cases)
        for (const auto& [filter, interp] : filters) {
            SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh
                                            << " " << name_of(filter));
            const auto src = vframe_test::Yv12Frame::random(c.sw, c.sh, 11);
            vframe_test::Yv12Frame want(c.dw, c.dh, c.dw + 2), got(c.dw, c.dh, c.dw + 2);
            want.fill(0x33);
            got.fill(0x33);
            const IMG_PARAM S{nullptr, c.sw, c.sh, c.sw, 8, 0, 0, c.sw, c.sh};
            const IMG_PARAM D{nullptr, c.dw, c.dh, c.dw + 2, 8, 0, 0, c.dw, c.dh};
            Resize_dispatch(
                want.y.data(), want.u.data(), want.v.data(),
                const_cast<unsigned char*>(src.y.data()), const_cast<unsigned char*>(src.u.data()),
                const_cast<unsigned char*>(src.v.data()), c.dw + 2, c.sw, S, D, interp, 0);
            scale_rows(view_of(src.y), got.y, filter, ScaleGrid::kCorner, 0, c.dh);
            scale_rows(view_of(src.u), got.u, filter, ScaleGrid::kCorner, 0, c.dh / 2);
            scale_rows(view_of(src.v), got.v, filter, ScaleGrid::kCorner, 0, c.dh / 2);
            EXPECT_TRUE(want.y == got.y) << "Y";
            EXPECT_TRUE(want.u == got.u) << "U";
            EXPECT_TRUE(want.v == got.v) << "V";
        }
}

}  // namespace
