// Every instruction-set path of the stand-in writes the same bytes as its
// byte-at-a-time code, over a table of sizes with odd widths and padded steps,
// in planes that end at an inaccessible page.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "zt_internal.h"
#include "zt_test_util.h"

namespace {

using zt_test::CpuPath;
using zt_test::Plane;
using zt_test::run_on;
using zt_test::size_of;
using zt_test::whole_of;

// Values just below, at and just above 16, 32 and 64 cover a full vector, a vector with a tail,
// and rows too short for one.
const int kWidths[] = {1, 2, 3, 5, 7, 8, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 70};
const int kHeights[] = {1, 2, 5, 9};

// The resize cases of one model: the interpolations, the plane sizes and the
// factors of whole planes, and the height and factors of partial regions and
// centres (both axes by one factor pair).
struct ResizeModel {
    // Also the suffix of the generated test names, so it has to be unique among the models and
    // made of letters and digits.
    const char* name;
    std::vector<int> interps;
    std::vector<int> widths, heights;
    // Each pair is the x factor, then the y factor.
    std::vector<std::array<double, 2>> factors;
    // Height of the source region, not of its plane, which PartialRegionsAndCentres makes 4 rows
    // taller.
    int region_height;
    std::vector<std::array<double, 2>> region_factors;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of ResizeModel. Without it a failure would show the raw bytes of the struct.
void PrintTo(const ResizeModel& m, std::ostream* os) { *os << m.name; }

// The widths 1 to last, both included. A last below 1 gives an empty list, and a model with no
// widths would run no cases.
std::vector<int> widths_to(int last) {
    std::vector<int> w;
    for (int i = 1; i <= last; ++i) w.push_back(i);
    return w;
}

// The filters: odd widths around the vector sizes, enlarging, shrinking and
// mixed factors. The area code: every width to 70, the ratios with rows of
// their own (2:1, 3:1, 4:1, 3:2), the general rows and mixed axes.
const ResizeModel kModels[] = {
    {"Filters",
     {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC},
     {std::begin(kWidths), std::end(kWidths)},
     {std::begin(kHeights), std::end(kHeights)},
     {{2.0 / 3, 2.0 / 3},
      {1.5, 1.5},
      {0.5, 2.0},
      {1.0, 1.0},
      {0.3, 0.7},
      {2.7, 0.41},
      {1.17, 3.0},
      {0.23, 1.0}},
     6,
     {{1.3, 1.1}, {0.8, 0.8}}},
    {"Area",
     {ZT_INTER_SUPER},
     widths_to(70),
     {1, 2, 7, 12},
     {{0.5, 0.5},
      {1.0 / 3, 1.0 / 3},
      {0.25, 0.25},
      {2.0 / 3, 2.0 / 3},
      {0.5, 1.0 / 3},
      {0.25, 0.5},
      {1366.0 / 1920, 0.6},
      {0.3, 0.45},
      {0.1, 0.15},
      {0.5, 1.5},
      {1.7, 0.25},
      {0.8, 0.9}},
     9,
     {{0.5, 0.5}, {1.0 / 3, 1.0 / 3}, {0.25, 0.25}, {2.0 / 3, 2.0 / 3}, {0.41, 0.41}}},
    // Shrinks by ratios whose groups of outputs no 16-byte load covers (the
    // pair gathers; nearest in groups of 4), over rows of several units, odd
    // widths and the edges; area for the linear rows of its enlarging axis.
    {"GeneralRatios",
     {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC, ZT_INTER_SUPER},
     {37, 64, 97, 150, 255, 333, 401},
     {3, 8},
     {{1 / 2.25, 1 / 2.25},
      {1 / 2.4, 1 / 2.4},
      {1 / 1.41, 1 / 1.41},
      {1 / 3.7, 1 / 3.7},
      {854.0 / 1920, 480.0 / 1080},
      {1 / 2.4, 1.3},
      {1.3, 1 / 2.4},
      {1 / 6.3, 1 / 5.1}},
     5,
     {{1 / 2.4, 1 / 2.4}, {1 / 1.41, 0.8}, {1 / 3.7, 1 / 2.25}}},
};

// The fixture holds no state; it carries the model to the tests that use it.
class ZtResizePaths : public ::testing::TestWithParam<ResizeModel> {};

// Runs each combination of width, height, factor pair and interpolation on the byte path first,
// then demands the same bytes from each vector path. It says nothing about whether the byte code
// itself is right.
TEST_P(ZtResizePaths, MatchTheByteCode) {
    const ResizeModel& m = GetParam();
    // Stops a run on a machine below SSE2 instead of letting it pass with little compared. The
    // test relies on the enumerators of CpuPath rising with the instruction sets.
    ASSERT_GE(zt_internal::detected_cpu_path(), CpuPath::kSse2);
    for (int w : m.widths)
        for (int h : m.heights)
            for (const auto& f : m.factors)
                for (int interp : m.interps) {
                    // The padding is 0 to 3 bytes and depends on the width: 8 has none, 5 has one,
                    // 7 has three.
                    Plane src(w, h, w + (w & 3));
                    src.fill_random(w * 131 + h);
                    // The destination is exactly the written extent, by the rule the area tests
                    // use: 5 * 0.3 = 1.5 gives 2.
                    const int dw = std::max(1, int(std::ceil(w * f[0] - 1e-9)));
                    const int dh = std::max(1, int(std::ceil(h * f[1] - 1e-9)));
                    // Three spare bytes per row keep the step apart from the width, so code that
                    // mixed the two up would put its rows in the wrong place.
                    Plane dst(dw, dh, dw + 3);
                    // Captures by reference, so one lambda serves all paths. A failed ASSERT
                    // inside it leaves the lambda and not the test.
                    auto call = [&] {
                        ASSERT_EQ(ztStsNoErr,
                                  zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                       whole_of(src), dst.data(), dst.pitch(),
                                                       size_of(dst), f[0], f[1], interp));
                    };
                    const auto want = run_on(CpuPath::kByte, dst, call);
                    for (CpuPath p : zt_test::vector_paths())
                        ASSERT_EQ(want, run_on(p, dst, call))
                            << "path " << cpu_path_name(p) << " " << w << "x" << h << " x" << f[0]
                            << " y" << f[1] << " interp " << interp;
                }
}

// The same comparison for a region inside a larger picture, for the plain resize and the one about
// a centre. The edges of the region are then not the edges of the memory, unlike in the test
// above.
TEST_P(ZtResizePaths, PartialRegionsAndCentres) {
    const ResizeModel& m = GetParam();
    const int h = m.region_height;
    for (int w : m.widths) {
        // With the region at (3, 2) this leaves 3 columns to its left, 2 to its right, and 2 rows
        // above and below, filled with random pixels too.
        Plane src(w + 5, h + 4, w + 9);
        src.fill_random(w);
        const IppiRect roi{3, 2, w, h};
        for (int interp : m.interps)
            for (const auto& f : m.region_factors) {
                // A fixed size that fits no factor exactly: for width 70, 1.3 asks for 91 columns
                // and is cut to 73, while 0.5 fills 35 and leaves the rest unwritten.
                Plane dst(w + 3, h + 1, w + 4);
                auto plain = [&] {
                    ASSERT_EQ(
                        ztStsNoErr,
                        zt_ippiResize_8u_C1R(src.data(), size_of(src), src.pitch(), roi, dst.data(),
                                             dst.pitch(), size_of(dst), f[0], f[1], interp));
                };
                // The centre uses integer division, so width 7 gives 3. It is a position in the
                // whole plane, not in the region.
                auto centre = [&] {
                    ASSERT_EQ(ztStsNoErr,
                              zt_ippiResizeCenter_8u_C1R(src.data(), size_of(src), src.pitch(), roi,
                                                         dst.data(), dst.pitch(), size_of(dst),
                                                         f[0], f[1], w / 2, h / 2, interp));
                };
                // Both references are held as copies, because dst is written again by each later
                // run.
                const auto want_plain = run_on(CpuPath::kByte, dst, plain);
                const auto want_centre = run_on(CpuPath::kByte, dst, centre);
                for (CpuPath p : zt_test::vector_paths()) {
                    ASSERT_EQ(want_plain, run_on(p, dst, plain))
                        << "path " << cpu_path_name(p) << " width " << w << " x" << f[0] << " y"
                        << f[1] << " interp " << interp;
                    ASSERT_EQ(want_centre, run_on(p, dst, centre))
                        << "path " << cpu_path_name(p) << " width " << w << " x" << f[0] << " y"
                        << f[1] << " interp " << interp;
                }
            }
    }
}

// Makes one instance of both tests for each model, named after it, such as MatchTheByteCode/Area.
INSTANTIATE_TEST_SUITE_P(Models, ZtResizePaths, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<ResizeModel>& info) {
                             return std::string(info.param.name);
                         });

