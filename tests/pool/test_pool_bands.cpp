// Any number of bands: the resize and rotation split into b = 1..16 bands give
// the single-thread bytes, SetThreadCount changes the pool's size between
// batches, and host threads may change it while others run parallel calls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "pool_test_support.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "thread_Parallel/parallel_internal.h"
#include "yv12_frame.h"

using pool_test::Checks;
using pool_test::geometry;

namespace {

using vframe_test::Yv12Frame;

// Both band tests try b = 1 to 16 inclusive. A resize case with full_from set must have room for
// 16 bands, so raising this means checking those cases again.
constexpr int kMaxBands = 16;

// Puts the default count back however a test ends.
struct DefaultCountAfter {
    // IsClampedAndReadsBack expects the count 2 when it begins, so a test that changes the count
    // in the gtest process itself declares one of these. Being a destructor, it also runs when an
    // ASSERT leaves the test early.
    ~DefaultCountAfter() { SetThreadCount(2); }
};

// The region starts at (0, 0) and covers the plane, so region and plane sizes agree.
IMG_PARAM whole(int w, int h) { return geometry(w, h, 0, 0, w, h); }

struct ResizeCase {
    const char* name;
    IMG_PARAM S, D;
    // The band test only asks whether this is nonzero; the 1 in the table works as a flag and not
    // as a first band count.
    int full_from;  // every b up to 16 gives b bands (0: not asserted)
};

// Whole frames at the usual ratios, regions, odd sizes, enlargements, and
// ratios with long periods or none inside the frame.
const ResizeCase kResizeCases[] = {
    {"1080 to 720", whole(96, 1080), whole(64, 720), 1},
    {"2160 to 1080", whole(64, 2160), whole(32, 1080), 1},
    {"1080 to 2160", whole(32, 1080), whole(64, 2160), 1},
    {"720 to 1080", whole(48, 720), whole(72, 1080), 1},
    {"same height", whole(40, 270), whole(33, 270), 1},
    {"3 to 1", whole(30, 330), whole(20, 110), 0},
    {"1 to 3", whole(20, 110), whole(30, 330), 0},
    {"letter-box", geometry(96, 108, 0, 14, 96, 80), geometry(64, 72, 0, 6, 64, 60), 0},
    {"uncentred regions", geometry(60, 120, 3, 10, 51, 80), geometry(50, 90, 5, 4, 41, 84), 0},
    {"odd sizes", geometry(45, 107, 3, 5, 37, 97), geometry(31, 71, 1, 3, 27, 61), 0},
    {"odd destination top", whole(40, 108), geometry(30, 72, 0, 11, 30, 48), 0},
    {"cubic enlargement of rows", whole(24, 56), whole(48, 112), 0},
    {"ratio 107 to 72", whole(24, 107), whole(24, 72), 0},
    {"ratio 61 to 97", whole(20, 61), whole(20, 97), 0},
    {"source region leaving the plane", geometry(40, 100, 0, 30, 40, 80), whole(30, 60), 0},
    {"four destination rows", whole(30, 40), whole(20, 4), 0},
};

const IMAGE_INTERPOLATION kInterps[] = {INTERPOLATION_DEFAULT, INTERPOLATION_NEAREST,
                                        INTERPOLATION_BILINEAR, INTERPOLATION_CONVOLVE,
                                        INTERPOLATION_SUPER};

// Runs the records of b bands one after another here: the bytes of a band do
// not depend on the thread that runs it.
void resize_in_bands(const ResizeCase& k, IMAGE_INTERPOLATION interp, int b, const Yv12Frame& src,
                     Yv12Frame& dst, size_t* bands) {
    // b is only a request: the number of records that comes back may be smaller, and the caller
    // gets it through bands. The source casts are there because the interface takes non-const
    // pointers.
    auto records = vframe_internal::resize_band_records(
        dst.y.data(), dst.u.data(), dst.v.data(), const_cast<unsigned char*>(src.y.data()),
        const_cast<unsigned char*>(src.u.data()), const_cast<unsigned char*>(src.v.data()),
        dst.pitch, src.pitch, k.S, k.D, interp, b);
    *bands = records.size();
    // Each record goes through the callback in turn on the calling thread, so a mismatch points to
    // the split or to a band's arithmetic and not to a race.
    for (auto& r : records) Resize_YUYV_Parallel_callback(&r);
}

TEST(ResizeBands, EveryBandCountGivesTheSingleThreadBytes) {
    for (const ResizeCase& k : kResizeCases) {
        // The fixed seed makes a failure repeatable, and one source serves the reference and all
        // band counts.
        const Yv12Frame src = Yv12Frame::random(k.S.width, k.S.height, 77);
        for (IMAGE_INTERPOLATION interp : kInterps) {
            Yv12Frame ref(k.D.width, k.D.height, k.D.width);
            // Reference and output start from the same filler. Where a case has a destination
            // region smaller than its plane, such as the letter-box one, the bytes around it then
            // agree unless one of the two runs treats them differently.
            ref.fill(0x5A);
            Resize_dispatch_SThread(
                ref.y.data(), ref.u.data(), ref.v.data(), const_cast<unsigned char*>(src.y.data()),
                const_cast<unsigned char*>(src.u.data()), const_cast<unsigned char*>(src.v.data()),
                ref.pitch, src.pitch, k.S, k.D, interp);
            for (int b = 1; b <= kMaxBands; ++b) {
                SCOPED_TRACE(testing::Message()
                             << k.name << ", interpolation " << int(interp) << ", b " << b);
                Yv12Frame dst(k.D.width, k.D.height, k.D.width);
                dst.fill(0x5A);
                size_t bands = 0;
                resize_in_bands(k, interp, b, src, dst, &bands);
                EXPECT_GE(bands, 1u);
                // Fewer bands than asked is a valid answer: 6 destination rows asked for 4 bands
                // give 3, and 107 to 72 rows gives a single band.
                EXPECT_LE(bands, static_cast<size_t>(b));
                if (k.full_from) {
                    EXPECT_EQ(bands, static_cast<size_t>(b));
                }
                EXPECT_TRUE(dst == ref);
            }
        }
    }
}

// Bands start on rows the whole-frame mapping puts on a source row (luma and
// chroma), and are balanced: 2160 to 1080 rows has period 1, chroma period 2.
TEST(ResizeBands, BoundsOfWorkedExamples) {
    struct Case {
        const char* name;
        IMG_PARAM S, D;
        int b;
        // Band starts followed by the end, so n bands have n + 1 entries. Rows count from the top
        // of the destination region: the letter-box case ends at 600, its region's height,
        // although the region begins at row 60.
        std::vector<int> bounds;
    };
    // First case: a share is 1080 / 8 = 135 rows and starts fall on even rows, so 135 lies midway
    // between 134 and 136 and the later one wins. Second case: a share is 45 with starts every 4
    // rows, so 45 goes to 44, while 90, midway between 88 and 92, goes to 92. With 6 rows the only
    // even starts are 0, 2 and 4, hence three bands.
    const Case cases[] = {
        {"2160 to 1080, 8 bands",
         whole(3840, 2160),
         whole(1920, 1080),
         8,
         {0, 136, 270, 406, 540, 676, 810, 946, 1080}},
        // Of two starts equally near a band's share, the later one.
        {"1080 to 720, 16 bands (period 4 rows)",
         whole(1920, 1080),
         whole(1280, 720),
         16,
         {0, 44, 92, 136, 180, 224, 272, 316, 360, 404, 452, 496, 540, 584, 632, 676, 720}},
        {"107 to 72 rows: no exact row inside", whole(192, 107), whole(128, 72), 4, {0, 72}},
        {"letter-box, 3 bands",
         geometry(1920, 1080, 0, 140, 1920, 800),
         geometry(1280, 720, 0, 60, 1280, 600),
         3,
         {0, 198, 402, 600}},
        {"6 destination rows cannot hold 4 bands", whole(64, 12), whole(64, 6), 4, {0, 2, 4, 6}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(vframe_internal::resize_band_bounds(k.S, k.D, k.b), k.bounds) << k.name;
}

// The size of the turned picture, that is, of the destination.
struct RotateCase {
    int w, h;
};

TEST(RotateBands, EveryBandCountGivesTheSingleThreadBytes) {
    // Besides ordinary sizes there are odd ones and a single row, all below or not divisible by
    // many of the band counts.
    const RotateCase cases[] = {{16, 120}, {13, 97}, {6, 9}, {7, 1}, {10, 33}};
    for (const RotateCase& k : cases) {
        for (int angle : {90, 180, 270}) {
            const bool quarter = angle != 180;
            // A quarter turn swaps the sides: a 16x120 result at 90 comes from a 120x16 source. sw
            // is also passed on as the source pitch.
            const int sw = quarter ? k.h : k.w, sh = quarter ? k.w : k.h;
            const Yv12Frame src = Yv12Frame::random(sw, sh, 5);
            // The pitch is three bytes more than the width, so code that confuses the two puts its
            // rows in the wrong place.
            Yv12Frame ref(k.w, k.h, k.w + 3);
            ref.fill(0xA5);
            Rotate_dispatch_SThread(
                ref.y.data(), ref.u.data(), ref.v.data(), const_cast<unsigned char*>(src.y.data()),
                const_cast<unsigned char*>(src.u.data()), const_cast<unsigned char*>(src.v.data()),
                ref.pitch, sw, k.w, k.h, angle);
            for (int b = 1; b <= kMaxBands; ++b) {
                SCOPED_TRACE(testing::Message()
                             << k.w << "x" << k.h << " at " << angle << ", b " << b);
                Yv12Frame dst(k.w, k.h, k.w + 3);
                dst.fill(0xA5);
                auto records = vframe_internal::rotate_band_records(
                    dst.y.data(), dst.u.data(), dst.v.data(),
                    const_cast<unsigned char*>(src.y.data()),
                    const_cast<unsigned char*>(src.u.data()),
                    const_cast<unsigned char*>(src.v.data()), dst.pitch, sw, k.w, k.h, angle, b);
                // Unlike the resize, the rotation gives exactly b records however small the
                // picture is. A 7x1 picture has 7 luma samples, so with b = 16 there are records
                // left without one of their own, and running them must do no harm.
                ASSERT_EQ(records.size(), static_cast<size_t>(b));
                for (auto& r : records) DECODE_YUYV_Parallel_callback(&r);
                EXPECT_TRUE(dst == ref);
            }
        }
    }
}

// ---- the thread count -----------------------------------------------------------

TEST(ThreadCount, IsClampedAndReadsBack) {
    DefaultCountAfter restore;
    // Holds only while the tests that ran earlier in this process have put the default back.
    EXPECT_EQ(GetThreadCount(), 2);
    // Pairs of requested count and resulting count. The range is 1 to 64: -5 becomes 1 and 65
    // becomes 64.
    const int cases[][2] = {{0, 1},   {-5, 1},  {1, 1},        {7, 7},
                            {64, 64}, {65, 64}, {1 << 30, 64}, {2, 2}};
    for (const auto& k : cases) {
        EXPECT_EQ(SetThreadCount(k[0]), k[1]) << k[0];
        EXPECT_EQ(GetThreadCount(), k[1]) << k[0];
    }
}

// A resize and a rotation through Resize_dispatch / Rotate_dispatch.
struct Frames {
    // The constructor makes the expected frames with the single-thread functions, which must not
    // start the pool: a test below takes its base thread count after building a Frames and then
    // expects one thread more from the first parallel call.
    ResizeCase rk{"1080 to 720", whole(96, 1080), whole(64, 720), 1};
    Yv12Frame src = Yv12Frame::random(96, 1080, 3);
    // The 96x1080 source turned by 270 is 1080 wide and 96 high.
    Yv12Frame resized{64, 720, 64}, turned{1080, 96, 1080};
    Frames() {
        Resize_dispatch_SThread(resized.y.data(), resized.u.data(), resized.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), 64, 96, rk.S, rk.D,
                                INTERPOLATION_BILINEAR);
        Rotate_dispatch_SThread(turned.y.data(), turned.u.data(), turned.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), 1080, 96, 1080, 96, 270);
    }
    // Writes only to its own output frame and just reads src and resized, so several threads can
    // call it on one Frames. The final argument 1 asks for the parallel path.
    bool resize_ok() {
        Yv12Frame out(64, 720, 64);
        out.fill(1);
        Resize_dispatch(out.y.data(), out.u.data(), out.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), 64, 96, rk.S, rk.D, INTERPOLATION_BILINEAR, 1);
        return out == resized;
    }
    bool rotate_ok() {
        Yv12Frame out(1080, 96, 1080);
        out.fill(1);
        Rotate_dispatch(out.y.data(), out.u.data(), out.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), 1080, 96, 1080, 96, 270, 1);
        return out == turned;
    }
};

