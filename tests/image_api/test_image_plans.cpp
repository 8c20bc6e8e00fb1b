// The imaging library's plan cache under banded calls: once a frame has been
// resized, the same frame again builds no plan on any band count, and a frame
// cut into many bands builds about as many plans as one cut into two (the
// bands share their rows plan). Builds are counted, not timed: threads that
// miss the same plan at once each build it.
#include <gtest/gtest.h>

#include <vector>

#include "DataProcess_Resize.h"
#include "ImageApi/image_bands.h"
#include "image_frame.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "vframe_image.h"
#include "yv12_frame.h"
#include "zt_plan.h"

namespace {

using image_test::Frame;

class PlansOfBands : public testing::Test {
protected:
    void SetUp() override { vframe_internal::set_image_band_work_for_testing(0); }
    void TearDown() override {
        vframe_internal::set_image_band_work_for_testing(-1);
        SetThreadCount(2);
    }
};

long long builds() { return zt_internal::plan_cache_stats().builds; }

// Every filter in both grids, shrinks and enlargements (the centre grid's
// leading rows and columns among them), odd sizes and a crop; each on 1 to 16
// bands: the second frame builds nothing, and the first one keeps at most two
// plans more than on two bands.
TEST_F(PlansOfBands, AWarmFrameBuildsNoPlanOnAnyBandCount) {
    struct Geometry {
        int sw, sh, dw, dh;
        bool crop;
    };
    const Geometry geometries[] = {
        {640, 360, 320, 180, false}, {427, 241, 213, 120, false}, {640, 480, 426, 240, true},
        {160, 90, 480, 270, false},  {225, 131, 301, 197, false}, {320, 180, 200, 180, false},
    };
    const int filters[] = {VFRAME_FILTER_NEAREST, VFRAME_FILTER_BILINEAR, VFRAME_FILTER_CUBIC,
                           VFRAME_FILTER_AREA};
    for (const Geometry& g : geometries)
        for (int filter : filters)
            for (unsigned grid : {0u, static_cast<unsigned>(VFRAME_GRID_CORNER)}) {
                Frame src(g.sw, g.sh, {0, 3, 1}, 5), dst(g.dw, g.dh, {2, 0, 4});
                vframe_image s = src.image(), d = dst.image();
                const vframe_rect crop{3, 1, g.sw - 8, g.sh - 5};
                const vframe_rect* c = g.crop ? &crop : nullptr;
                int two_bands = 0;
                for (int b = 1; b <= 16; ++b) {
                    SCOPED_TRACE(testing::Message() << g.sw << "x" << g.sh << " to " << g.dw << "x"
                                                    << g.dh << " filter " << filter << " grid "
                                                    << grid << ", " << b << " bands");
                    const unsigned flags = grid | VFRAME_THREADS(b);
                    zt_internal::plan_cache_clear_for_testing();
                    ASSERT_EQ(vframe_scale(&s, c, &d, filter, flags), VFRAME_OK);
                    const long long first = builds();
                    ASSERT_EQ(vframe_scale(&s, c, &d, filter, flags), VFRAME_OK);
                    EXPECT_EQ(builds(), first) << "plans built by a warm frame";
                    // Plans kept per plane kind (luma, chroma): the columns, the
                    // shared rows, the rows of the edge bands and of the
                    // strips of leading samples; not a plan per band (but for
                    // 1:1 rows, whose every band has a view of its own).
                    const int kept = zt_internal::plan_cache_stats().entries;
                    if (b == 2) two_bands = kept;
                    if (b > 2 && g.sh != g.dh) {
                        EXPECT_LE(kept, two_bands + 2) << "plans kept";
                    }
                }
            }
}

// The entry points' bands (Resize_dispatch with flag 1) on a few pool sizes:
// a warm frame builds nothing either.
TEST_F(PlansOfBands, AWarmResizeDispatchFrameBuildsNoPlan) {
    struct Geometry {
        int sw, sh, dw, dh;
    };
    const Geometry geometries[] = {
        {1280, 720, 640, 360}, {640, 480, 960, 720}, {720, 480, 480, 320}};
    const IMAGE_INTERPOLATION interps[] = {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR,
                                           INTERPOLATION_CONVOLVE, INTERPOLATION_SUPER};
    for (int threads : {2, 4, 8}) {
        SetThreadCount(threads);
        for (const Geometry& g : geometries)
            for (IMAGE_INTERPOLATION interp : interps) {
                SCOPED_TRACE(testing::Message()
                             << g.sw << "x" << g.sh << " to " << g.dw << "x" << g.dh
                             << " interpolation " << interp << ", " << threads << " threads");
                auto src = vframe_test::Yv12Frame::random(g.sw, g.sh, 3);
                vframe_test::Yv12Frame dst(g.dw, g.dh, g.dw);
                const IMG_PARAM S{nullptr, g.sw, g.sh, g.sw, 8, 0, 0, g.sw, g.sh};
                const IMG_PARAM D{nullptr, g.dw, g.dh, g.dw, 8, 0, 0, g.dw, g.dh};
                const auto run = [&] {
                    Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                    src.u.data(), src.v.data(), g.dw, g.sw, S, D, interp, 1);
                };
                run();  // the first call may start the pool and run as one band
                zt_internal::plan_cache_clear_for_testing();
                run();
                const long long first = builds();
                run();
                EXPECT_EQ(builds(), first) << "plans built by a warm frame";
            }
    }
}

}  // namespace