// Right angles with whole shifts take the permutation path; it must write what
// the per-pixel path writes, including for shifts that leave part of the
// destination uncovered and for partial source regions.
TEST(ZtPaths, RotationPermutationsMatchThePerPixelPath) {
    for (int w : kWidths)
        for (int h : {1, 3, 16, 17, 40}) {
            Plane src(w, h, w + 2);
            src.fill_random(w * 7 + h);
            for (int angle : {0, 90, 180, 270}) {
                // A quarter turn swaps width and height, so a 5 x 3 picture needs a destination 3
                // wide and 5 high.
                const bool quarter = angle == 90 || angle == 270;
                const int dw = quarter ? h : w, dh = quarter ? w : h;
                // Turning about the origin takes the picture to negative coordinates, on one axis
                // for a quarter turn and on both for 180 degrees. Adding the destination size on
                // those axes brings it back: the 5 x 3 picture at 90 degrees gets the shift (0,
                // 5).
                const double xs = angle == 180 || angle == 270 ? dw : 0,
                             ys = angle == 90 || angle == 180 ? dh : 0;
                struct Variant {
                    IppiRect roi;
                    int dx, dy;
                };
                // The second variant takes a region from a third of the width and a quarter of the
                // height to the far corner, moved by a further (1, 2). For 17 x 16 it starts at
                // (5, 4) and is 12 x 12. The extra shifts are whole numbers, since a fraction
                // would leave the permutation case.
                const Variant variants[] = {{whole_of(src), 0, 0},
                                            {IppiRect{w / 3, h / 4, w - w / 3, h - h / 4}, 1, 2}};
                for (const Variant& v : variants)
                    for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR}) {
                        Plane dst(dw + 3, dh + 2, dw + 5);
                        // The reference is built by hand to call the per-pixel code directly, past
                        // the public call that would choose the permutation. Region, destination
                        // rectangle and shifts have to match those of the call below, or the two
                        // would not describe the same turn.
                        zt_internal::PlaneRotate r{src.data(),
                                                   w,
                                                   h,
                                                   src.pitch(),
                                                   v.roi.x,
                                                   v.roi.y,
                                                   v.roi.width,
                                                   v.roi.height,
                                                   dst.data(),
                                                   dst.pitch(),
                                                   0,
                                                   0,
                                                   dw + 3,
                                                   dh + 2,
                                                   double(angle),
                                                   xs + v.dx,
                                                   ys + v.dy,
                                                   interp == ZT_INTER_NN
                                                       ? zt_internal::Filter::kNearest
                                                       : zt_internal::Filter::kLinear};
                        // The unqualified name resolves through the namespace of PlaneRotate.
                        const auto want =
                            run_on(CpuPath::kByte, dst, [&] { rotate_plane_general(r); });
                        auto call = [&] {
                            ASSERT_EQ(ztStsNoErr,
                                      zt_ippiRotate_8u_C1R(src.data(), size_of(src), src.pitch(),
                                                           v.roi, dst.data(), dst.pitch(),
                                                           IppiRect{0, 0, dw + 3, dh + 2}, angle,
                                                           xs + v.dx, ys + v.dy, interp));
                        };
                        // The byte path of the public call is checked first, so a wrong
                        // permutation shows here, apart from an error in the vector code checked
                        // next.
                        ASSERT_EQ(want, run_on(CpuPath::kByte, dst, call))
                            << w << "x" << h << " " << angle;
                        for (CpuPath p : zt_test::vector_paths())
                            ASSERT_EQ(want, run_on(p, dst, call))
                                << "path " << cpu_path_name(p) << " " << w << "x" << h << " "
                                << angle;
                    }
            }
        }
}