// A new count stops the idle pool at once; the next parallel call runs alone
// and starts the new number of workers, which the calls after it use.
TEST(ThreadCount, AStartedPoolTakesTheNewCountAtTheNextParallelCall) {
    // The test needs an unstarted pool and a thread count that other tests have not disturbed, so
    // it runs in a process of its own. The returned text lists the failures.
    pool_test::expect_in_fresh_process([] {
        Checks c;
        Frames f;
        const int threads_before = pool_test::thread_count_of_process();
        c.expect(f.resize_ok(), "first call");
        // best_work_count includes the calling thread, so 2 means one worker.
        c.expect(CWorkThreadPool::best_work_count() == 2, "default: one worker");
        c.expect(pool_test::thread_count_of_process() == threads_before + 1, "one thread");
        // The sequence grows and shrinks the pool, and passes through 1, where no worker is
        // started at all.
        for (int n : {5, 1, 3, 8, 2}) {
            const std::string at = "count " + std::to_string(n) + ": ";
            c.expect(SetThreadCount(n) == n, at + "set");
            // A stopped pool reports 1, the caller alone, whatever n was just set.
            c.expect(CWorkThreadPool::best_work_count() == 1, at + "workers stopped");
            // An ended thread may take a moment to leave the process's count, so this waits for
            // the number to settle.
            c.expect(pool_test::thread_count_settling_at(threads_before) == threads_before,
                     at + "threads ended");
            c.expect(f.rotate_ok(), at + "the call that starts the pool");
            c.expect(CWorkThreadPool::best_work_count() == n, at + "started with the new count");
            // The caller is one of the n threads: a count of 5 adds 4 threads and a count of 1
            // adds none.
            c.expect(pool_test::thread_count_of_process() == threads_before + n - 1,
                     at + "threads started");
            c.expect(f.resize_ok() && f.rotate_ok(), at + "later calls");
            // Had the repeated call stopped the workers, best_work_count would have dropped to 1;
            // for n = 1 the two outcomes look alike.
            c.expect(SetThreadCount(n) == n && CWorkThreadPool::best_work_count() == n,
                     at + "the same count again keeps the pool");
        }
        return c.failures;
    });
}

