// Every instruction-set path of the stand-in writes the same bytes as its
// byte-at-a-time code, over a table of sizes with odd widths and padded steps,
// in planes that end at an inaccessible page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zt_internal.h"
#include "zt_test_util.h"

namespace {

using zt_test::CpuPath;
using zt_test::Plane;

const int kWidths[] = {1, 2, 3, 5, 7, 8, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 70};
const int kHeights[] = {1, 2, 5, 9};

TEST(ZtPaths, ResizeMatchesTheByteCode) {
    ASSERT_GE(zt_internal::detected_cpu_path(), CpuPath::kSse2);
    const double factors[][2] = {{2.0 / 3, 2.0 / 3}, {1.5, 1.5},  {0.5, 2.0},  {1.0, 1.0},
                                 {0.3, 0.7},         {2.7, 0.41}, {1.17, 3.0}, {0.23, 1.0}};
    const int interps[] = {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC};
    for (int w : kWidths)
        for (int h : kHeights)
            for (const auto& f : factors)
                for (int interp : interps) {
                    Plane src(w, h, w + (w & 3));
                    src.buf->fill_random(w * 131 + h);
                    const int dw = std::max(1, int(std::ceil(w * f[0] - 1e-9)));
                    const int dh = std::max(1, int(std::ceil(h * f[1] - 1e-9)));
                    Plane dst(dw, dh, dw + 3);
                    auto call = [&] {
                        ASSERT_EQ(ztStsNoErr,
                                  zt_ippiResize_8u_C1R(src.data(), src.size(), src.step,
                                                       src.whole(), dst.data(), dst.step,
                                                       dst.size(), f[0], f[1], interp));
                    };
                    const auto want = run_on(CpuPath::kByte, dst, call);
                    for (CpuPath p : zt_test::vector_paths())
                        ASSERT_EQ(want, run_on(p, dst, call))
                            << "path " << cpu_path_name(p) << " " << w << "x" << h << " x" << f[0]
                            << " y" << f[1] << " interp " << interp;
                }
}

TEST(ZtPaths, ResizeOfPartialRegionsAndCentres) {
    for (int w : kWidths) {
        const int h = 6;
        Plane src(w + 5, h + 4, w + 9);
        src.buf->fill_random(w);
        const IppiRect roi{3, 2, w, h};
        for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR, ZT_INTER_CUBIC}) {
            Plane dst(w + 3, h + 1, w + 4);
            auto plain = [&] {
                ASSERT_EQ(ztStsNoErr,
                          zt_ippiResize_8u_C1R(src.data(), src.size(), src.step, roi, dst.data(),
                                               dst.step, dst.size(), 1.3, 1.1, interp));
            };
            auto centre = [&] {
                ASSERT_EQ(ztStsNoErr, zt_ippiResizeCenter_8u_C1R(
                                          src.data(), src.size(), src.step, roi, dst.data(),
                                          dst.step, dst.size(), 0.8, 0.8, h / 2, w / 2, interp));
            };
            const auto want_plain = run_on(CpuPath::kByte, dst, plain);
            const auto want_centre = run_on(CpuPath::kByte, dst, centre);
            for (CpuPath p : zt_test::vector_paths()) {
                ASSERT_EQ(want_plain, run_on(p, dst, plain))
                    << "path " << cpu_path_name(p) << " width " << w;
                ASSERT_EQ(want_centre, run_on(p, dst, centre))
                    << "path " << cpu_path_name(p) << " width " << w;
            }
        }
    }
}

// Right angles with whole shifts take the permutation path; it must write what
// the per-pixel path writes, including for shifts that leave part of the
// destination uncovered and for partial source regions.
TEST(ZtPaths, RotationPermutationsMatchThePerPixelPath) {
    for (int w : kWidths)
        for (int h : {1, 3, 16, 17, 40}) {
            Plane src(w, h, w + 2);
            src.buf->fill_random(w * 7 + h);
            for (int angle : {0, 90, 180, 270}) {
                const bool quarter = angle == 90 || angle == 270;
                const int dw = quarter ? h : w, dh = quarter ? w : h;
                const double xs = angle == 180 || angle == 270 ? dw : 0,
                             ys = angle == 90 || angle == 180 ? dh : 0;
                struct Variant {
                    IppiRect roi;
                    int dx, dy;
                };
                const Variant variants[] = {{src.whole(), 0, 0},
                                            {IppiRect{w / 3, h / 4, w - w / 3, h - h / 4}, 1, 2}};
                for (const Variant& v : variants)
                    for (int interp : {ZT_INTER_NN, ZT_INTER_LINEAR}) {
                        Plane dst(dw + 3, dh + 2, dw + 5);
                        zt_internal::PlaneRotate r{src.data(),
                                                   w,
                                                   h,
                                                   src.step,
                                                   v.roi.x,
                                                   v.roi.y,
                                                   v.roi.width,
                                                   v.roi.height,
                                                   dst.data(),
                                                   dst.step,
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
                        const auto want =
                            run_on(CpuPath::kByte, dst, [&] { rotate_plane_general(r); });
                        auto call = [&] {
                            ASSERT_EQ(ztStsNoErr,
                                      zt_ippiRotate_8u_C1R(src.data(), src.size(), src.step, v.roi,
                                                           dst.data(), dst.step,
                                                           IppiRect{0, 0, dw + 3, dh + 2}, angle,
                                                           xs + v.dx, ys + v.dy, interp));
                        };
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
                src.buf->fill_random(w * 3 + h * 5 + axis);
                Plane dst(w, h, w + 1);
                auto out_of_place = [&] {
                    ASSERT_EQ(ztStsNoErr, zt_ippiMirror_8u_C1R(src.data(), src.step, dst.data(),
                                                               dst.step, src.size(), axis));
                };
                Plane work(w, h, w + 7);
                auto in_place = [&] {
                    std::memcpy(work.data(), src.data(), src.buf->size());
                    ASSERT_EQ(ztStsNoErr, zt_ippiMirror_8u_C1R(work.data(), work.step, work.data(),
                                                               work.step, work.size(), axis));
                };
                const auto want = run_on(CpuPath::kByte, dst, out_of_place);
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

// The shuffle kernels must take the common scales themselves, not hand every
// unit to the byte code.
TEST(ZtPaths, CommonScalesFitTheShuffleLoads) {
    using zt_internal::Filter;
    for (CpuPath path : zt_test::vector_paths())
        for (Filter f : {Filter::kNearest, Filter::kLinear, Filter::kCubic})
            for (double factor : {2.0 / 3, 1.5, 0.5, 1.0}) {
                const int src_w = 1920, n = int(src_w * factor);
                std::vector<zt_internal::SamplePos> pos(n);
                const zt_internal::AxisMap map(factor, 0);
                for (int i = 0; i < n; ++i) pos[i] = map.at(i);
                zt_internal::AxisTable t;
                zt_internal::build_axis(t, f, pos.data(), n, src_w);
                zt_internal::GatherPlan plan;
                const bool built = zt_internal::build_gather_plan(
                    plan, t, f == Filter::kNearest ? src_w : src_w + 32, path);
                ASSERT_EQ(built, path >= CpuPath::kSsse3);  // SSE2 has no gathering kernel
                if (!built) continue;
                int fitting = 0;
                for (auto v : plan.fits) fitting += v;
                // Only the last unit may reach past the end of the row.
                EXPECT_GE(fitting, plan.units - 1)
                    << "path " << cpu_path_name(path) << " factor " << factor;
            }
}

}  // namespace