TEST(ZtPaths, MirrorMatchesTheByteCode) {
    for (int w : kWidths)
        for (int h : kHeights)
            for (int axis : {0, 1, 2}) {
                Plane src(w, h, w + 7);
                src.fill_random(w * 3 + h * 5 + axis);
                // The steps differ, w + 7 against w + 1, so rows of source and destination move
                // apart in alignment from one row to the next.
                Plane dst(w, h, w + 1);
                auto out_of_place = [&] {
                    ASSERT_EQ(ztStsNoErr, zt_ippiMirror_8u_C1R(src.data(), src.pitch(), dst.data(),
                                                               dst.pitch(), size_of(src), axis));
                };
                // The step has to equal that of src, because in_place copies the whole buffer,
                // padding included, in one piece.
                Plane work(w, h, w + 7);
                auto in_place = [&] {
                    // Refills the plane before each run, since mirroring overwrites it. Without
                    // this the second path would start from a picture already mirrored.
                    std::memcpy(work.data(), src.data(), src.size());
                    ASSERT_EQ(ztStsNoErr,
                              zt_ippiMirror_8u_C1R(work.data(), work.pitch(), work.data(),
                                                   work.pitch(), size_of(work), axis));
                };
                const auto want = run_on(CpuPath::kByte, dst, out_of_place);
                // Has its own reference rather than want, because work and dst have different
                // steps and their buffers do not compare byte for byte.
                const auto want_in = run_on(CpuPath::kByte, work, in_place);
                for (CpuPath p : zt_test::vector_paths()) {
                    ASSERT_EQ(want, run_on(p, dst, out_of_place))
                        << "path " << cpu_path_name(p) << " " << w << "x" << h;
                    ASSERT_EQ(want_in, run_on(p, work, in_place))
                        << "path " << cpu_path_name(p) << " " << w << "x" << h;
                }
            }
}

}  // namespace