// A job that changes the count: its batch finishes on the old workers, and
// the workers stop once it is over.
TEST(ThreadCount, AChangeDuringABatchWaitsForItsEnd) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        SetThreadCount(4);
        // An empty batch starts the pool without running a job, so the batch below already finds
        // its workers waiting.
        CWorkThreadPool::work_execute([](void*) {}, nullptr, 0);
        std::atomic<int> ran{0};
        struct Arg {
            std::atomic<int>* ran;
            int index;
        };
        // ptrs holds addresses of these elements, so args must not grow once they are taken. Both
        // vectors outlive the batch because work_execute returns after its jobs are done.
        std::vector<Arg> args{{&ran, 0}, {&ran, 1}, {&ran, 2}, {&ran, 3}};
        std::vector<void*> ptrs{&args[0], &args[1], &args[2], &args[3]};
        CWorkThreadPool::work_execute(
            [](void* p) {
                Arg* a = static_cast<Arg*>(p);
                if (a->index == 2) SetThreadCount(2);
                // The pause keeps jobs under way after the count has changed, which is the moment
                // being tested.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                a->ran->fetch_add(1);
            },
            ptrs.data(), 4);
        c.expect(ran.load() == 4, "every job of the batch ran");
        // The value is 1 and not 2: the old workers are gone and the new ones start only with the
        // next parallel call.
        c.expect(CWorkThreadPool::best_work_count() == 1, "stopped after the batch");
        Frames f;
        // The first resize starts the pool with the new count and the second one uses its worker.
        c.expect(f.resize_ok() && f.resize_ok(), "resizes after the change");
        c.expect(CWorkThreadPool::best_work_count() == 2, "two threads now");
        return c.failures;
    });
}

