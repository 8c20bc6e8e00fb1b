// Plane calls from two host threads at once, each with a thread count of its
// own: both get the bytes of the call on one thread, the pool grows to the
// largest count asked for and the host's count stays as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ImageApi/image_bands.h"
#include "image_frame.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "vframe_image.h"

namespace {

using image_test::Frame;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 40;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int kRounds = 40;
#else
constexpr int kRounds = 300;
#endif
#else
constexpr int kRounds = 300;
#endif

TEST(ImagePool, TwoHostThreadsWithCountsOfTheirOwnGetTheirBytes) {
    vframe_internal::set_image_band_work_for_testing(0);  // bands on a small frame
    Frame src(67, 45, {1, 2, 3}, 9);
    vframe_image s = src.image();
    const vframe_rect crop{3, 1, 61, 43};

    // Each host thread turns the frame and resizes it, rounds on end.
    struct Expected {
        std::vector<unsigned char> turned, scaled;
    };
    const auto one_round = [&](Frame& turned, Frame& scaled, unsigned flags) {
        vframe_image t = turned.image(), d = scaled.image();
        return vframe_rotate(&s, &t, 90, flags) == VFRAME_OK &&
               vframe_scale(&s, &crop, &d, VFRAME_FILTER_AREA, flags) == VFRAME_OK;
    };
    Frame turned0(45, 67), scaled0(29, 20);
    ASSERT_TRUE(one_round(turned0, scaled0, 0));
    const Expected want{turned0.samples(), scaled0.samples()};

    std::atomic<int> wrong{0};
    const auto host = [&](int threads) {
        Frame turned(45, 67), scaled(29, 20);
        for (int i = 0; i < kRounds; ++i) {
            turned.fill(0);
            scaled.fill(0);
            if (!one_round(turned, scaled, VFRAME_THREADS(threads)) ||
                turned.samples() != want.turned || scaled.samples() != want.scaled)
                wrong.fetch_add(1);
        }
    };
    std::thread a(host, 3), b(host, 7);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0) << "rounds with other bytes";

    // With the pool free, a call for seven threads finds workers for them.
    Frame turned(45, 67), scaled(29, 20);
    EXPECT_TRUE(one_round(turned, scaled, VFRAME_THREADS(7)));
    EXPECT_EQ(g_work_thread_pool.workers.size(), 6u);
    EXPECT_EQ(GetThreadCount(), 2);
    EXPECT_EQ(CWorkThreadPool::best_work_count(), 2);
    vframe_internal::set_image_band_work_for_testing(-1);
}

}  // namespace