namespace {

// The horizontal filter kernels write what the byte code writes from
// intermediate rows that end at an inaccessible page, with as many readable
// values as the plan was told: 1 to 4 rows at once, shrinks whose groups no
// load covers, enlargements, and tables clamped at both edges (taps of a
// cubic output that repeat one value).
TEST(ZtPaths, HorizontalFilterKernelsMatchTheByteCode) {
    using zt_internal::Filter;
    // Calls the kernels directly with hand-built tables, so the number of readable values and of
    // rows per call can be set exactly.
    const double factors[] = {1 / 2.25, 1 / 2.4, 1 / 1.41, 1 / 3.7, 1 / 7.9, 1.5, 2.0 / 3};
    for (CpuPath path : zt_test::vector_paths()) {
        const zt_internal::ResizeKernels k = zt_internal::resize_kernels(path);
        const zt_internal::ResizeKernels byte = zt_internal::resize_kernels(CpuPath::kByte);
        for (Filter f : {Filter::kLinear, Filter::kCubic})
            for (double factor : factors)
                for (int src_w : {9, 40, 161, 700}) {
                    // Rounded down, unlike the extent of a resize; the kernels take any count, as
                    // long as table and outputs agree. For 9 samples at 1 / 7.9 that is 1 output.
                    const int n = std::max(1, int(src_w * factor));
                    // Centres that put the first and last outputs past the edges.
                    const zt_internal::AxisMap map(factor, src_w / 2.0 + 0.3);
                    std::vector<zt_internal::SamplePos> pos(n);
                    for (int i = 0; i < n; ++i) pos[i] = map.at(i);
                    zt_internal::AxisTable t;
                    zt_internal::build_axis(t, f, pos.data(), n, src_w);
                    zt_internal::GatherPlan plan;
                    // The plan is told exactly src_w readable values, the size of the guarded rows
                    // below. Where no plan can be built there is no gathering kernel to compare,
                    // as on SSE2, and the case is left out.
                    if (!zt_internal::build_gather_plan(plan, t, src_w, path)) continue;
                    const zt_internal::HorzArgs args{&t, zt_internal::view_of(plan)};
                    // The byte code gets an empty view and works from the table alone, so an error
                    // in the plan cannot reach the reference. Both argument sets point to t, which
                    // has to outlive the calls.
                    const zt_internal::HorzArgs byte_args{&t, zt_internal::GatherView{}};
                    // Owns the guarded rows; in holds only raw pointers into them.
                    std::vector<std::unique_ptr<vframe_test::GuardedBuffer>> rows;
                    std::vector<std::vector<std::uint8_t>> want(4), got(4);
                    const std::int16_t* in[4];
                    std::uint8_t *want_out[4], *got_out[4];
                    // The generator below is a xorshift, which would stay at zero for ever if it
                    // started there. Adding src_w gives each width its own values.
                    std::uint32_t seed = 2463534242u + src_w;
                    for (int q = 0; q < 4; ++q) {
                        rows.push_back(std::make_unique<vframe_test::GuardedBuffer>(
                            src_w * sizeof(std::int16_t)));
                        auto* v = reinterpret_cast<std::int16_t*>(rows.back()->data());
                        for (int i = 0; i < src_w; ++i) {
                            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
                            // Samples times 64; the cubic rows also overshoot.
                            v[i] = static_cast<std::int16_t>(
                                f == Filter::kLinear ? int(seed % 16321) : int(seed % 18000) - 900);
                        }
                        in[q] = v;
                        // The different fill makes an output that a kernel skips stand out from
                        // the reference.
                        want[q].assign(n, 0), got[q].assign(n, 0x5A);
                        want_out[q] = want[q].data(), got_out[q] = got[q].data();
                    }
                    const auto horz = f == Filter::kLinear ? k.horz_linear : k.horz_cubic;
                    const auto horz_c = f == Filter::kLinear ? byte.horz_linear : byte.horz_cubic;
                    horz_c(byte_args, in, want_out, 4);
                    for (int rows_at_once = 1; rows_at_once <= 4; ++rows_at_once) {
                        // The last call takes what is left: with 3 rows at once the calls are rows
                        // 0 to 2, then row 3 alone.
                        for (int q = 0; q < 4; q += rows_at_once)
                            horz(args, in + q, got_out + q, std::min(rows_at_once, 4 - q));
                        for (int q = 0; q < 4; ++q)
                            ASSERT_EQ(want[q], got[q])
                                << "path " << cpu_path_name(path) << " taps " << t.taps << " width "
                                << src_w << " factor " << factor << " rows " << rows_at_once;
                    }
                }
    }
}

// On AVX2 every ratio takes vector units: only the last unit, whose samples
// may reach past the readable values, is left to the byte code (or to the
// gathers).
TEST(ZtPaths, EveryRatioTakesVectorUnitsOnAvx2) {
    using zt_internal::Filter;
    // Skipped and not failed, since older machines are supported; building the plan for AVX2 is
    // then not tested.
    if (zt_internal::detected_cpu_path() < CpuPath::kAvx2) GTEST_SKIP() << "no AVX2";
    for (Filter f : {Filter::kLinear, Filter::kCubic})
        for (double factor : {1 / 2.25, 1 / 2.4, 1 / 1.41, 1 / 3.7, 1 / 9.0, 854.0 / 1920}) {
            const int src_w = 1920, n = int(src_w * factor);
            std::vector<zt_internal::SamplePos> pos(n);
            const zt_internal::AxisMap map(factor, -0.5);
            for (int i = 0; i < n; ++i) pos[i] = map.at(i);
            zt_internal::AxisTable t;
            zt_internal::build_axis(t, f, pos.data(), n, src_w);
            zt_internal::GatherPlan plan;
            // Here the plan may read 32 values past the row, unlike the kernel test above, which
            // allows none.
            ASSERT_TRUE(zt_internal::build_gather_plan(plan, t, src_w + 32, CpuPath::kAvx2));
            int vector_units = 0, gathered = 0;
            for (auto v : plan.fits) {
                // Each comparison adds 0 or 1. Pair units count as vector units and again as
                // gathered, so the two checks below are independent.
                vector_units += v != zt_internal::kByteUnit;
                gathered += v == zt_internal::kPairUnit;
            }
            // Allows a single unit on the byte code, whatever the ratio.
            EXPECT_GE(vector_units, plan.units - 1) << "taps " << t.taps << " factor " << factor;
            // Linear shrinks to about 1/6 and cubic to about 1/4 take their
            // pairs from loads, not gathers.
            if (factor > (f == Filter::kLinear ? 1 / 6.0 : 1 / 4.0)) {
                // Of the factors listed only 1 / 9 falls below either limit. The steepest one
                // still checked is 1 / 3.7, about 0.27, just above the cubic limit of 0.25.
                EXPECT_LE(gathered, 1) << "factor " << factor;
            }
        }
}

// The shuffle kernels must take the common scales themselves, not hand every
// unit to the byte code.
TEST(ZtPaths, CommonScalesFitTheShuffleLoads) {
    using zt_internal::Filter;
    for (CpuPath path : zt_test::vector_paths())
        for (Filter f : {Filter::kNearest, Filter::kLinear, Filter::kCubic})
            for (double factor : {2.0 / 3, 1.5, 0.5, 1.0}) {
                // At 1.5 this makes 2880 outputs, at 2 / 3 it makes 1280.
                const int src_w = 1920, n = int(src_w * factor);
                std::vector<zt_internal::SamplePos> pos(n);
                const zt_internal::AxisMap map(factor, 0);
                for (int i = 0; i < n; ++i) pos[i] = map.at(i);
                zt_internal::AxisTable t;
                zt_internal::build_axis(t, f, pos.data(), n, src_w);
                zt_internal::GatherPlan plan;
                const bool built = zt_internal::build_gather_plan(
                    plan, t, f == Filter::kNearest ? src_w : src_w + 32, path);
                // Checks both directions: SSE2 must refuse a plan, and a path from SSSE3 up must
                // not. It relies on the order of the enumerators.
                ASSERT_EQ(built, path >= CpuPath::kSsse3);  // SSE2 has no gathering kernel
                if (!built) continue;
                int fitting = 0;
                for (auto v : plan.fits)
                    fitting += v == zt_internal::kShuffleUnit || v == zt_internal::kSharedUnit;
                // Only the last unit may reach past the end of the row.
                EXPECT_GE(fitting, plan.units - 1)
                    << "path " << cpu_path_name(path) << " factor " << factor;
            }
}

}  // namespace