// Host threads change the count at random while others run parallel resizes
// and rotations: every frame equals the single-thread frame.
TEST(ThreadCount, ChangedFromSeveralThreadsWhileOthersResize) {
    DefaultCountAfter restore;
    Frames f;
    const int rounds = pool_test::kSanitized ? 8 : 60;
    std::atomic<bool> done{false};
    // Each host thread writes only its own element, and the vector is read after the hosts have
    // been joined, so it needs no lock.
    std::vector<int> mismatches(3, 0);
    std::vector<std::thread> hosts;
    for (int t = 0; t < 3; ++t) {
        hosts.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // Neighbouring hosts begin with different operations, and each host alternates, so
                // resizes and rotations compete for the pool.
                const bool ok = (t + i) % 2 == 0 ? f.resize_ok() : f.rotate_ok();
                if (!ok) ++mismatches[t];
            }
        });
    }
    std::vector<std::thread> changers;
    for (int t = 0; t < 2; ++t) {
        changers.emplace_back([&, t] {
            // Fixed, different seeds give the two changers different sequences of counts.
            std::mt19937 rng(static_cast<std::uint32_t>(t + 1));
            while (!done.load()) {
                const int n = 1 + static_cast<int>(rng() % 8);
                if (SetThreadCount(n) != n) return;
                (void)GetThreadCount();
                (void)CWorkThreadPool::best_work_count();
                std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 800));
            }
        });
    }
    // The order matters: changers loop until done is set, so joining them before that would wait
    // forever, and setting it before the hosts finish would end the changes too early.
    for (std::thread& h : hosts) h.join();
    done.store(true);
    for (std::thread& c : changers) c.join();
    EXPECT_EQ(mismatches, std::vector<int>(3, 0));
    // With the changers gone this count stays. The first resize may only start the pool; after the
    // second, the number of threads must be 3.
    SetThreadCount(3);
    EXPECT_TRUE(f.resize_ok());
    EXPECT_TRUE(f.resize_ok());
    EXPECT_EQ(CWorkThreadPool::best_work_count(), 3) << "the last count is the one in force";
}

// Batches of every size, back to back and with pauses shorter and longer
// than the workers' spin: every job runs once, and the pool stays in step
// with workers that wake by spinning and workers that wake from their read.
TEST(ThreadCount, BatchesWithAndWithoutPausesRunEveryJobOnce) {
    DefaultCountAfter restore;
    SetThreadCount(4);
    CWorkThreadPool::work_execute([](void*) {}, nullptr, 0);
    ASSERT_EQ(CWorkThreadPool::best_work_count(), 4);
    std::mt19937 rng(11);
    // Atomics cannot be moved, so the vector gets its full size here; args keeps pointers to its
    // elements.
    std::vector<std::atomic<int>> hits(8);
    std::vector<void*> args(8);
    for (size_t i = 0; i < args.size(); ++i) args[i] = &hits[i];
    const int rounds = pool_test::kSanitized ? 300 : 3000;
    long long expected = 0;
    for (int r = 0; r < rounds; ++r) {
        // With 4 threads, sizes 1 to 8 cover batches that leave workers without a job and batches
        // with more jobs than threads.
        const int n = 1 + static_cast<int>(rng() % 8);
        CWorkThreadPool::work_execute(
            [](void* p) {
                std::atomic<int>* h = static_cast<std::atomic<int>*>(p);
                h->fetch_add(1);
                // Busy waiting for 20 microseconds makes a job long enough for the workers to take
                // part, without putting the thread to sleep.
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
                while (std::chrono::steady_clock::now() < until) {
                }
            },
            args.data(), n);
        expected += n;
        // Two of the four draws add no pause, so about half of the batches follow directly on the
        // one before.
        switch (rng() % 4) {
            case 0: std::this_thread::sleep_for(std::chrono::microseconds(10)); break;
            case 1: std::this_thread::sleep_for(std::chrono::microseconds(200)); break;
            default: break;
        }
    }
    long long total = 0;
    // A batch of n adds one to each of the first n counters, so a batch of 3 raises the total by
    // 3. A lost job leaves the sum short and a repeated one makes it too large.
    for (auto& h : hits) total += h.load();
    EXPECT_EQ(total, expected);
}

}  // namespace
