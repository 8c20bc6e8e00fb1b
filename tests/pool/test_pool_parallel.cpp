// The parallel resize and rotation: band records of the worked examples, and
// output equal to the single-thread path byte for byte.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "DataProcess_Resize.h"
#include "guarded_buffer.h"
#include "yv12_frame.h"
#include "DataProcess_Rotate.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "pool_test_support.h"
#include "thread_Parallel/parallel_internal.h"

using pool_test::Checks;
using pool_test::geometry;

namespace {

using vframe_test::Chroma;
using vframe_test::Yv12Frame;

// A frame of the given pitch, every byte `fill`.
Yv12Frame filled(int w, int h, int pitch, unsigned char fill) {
    Yv12Frame f(w, h, pitch);
    f.fill(fill);
    return f;
}

// The empty batch runs no job and is there to bring the pool up. Tests that compare bands call it
// first, because the parallel call that itself starts the pool runs as one band, and the
// comparison would then say nothing about a seam. The ASSERT leaves only this helper on failure,
// so the calling test still goes on.
void start_pool() {
    CWorkThreadPool::work_execute([](void*) {}, nullptr, 0);
    ASSERT_EQ(CWorkThreadPool::best_work_count(), 2);
}

// Counts the tokens the worker reads: a call that woke the worker for a band
// shows here.
std::atomic<int> g_tokens{0};
// Counts successful reads, not bytes, so a batch that wakes the worker with one token adds one. A
// read that fails or returns end of file adds nothing. It runs on the worker while the test thread
// loads the counter, hence the atomic.
ssize_t read_counting(int fd, void* buf, size_t n) {
    const ssize_t r = read(fd, buf, n);
    if (r > 0) g_tokens.fetch_add(1);
    return r;
}

// Counts the batches that reach the worker of the started pool from here on:
// each wakes it with one token. The worker may be parked in a read begun
// before the counting read was set; one batch of two brings it to a counted one.
class WorkerWakeUps {
public:
    // Needs a pool that is already running, so construct it after start_pool(). The warm-up batch
    // may or may not be counted, depending on where the worker was parked; taking base_ after it
    // removes that uncertainty from count().
    WorkerWakeUps() {
        vframe_internal::set_pool_read_for_testing(read_counting);
        void* args[2] = {};
        CWorkThreadPool::work_execute([](void*) {}, args, 2);
        base_ = g_tokens.load();
    }
    // Takes read_counting out of the process-wide hook again, so later tests in the same process
    // do not go on feeding g_tokens.
    ~WorkerWakeUps() { vframe_internal::set_pool_read_for_testing(nullptr); }
    // The value is cumulative since construction, not per call: after one banded call it is 1 and
    // stays 1 until the next one.
    int count() const { return g_tokens.load() - base_; }

private:
    int base_ = 0;
};

// ---- rotation -----------------------------------------------------------------

struct RotateCase {
    // The size is that of the destination. For 90 and 270 the source has the two swapped, so {6,
    // 1920, 90} reads a source 1920 wide and 6 high.
    int w, h, angle;
    int dst_pad;  // bytes after each destination row
};

// Builds one random source and turns it twice, through the flagged entry and through the
// single-thread one, into two frames that start out identical. The frames are rebuilt on each
// call, so nothing carries over between cases. The seed comes from the case alone, so runs that
// differ only in fill or flag read the same source.
void rotate_both_ways(const RotateCase& k, int flag, unsigned char fill, Yv12Frame& par,
                      Yv12Frame& ref) {
    const bool quarter = k.angle == 90 || k.angle == 270;
    const int sw = quarter ? k.h : k.w, sh = quarter ? k.w : k.h;
    Yv12Frame src = filled(sw, sh, sw, 0);  // packed: a quarter turn takes Ps as the row length
    src.fill_random(static_cast<std::uint32_t>(k.w * 7919 + k.h * 31 + k.angle));
    // Destination rows may be longer than the picture: width 13 with 3 bytes of padding gives a
    // pitch of 16. A band that wrote a whole pitch instead of a width would change the padding and
    // break the equality.
    const int pd = k.w + k.dst_pad;
    par = filled(k.w, k.h, pd, fill);
    ref = filled(k.w, k.h, pd, fill);
    Rotate_dispatch(par.y.data(), par.u.data(), par.v.data(), src.y.data(), src.u.data(),
                    src.v.data(), pd, sw, k.w, k.h, k.angle, flag);
    Rotate_dispatch_SThread(ref.y.data(), ref.u.data(), ref.v.data(), src.y.data(), src.u.data(),
                            src.v.data(), pd, sw, k.w, k.h, k.angle);
}

// Thirty-six small-width cases plus three full-size ones. The heights are picked for the seam,
// which has to lie on an even row so that the half-height chroma planes split too: 9 rows at 180
// become 4 and 5, 7 rows at 270 become 4 and 3, and a single row leaves the first band empty.
std::vector<RotateCase> rotate_cases() {
    std::vector<RotateCase> cases;
    for (int angle : {90, 180, 270})
        for (int h : {1920, 1080, 10, 9, 7, 1})
            for (int w : {6, 13}) cases.push_back({w, h, angle, w == 13 ? 3 : 0});
    cases.push_back({1080, 1920, 90, 0});
    cases.push_back({1920, 1080, 180, 0});
    cases.push_back({1080, 1920, 270, 0});
    return cases;
}

// Two fills: equal frames for both show the same bytes written and the same
// bytes (the row padding) left alone.
TEST(ParallelRotate, EqualsTheSingleThreadPathAtEveryHeightAndAngle) {
    start_pool();
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    for (const RotateCase& k : rotate_cases()) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " at " << k.angle);
        // One fill is not enough: a pixel the bands skip and the reference sets to 0 would go
        // unnoticed over 0x00, but it shows over 0xFF.
        for (unsigned char fill : {0x00, 0xFF}) {
            rotate_both_ways(k, 1, fill, par, ref);
            ASSERT_TRUE(par == ref) << "fill " << int(fill);
        }
    }
}

// Flags other than 1 give no band to the worker; flag 1 gives it one.
TEST(ParallelRotate, OtherFlagsTakeTheSingleThreadPath) {
    start_pool();
    // Created after the pool is up and before the first call under test, so its own warm-up batch
    // is not counted against the flags.
    WorkerWakeUps woken;
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    const RotateCase cases[] = {{13, 9, 90, 3}, {6, 7, 180, 0}, {13, 10, 270, 1}};
    for (int flag : {0, 2, -1}) {
        for (const RotateCase& k : cases) {
            SCOPED_TRACE(testing::Message() << "flag " << flag << " angle " << k.angle);
            rotate_both_ways(k, flag, 0x5A, par, ref);
            EXPECT_TRUE(par == ref);
            // The count covers all calls so far, so a single band on the worker fails this check
            // for the remaining cases too.
            EXPECT_EQ(woken.count(), 0) << "a band ran on the worker";
        }
    }
    // The counterpart of the zero checks: without a call that does raise the count, a counter that
    // had stopped working would pass the loop above. Nine rows make two bands; the caller keeps
    // one and the worker is woken once for the other.
    rotate_both_ways(cases[0], 1, 0x5A, par, ref);
    EXPECT_TRUE(par == ref);
    EXPECT_EQ(woken.count(), 1) << "flag 1 split the frame";
}

// Angles are not normalised: 0 and 360 do not copy the picture, and -90 is not taken as 270. Flag
// 1 on a started pool sends these angles down the banded path, and the destination is as large as
// the source.
TEST(ParallelRotate, AnAngleOtherThanARightAngleWritesNothing) {
    start_pool();
    Yv12Frame src = filled(16, 10, 16, 0);
    src.fill_random(3);
    for (int angle : {45, 0, 360, -90}) {
        Yv12Frame dst = filled(16, 10, 16, 0x77);
        const Yv12Frame untouched = dst;
        Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), 16, 16, 16, 10, angle, 1);
        EXPECT_TRUE(dst == untouched) << "angle " << angle;
    }
}

// Every plane of source and destination in a buffer of its own that ends at
// (or starts right after) an inaccessible page: a band that reads or writes
// outside the caller's planes faults.
TEST(ParallelRotate, BandsStayInsideThePlanes) {
    start_pool();
    const RotateCase cases[] = {{6, 9, 90, 0},     {13, 10, 90, 0},      {6, 7, 270, 0},
                                {13, 1, 270, 0},   {6, 9, 180, 0},       {13, 1, 180, 0},
                                {64, 1920, 90, 0}, {1080, 1920, 270, 0}, {1920, 1080, 180, 0}};
    using GB = vframe_test::GuardedBuffer;
    for (const RotateCase& k : cases) {
        for (GB::Placement at : {GB::kEndAtGuard, GB::kStartAfterGuard}) {
            SCOPED_TRACE(testing::Message()
                         << k.w << "x" << k.h << " at " << k.angle
                         << (at == GB::kEndAtGuard ? ", end" : ", start") << " at a guard page");
            // The shorter test is enough here because the table holds only 90, 180 and 270.
            const bool quarter = k.angle != 180;
            const int sw = quarter ? k.h : k.w, sh = quarter ? k.w : k.h;
            // The pitch equals the width, so there is no padding between the last pixel of a row
            // and the next row, and the last pixel of the last row is the last byte of the plane.
            // Overrunning by one byte therefore meets the guard page at once.
            Yv12Frame src(sw, sh, sw, Chroma::kRoundedUp, at);
            Yv12Frame dst(k.w, k.h, k.w, Chroma::kRoundedUp, at);
            src.fill_random(1);
            dst.fill(0);
            // The reference is written to ordinary memory, since the bands are what is being
            // tested. The single-thread call still reads the guarded source, so a read outside it
            // would fault there as well.
            Yv12Frame ref = filled(k.w, k.h, k.w, 0);
            Rotate_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                            src.v.data(), k.w, sw, k.w, k.h, k.angle, 1);
            Rotate_dispatch_SThread(ref.y.data(), ref.u.data(), ref.v.data(), src.y.data(),
                                    src.u.data(), src.v.data(), k.w, sw, k.w, k.h, k.angle);
            EXPECT_TRUE(dst == ref);
        }
    }
}

// Band records of the worked examples, as offsets from the frame's planes.
struct RotateBand {
    // Offsets are in bytes, and dst_c and src_c each hold for both U and V. They are signed
    // because the source of a later band can lie before the start of the plane. hk is the number
    // of destination rows in the band.
    ptrdiff_t dst_y, dst_c, src_y, src_c;
    int hk;
};

// Compares the records without running them, so no pixel is read or written and the memory needs
// no content. Pd, Ps, w and angle have to be the same in each band; only the plane pointers and hk
// may differ.
void expect_rotate_bands(int Pd, int Ps, int w, int h, int angle, int b,
                         const std::vector<RotateBand>& want) {
    std::vector<unsigned char> arena(64 << 20);
    // The planes start 16 MB into the arena so that negative source offsets still point into the
    // same allocation. Plane starts are 2 or 4 MB apart, enough for a 1920x1080 luma plane of
    // 2,073,600 bytes.
    unsigned char* base = arena.data() + (16 << 20);
    unsigned char *dY = base, *dU = base + (4 << 20), *dV = base + (6 << 20);
    unsigned char *sY = base + (8 << 20), *sU = base + (12 << 20), *sV = base + (14 << 20);
    const auto bands =
        vframe_internal::rotate_band_records(dY, dU, dV, sY, sU, sV, Pd, Ps, w, h, angle, b);
    // Has to stop on a mismatch, because the loop indexes bands by the length of want.
    ASSERT_EQ(bands.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "band " << k);
        const Rotate_YV12_Parallel_WorkData& r = bands[k];
        EXPECT_EQ(r.dstY - dY, want[k].dst_y);
        EXPECT_EQ(r.dstU - dU, want[k].dst_c);
        EXPECT_EQ(r.dstV - dV, want[k].dst_c);
        EXPECT_EQ(r.srcY - sY, want[k].src_y);
        EXPECT_EQ(r.srcU - sU, want[k].src_c);
        EXPECT_EQ(r.srcV - sV, want[k].src_c);
        EXPECT_EQ(r.hk, want[k].hk);
        EXPECT_EQ(r.Pd, Pd);
        EXPECT_EQ(r.Ps, Ps);
        EXPECT_EQ(r.w, w);
        EXPECT_EQ(r.angle, angle);
    }
}

TEST(ParallelRotate, BandRecordsOfTheWorkedExamples) {
    {
        // The 1920 destination rows split at row 960: 960 * 1080 bytes of luma, and 480 chroma
        // rows of 540. In a quarter turn one destination row comes from one source column, so the
        // source moves by 960 columns and not by rows. For 90 it moves backwards, which puts the
        // second band's source pointer before the plane.
        SCOPED_TRACE("1920x1080 turned by 90");
        expect_rotate_bands(1080, 1920, 1080, 1920, 90, 2,
                            {{0, 0, 0, 0, 960}, {960 * 1080, 480 * 540, -960, -480, 960}});
    }
    {
        // Same seam and same destination offsets as for 90, but here later destination rows take
        // source columns further to the right, so the source offsets are positive.
        SCOPED_TRACE("the same turned by 270");
        expect_rotate_bands(1080, 1920, 1080, 1920, 270, 2,
                            {{0, 0, 0, 0, 960}, {960 * 1080, 480 * 540, 960, 480, 960}});
    }
    {
        // A half turn takes the source rows from the bottom up. The first band writes rows 0 to 3
        // from source rows 5 to 8, so it starts at 5 * 6; in chroma it takes the last 2 of 5 rows
        // and starts at 3 * 3 = 9. The second band has 5 rows and starts at source row 0.
        SCOPED_TRACE("6x9 turned by 180");
        expect_rotate_bands(6, 6, 6, 9, 180, 2, {{0, 0, 5 * 6, 9, 4}, {4 * 6, 2 * 3, 0, 0, 5}});
    }
    {
        // With one band nothing is moved: the source offset is 0 even for a half turn, because the
        // band already covers all 1080 rows.
        SCOPED_TRACE("first parallel call");
        expect_rotate_bands(1920, 1920, 1920, 1080, 180, 1, {{0, 0, 0, 0, 1080}});
    }
    {
        // The only even seam for one row is row 0, so the first band has hk 0. Its source offset,
        // 8 luma and 4 chroma bytes, is one row past the data, which is harmless only because a
        // band of no rows reads nothing. The second band does the whole row.
        SCOPED_TRACE("one row: an empty first band");
        expect_rotate_bands(8, 8, 8, 1, 180, 2, {{0, 0, 8, 4, 0}, {0, 0, 0, 0, 1}});
    }
    {
        // Here the odd row goes the other way: 4 rows first, then 3. The second band starts at 4 *
        // 8 = 32 luma and 2 * 4 = 8 chroma bytes in the destination, and at source column 4, or 2
        // in chroma.
        SCOPED_TRACE("seven rows");
        expect_rotate_bands(8, 8, 8, 7, 270, 2, {{0, 0, 0, 0, 4}, {32, 8, 4, 2, 3}});
    }
    {
        SCOPED_TRACE("angle 45 leaves the sources null");
        // One small buffer can stand for all six planes, as the records are only computed and not
        // run.
        std::vector<unsigned char> buf(64);
        const auto bands =
            vframe_internal::rotate_band_records(buf.data(), buf.data(), buf.data(), buf.data(),
                                                 buf.data(), buf.data(), 4, 4, 4, 4, 45, 2);
        for (const auto& r : bands) {
            EXPECT_EQ(r.srcY, nullptr);
            EXPECT_EQ(r.srcU, nullptr);
            EXPECT_EQ(r.srcV, nullptr);
        }
    }
}

// ---- resize -------------------------------------------------------------------

struct ResizeCase {
    // sw and dw serve as the pitches as well, so the planes are packed. S and D carry the frame
    // size and the region within it, in the order width, height, left, top, region width, region
    // height.
    const char* name;
    int sw, sh;
    IMG_PARAM S;
    int dw, dh;
    IMG_PARAM D;
};

// The resize counterpart of rotate_both_ways. Both destinations cover the full frame and get the
// same fill, so the comparison also checks that the bytes outside the region of D are left alone
// by both paths.
void resize_both_ways(const ResizeCase& k, IMAGE_INTERPOLATION interp, int flag, unsigned char fill,
                      Yv12Frame& par, Yv12Frame& ref) {
    // The source is kept between calls and rebuilt only when the size changes, because filling a
    // 1920x1080 frame for each filter and fill would be slow. The seed depends on the size alone,
    // so a rebuilt frame has the same content. The static is not locked: call this helper from one
    // thread at a time.
    static Yv12Frame src = filled(1, 1, 1, 0);
    if (src.width != k.sw || src.height != k.sh) {
        src = filled(k.sw, k.sh, k.sw, 0);
        src.fill_random(static_cast<std::uint32_t>(k.sw * 131 + k.sh));
    }
    par = filled(k.dw, k.dh, k.dw, fill);
    ref = filled(k.dw, k.dh, k.dw, fill);
    Resize_dispatch(par.y.data(), par.u.data(), par.v.data(), src.y.data(), src.u.data(),
                    src.v.data(), k.dw, k.sw, k.S, k.D, interp, flag);
    Resize_dispatch_SThread(ref.y.data(), ref.u.data(), ref.v.data(), src.y.data(), src.u.data(),
                            src.v.data(), k.dw, k.sw, k.S, k.D, interp);
}

// The plain case with a ratio of 1.5 both ways: two bands take 540 source rows each and write 360.
const ResizeCase kWholeFrame{"whole frame",
                             1920,
                             1080,
                             geometry(1920, 1080, 0, 0, 1920, 1080),
                             1280,
                             720,
                             geometry(1280, 720, 0, 0, 1280, 720)};
// Margins of 140 rows above and below the source region and of 60 around the destination region.
// Both regions are centred, so the middle of each region is also the middle of its frame: 140 +
// 400 = 540 and 60 + 300 = 360.
const ResizeCase kLetterBox{"letter-box",
                            1920,
                            1080,
                            geometry(1920, 1080, 0, 140, 1920, 800),
                            1280,
                            720,
                            geometry(1280, 720, 0, 60, 1280, 600)};

TEST(ParallelResize, WorkedExamplesEqualTheSingleThreadPath) {
    start_pool();
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    for (const ResizeCase* k : {&kWholeFrame, &kLetterBox}) {
        for (IMAGE_INTERPOLATION interp : {INTERPOLATION_DEFAULT, INTERPOLATION_NEAREST,
                                           INTERPOLATION_BILINEAR, INTERPOLATION_CONVOLVE}) {
            SCOPED_TRACE(testing::Message() << k->name << ", interpolation " << int(interp));
            // Null planes will do, since only the number of records is looked at. The check
            // matters for what follows: had the geometry fallen back to one band, the comparison
            // below would pass without having tested a seam.
            ASSERT_EQ(
                vframe_internal::resize_band_records(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, k->dw, k->sw, k->S, k->D, interp, 2)
                    .size(),
                2u);
            for (unsigned char fill : {0x00, 0xFF}) {
                resize_both_ways(*k, interp, 1, fill, par, ref);
                // Planes are compared one by one so that a failure tells luma from chroma, whose
                // seam lies at half the row number and whose row length is half as well.
                EXPECT_TRUE(par.y == ref.y) << "Y, fill " << int(fill);
                EXPECT_TRUE(par.u == ref.u) << "U, fill " << int(fill);
                EXPECT_TRUE(par.v == ref.v) << "V, fill " << int(fill);
            }
        }
    }
}

// Exact geometry beyond the worked examples: up- and downscales, regions, odd
// widths; two bands, the single-thread bytes, for every interpolation.
TEST(ParallelResize, ExactGeometryEqualsTheSingleThreadPathForEveryFilter) {
    start_pool();
    // Each case has region heights that divide into two even halves, such as 56 to 112 (28 and 56
    // rows a band) or 240 to 24 (120 and 12). Rows and columns may scale in opposite directions,
    // since only the rows are split.
    const ResizeCase cases[] = {
        {"upscale", 96, 56, geometry(96, 56, 0, 0, 96, 56), 192, 112,
         geometry(192, 112, 0, 0, 192, 112)},
        {"vertical upscale, horizontal downscale", 191, 40, geometry(191, 40, 0, 0, 191, 40), 67,
         100, geometry(67, 100, 0, 0, 67, 100)},
        {"centred regions", 200, 120, geometry(200, 120, 10, 20, 170, 80), 150, 90,
         geometry(150, 90, 5, 4, 131, 84)},
        {"strong downscale", 320, 240, geometry(320, 240, 0, 0, 320, 240), 40, 24,
         geometry(40, 24, 0, 0, 40, 24)},
    };
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    for (const ResizeCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Asked for the bilinear filter on purpose: the answer depends on the filter, and for a
        // cubic enlargement of the rows it is false although the records below still come out as
        // two bands.
        ASSERT_TRUE(vframe_internal::resize_split_is_exact(k.S, k.D, INTERPOLATION_BILINEAR, 2));
        for (IMAGE_INTERPOLATION interp :
             {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR, INTERPOLATION_CONVOLVE}) {
            // A cubic enlargement of the rows splits with every band seeing the
            // whole source plane, so its first rows read the rows above it.
            EXPECT_EQ(
                vframe_internal::resize_band_records(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, k.dw, k.sw, k.S, k.D, interp, 2)
                    .size(),
                2u);
            for (unsigned char fill : {0x00, 0xFF}) {
                resize_both_ways(k, interp, 1, fill, par, ref);
                EXPECT_TRUE(par == ref) << "interpolation " << int(interp) << " fill " << int(fill);
            }
        }
    }
}

TEST(ParallelResize, BandsStayInsideThePlanes) {
    start_pool();
    const ResizeCase cases[] = {
        kWholeFrame,
        kLetterBox,
        {"small centred regions", 200, 120, geometry(200, 120, 10, 20, 170, 80), 150, 90,
         geometry(150, 90, 5, 4, 131, 84)},
        {"small upscale", 96, 56, geometry(96, 56, 0, 0, 96, 56), 192, 112,
         geometry(192, 112, 0, 0, 192, 112)},
    };
    using GB = vframe_test::GuardedBuffer;
    for (const ResizeCase& k : cases) {
        for (GB::Placement at : {GB::kEndAtGuard, GB::kStartAfterGuard}) {
            for (IMAGE_INTERPOLATION interp :
                 {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR, INTERPOLATION_CONVOLVE}) {
                SCOPED_TRACE(testing::Message()
                             << k.name << (at == GB::kEndAtGuard ? ", end" : ", start")
                             << " at a guard page, interpolation " << int(interp));
                // Packed rows again put the last pixel directly at the guard page. For a resize
                // the filter taps are the risk: near the edges of the picture they want rows and
                // columns that do not exist and have to be clamped, also in a band that starts or
                // ends at the seam.
                Yv12Frame src(k.sw, k.sh, k.sw, Chroma::kRoundedUp, at);
                Yv12Frame dst(k.dw, k.dh, k.dw, Chroma::kRoundedUp, at);
                src.fill_random(4);
                dst.fill(0);
                Yv12Frame ref = filled(k.dw, k.dh, k.dw, 0);
                Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(),
                                src.u.data(), src.v.data(), k.dw, k.sw, k.S, k.D, interp, 1);
                Resize_dispatch_SThread(ref.y.data(), ref.u.data(), ref.v.data(), src.y.data(),
                                        src.u.data(), src.v.data(), k.dw, k.sw, k.S, k.D, interp);
                EXPECT_TRUE(dst == ref);
            }
        }
    }
}

// Geometry the bands cannot cover exactly runs as one band; the output is the
// single-thread output.
TEST(ParallelResize, GeometryTheBandsCannotCoverEqualsTheSingleThreadPath) {
    start_pool();
    // Each entry has at least one size that two bands cannot share. A height of 106 is even, but
    // its half is 53, which is no whole number of chroma rows; a destination region of 70 rows
    // gives 35. A region that starts on row 11 would need chroma row 5.5.
    const ResizeCase cases[] = {
        {"odd source height", 192, 107, geometry(192, 107, 0, 0, 192, 107), 128, 72,
         geometry(128, 72, 0, 0, 128, 72)},
        {"source height not a multiple of 4", 192, 106, geometry(192, 106, 0, 0, 192, 106), 128, 72,
         geometry(128, 72, 0, 0, 128, 72)},
        {"source region height not a multiple of 4", 192, 108, geometry(192, 108, 0, 1, 192, 106),
         128, 72, geometry(128, 72, 0, 0, 128, 72)},
        {"destination region height not a multiple of 4", 192, 108,
         geometry(192, 108, 0, 0, 192, 108), 128, 72, geometry(128, 72, 0, 0, 128, 70)},
        {"odd destination region top", 192, 108, geometry(192, 108, 0, 0, 192, 108), 128, 72,
         geometry(128, 72, 0, 11, 128, 48)},
        {"destination region of 3 rows", 192, 108, geometry(192, 108, 0, 0, 192, 108), 128, 72,
         geometry(128, 72, 0, 0, 128, 3)},
        {"odd frame sizes", 191, 107, geometry(191, 107, 3, 5, 181, 97), 127, 71,
         geometry(127, 71, 1, 3, 121, 61)},
    };
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    for (const ResizeCase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(vframe_internal::resize_split_is_exact(k.S, k.D, INTERPOLATION_BILINEAR, 2));
        const auto bands = vframe_internal::resize_band_records(nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, k.dw, k.sw, k.S,
                                                                k.D, INTERPOLATION_BILINEAR, 2);
        ASSERT_EQ(bands.size(), 1u);
        // The fallback band has to carry the caller's sizes and regions unchanged. Comparing the
        // whole struct works only while the data pointers in the table are null, because the
        // records leave data null.
        EXPECT_EQ(std::memcmp(&bands[0].S, &k.S, sizeof(IMG_PARAM)), 0);
        EXPECT_EQ(std::memcmp(&bands[0].D, &k.D, sizeof(IMG_PARAM)), 0);
        for (IMAGE_INTERPOLATION interp :
             {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR, INTERPOLATION_CONVOLVE}) {
            for (unsigned char fill : {0x00, 0xFF}) {
                resize_both_ways(k, interp, 1, fill, par, ref);
                EXPECT_TRUE(par == ref) << "interpolation " << int(interp) << " fill " << int(fill);
            }
        }
    }
}

// A source region off the centre does not split into equal bands of source
// rows, but its rows 0, 6, ..., 54 (of 60) start on source rows 0, 8, ..., 72
// luma and chroma alike: two bands at row 30 (source row 40), each with the
// whole source plane as its picture.
TEST(ParallelResize, AnUncentredRegionSplitsAtAnExactRow) {
    start_pool();
    // There are 10 rows above the region and 18 below it. The ratio is 80 to 60, so 3 destination
    // rows match 4 source rows in luma; chroma needs twice that, which is why the usable rows are
    // 6 apart and not 3.
    const ResizeCase k{"source region not centred",        192, 108,
                       geometry(192, 108, 0, 10, 192, 80), 128, 72,
                       geometry(128, 72, 0, 6, 128, 60)};
    // The predicate speaks only of equal bands of the frame, so false does not mean one band: the
    // records can still find another row to split at.
    EXPECT_FALSE(vframe_internal::resize_split_is_exact(k.S, k.D, INTERPOLATION_BILINEAR, 2));
    const auto bands =
        vframe_internal::resize_band_records(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                             k.dw, k.sw, k.S, k.D, INTERPOLATION_BILINEAR, 2);
    ASSERT_EQ(bands.size(), 2u);
    // The parts join without a gap: 10 + 40 = 50 in the source and 6 + 30 = 36 in the destination.
    // The frame heights stay 108 and 72 in both bands, unlike the equal split, where the second
    // band starts its picture at the seam.
    const int want[2][4] = {{10, 40, 6, 30}, {50, 40, 36, 30}};  // source, destination roi_y/height
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bands[i].S.height, 108);
        EXPECT_EQ(bands[i].S.roi_y, want[i][0]);
        EXPECT_EQ(bands[i].S.roi_height, want[i][1]);
        EXPECT_EQ(bands[i].D.height, 72);
        EXPECT_EQ(bands[i].D.roi_y, want[i][2]);
        EXPECT_EQ(bands[i].D.roi_height, want[i][3]);
    }
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    for (IMAGE_INTERPOLATION interp :
         {INTERPOLATION_NEAREST, INTERPOLATION_BILINEAR, INTERPOLATION_CONVOLVE}) {
        for (unsigned char fill : {0x00, 0xFF}) {
            resize_both_ways(k, interp, 1, fill, par, ref);
            EXPECT_TRUE(par == ref) << "interpolation " << int(interp) << " fill " << int(fill);
        }
    }
}

// Flags other than 1 give no band to the worker; flag 1 gives it one.
TEST(ParallelResize, OtherFlagsTakeTheSingleThreadPath) {
    start_pool();
    // As in the rotation test, it has to follow start_pool() and come before the first flag.
    WorkerWakeUps woken;
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    for (int flag : {0, 2, -1}) {
        SCOPED_TRACE(flag);
        resize_both_ways(kLetterBox, INTERPOLATION_BILINEAR, flag, 0x33, par, ref);
        EXPECT_TRUE(par == ref);
        EXPECT_EQ(woken.count(), 0) << "a band ran on the worker";
    }
    // Shows that the counter does move for a geometry that splits; the zeros above would otherwise
    // prove little.
    resize_both_ways(kLetterBox, INTERPOLATION_BILINEAR, 1, 0x33, par, ref);
    EXPECT_TRUE(par == ref);
    EXPECT_EQ(woken.count(), 1) << "flag 1 split the frame";
}

// Most entries change one thing against a geometry that splits, so a failure names the rule that
// moved. The expected values follow from b bands needing whole, even row counts on both sides and
// seams at equal fractions of the source frame and of its region.
TEST(ParallelResize, SplitExactnessRules) {
    struct Case {
        const char* name;
        IMG_PARAM S, D;
        IMAGE_INTERPOLATION interp;
        int b;
        bool exact;
    };
    const IMG_PARAM S1080 = geometry(1920, 1080, 0, 0, 1920, 1080);
    const IMG_PARAM D720 = geometry(1280, 720, 0, 0, 1280, 720);
    const IMAGE_INTERPOLATION lin = INTERPOLATION_BILINEAR, cub = INTERPOLATION_CONVOLVE;
    // Worked values: 1078 / 2 = 539 and 802 / 2 = 401 are odd. A region of rows 0 to 799 has its
    // middle at 400, not at 540. A region of 720 rows from 120 splits in three at 360 and 600, but
    // thirds of the frame lie at 360 and 720. One band has no seam, so a cubic enlargement passes,
    // yet odd regions still fail.
    const Case cases[] = {
        {"whole frames", S1080, D720, lin, 2, true},
        {"whole frames, cubic", S1080, D720, cub, 2, true},
        {"centred letter-box", geometry(1920, 1080, 0, 140, 1920, 800),
         geometry(1280, 720, 0, 60, 1280, 600), lin, 2, true},
        {"source height 1078", geometry(1920, 1078, 0, 0, 1920, 1076), D720, lin, 2, false},
        {"source region 802 rows", geometry(1920, 1080, 0, 139, 1920, 802), D720, lin, 2, false},
        {"destination region 602 rows", S1080, geometry(1280, 720, 0, 58, 1280, 602), lin, 2,
         false},
        {"destination region top 61", S1080, geometry(1280, 720, 0, 61, 1280, 600), lin, 2, false},
        {"source region at the top", geometry(1920, 1080, 0, 0, 1920, 800), D720, lin, 2, false},
        {"linear enlargement", D720, S1080, lin, 2, true},
        {"cubic enlargement", D720, S1080, cub, 2, false},
        {"cubic, same height", S1080, geometry(1280, 1080, 0, 0, 1280, 1080), cub, 2, true},
        {"three bands of whole frames", S1080, D720, lin, 3, true},
        {"three bands of a centred region", geometry(1920, 1080, 0, 120, 1920, 720), D720, lin, 3,
         false},
        {"one band, even regions", geometry(1920, 1080, 0, 140, 1920, 800), D720, lin, 1, true},
        {"one band, cubic enlargement", D720, S1080, cub, 1, true},
        {"one band, odd source region", geometry(1920, 1080, 0, 140, 1920, 801), D720, lin, 1,
         false},
        {"one band, odd destination region", S1080, geometry(1280, 720, 0, 0, 1280, 719), lin, 1,
         false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(vframe_internal::resize_split_is_exact(k.S, k.D, k.interp, k.b), k.exact)
            << k.name;
}

// Every band's source picture runs to the end of the source plane, so that the
// filter taps next to a seam read what the whole-frame resize reads.
struct ResizeBand {
    // Offsets are in bytes, with one chroma value for both U and V. Heights and region tops are
    // luma rows, counted from the band's own start and not from the top of the frame.
    ptrdiff_t src_y, src_c;
    int s_height, s_roi_y, s_roi_height;
    ptrdiff_t dst_y, dst_c;
    int d_height, d_roi_y, d_roi_height;
};

// Checks the records without running them. The cubic filter is used for all of them; the examples
// reduce the rows, so it splits them just as the bilinear one would.
void expect_resize_bands(const ResizeCase& k, int b, const std::vector<ResizeBand>& want) {
    std::vector<unsigned char> arena(16 << 20);
    // Unlike the rotation, a resize only moves its pointers forward, so the planes may begin at
    // the start of the arena.
    unsigned char* base = arena.data();
    unsigned char *dY = base, *dU = base + (2 << 20), *dV = base + (3 << 20);
    unsigned char *sY = base + (4 << 20), *sU = base + (8 << 20), *sV = base + (10 << 20);
    IMG_PARAM S = k.S, D = k.D;
    S.data = sY;  // the records leave data null whatever the caller's holds
    D.data = dY;
    const auto bands = vframe_internal::resize_band_records(dY, dU, dV, sY, sU, sV, k.dw, k.sw, S,
                                                            D, INTERPOLATION_CONVOLVE, b);
    // Stops on a mismatch, because bands is indexed by the length of want below.
    ASSERT_EQ(bands.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "band " << i);
        const Resize_YV12_Parallel_WorkData& r = bands[i];
        const ResizeBand& w = want[i];
        EXPECT_EQ(r.srcY - sY, w.src_y);
        EXPECT_EQ(r.srcU - sU, w.src_c);
        EXPECT_EQ(r.srcV - sV, w.src_c);
        EXPECT_EQ(r.S.height, w.s_height);
        EXPECT_EQ(r.S.roi_y, w.s_roi_y);
        EXPECT_EQ(r.S.roi_height, w.s_roi_height);
        EXPECT_EQ(r.dstY - dY, w.dst_y);
        EXPECT_EQ(r.dstU - dU, w.dst_c);
        EXPECT_EQ(r.dstV - dV, w.dst_c);
        EXPECT_EQ(r.D.height, w.d_height);
        EXPECT_EQ(r.D.roi_y, w.d_roi_y);
        EXPECT_EQ(r.D.roi_height, w.d_roi_height);
        EXPECT_EQ(r.S.data, nullptr);
        EXPECT_EQ(r.D.data, nullptr);
        // The split is by rows alone: widths, pitches and the filter have to reach each band as
        // the caller gave them.
        EXPECT_EQ(r.S.width, k.S.width);
        EXPECT_EQ(r.S.roi_width, k.S.roi_width);
        EXPECT_EQ(r.D.width, k.D.width);
        EXPECT_EQ(r.D.roi_width, k.D.roi_width);
        EXPECT_EQ(r.Pd, k.dw);
        EXPECT_EQ(r.Ps, k.sw);
        EXPECT_EQ(r.interp, INTERPOLATION_CONVOLVE);
    }
}

TEST(ParallelResize, BandRecordsOfTheWorkedExamples) {
    {
        // The second band starts 540 luma rows down, and 270 chroma rows of 960 bytes, which is
        // 259200. Its source height is the 540 rows that are left, while the first band keeps all
        // 1080. The destination heights are just the band's own 360.
        SCOPED_TRACE("whole frame");
        expect_resize_bands(
            kWholeFrame, 2,
            {{0, 0, 1080, 0, 540, 0, 0, 360, 0, 360},
             {540 * 1920, 259200, 540, 0, 540, 360 * 1280, 180 * 640, 360, 0, 360}});
    }
    {
        // The upper margin belongs to the first band only: its region starts at 140 and ends at
        // the seam, row 540. The second band's picture begins at that seam, so its region top is
        // 0, and the lower margin is simply not covered by the region.
        SCOPED_TRACE("letter-box");
        expect_resize_bands(
            kLetterBox, 2,
            {{0, 0, 1080, 140, 400, 0, 0, 360, 60, 300},
             {540 * 1920, 259200, 540, 0, 400, 360 * 1280, 180 * 640, 360, 0, 300}});
    }
    {
        SCOPED_TRACE("first parallel call");
        const ResizeCase first{"first",
                               1920,
                               1080,
                               geometry(1920, 1080, 0, 140, 1920, 800),
                               1280,
                               720,
                               geometry(1280, 720, 0, 0, 1280, 720)};
        expect_resize_bands(first, 1, {{0, 0, 1080, 140, 800, 0, 0, 720, 0, 720}});
    }
    {
        // The source heights 1080, 720 and 360 show that each picture runs to the end of the plane
        // and not to the next seam. The chroma steps are 180 rows of 960 bytes in the source and
        // 120 rows of 640 in the destination.
        SCOPED_TRACE("three bands");
        expect_resize_bands(
            kWholeFrame, 3,
            {{0, 0, 1080, 0, 360, 0, 0, 240, 0, 240},
             {360 * 1920, 960 * 180, 720, 0, 360, 240 * 1280, 120 * 640, 240, 0, 240},
             {720 * 1920, 2 * 960 * 180, 360, 0, 360, 480 * 1280, 240 * 640, 240, 0, 240}});
    }
}

// ---- the first parallel call, each in a fresh process ---------------------------

bool tokens_stay(int n) {
    // The worker reads its token on its own thread, perhaps after the call has returned. Without
    // the pause, a check for 0 could pass just because the worker had not got to it yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return g_tokens.load() == n;
}

TEST(ParallelFirstCall, TheFirstParallelResizeRunsOneBandHere) {
    // The pool stays up once started, and other tests start it, so the first call can only be seen
    // in a process of its own. Failures are collected in Checks and handed back as the return
    // value of the lambda.
    pool_test::expect_in_fresh_process([] {
        Checks c;
        const ResizeCase k{"uncentred source, whole destination", 192, 108,
                           geometry(192, 108, 0, 14, 192, 80),    128, 72,
                           geometry(128, 72, 0, 0, 128, 72)};
        Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
        for (int flag : {0, 2, -1}) {
            resize_both_ways(k, INTERPOLATION_BILINEAR, flag, 0x11, par, ref);
            c.expect(par == ref, "single-thread flags");
        }
        // The count goes from 1 to 2 when the pool starts, so 1 here shows that the single-thread
        // flags did not start it.
        c.expect(CWorkThreadPool::best_work_count() == 1, "other flags leave the pool alone");
        // Set before the call that starts the pool, so even the worker's first read is a counted
        // one. That is why no warm-up batch is needed here and g_tokens can be compared with
        // absolute numbers.
        vframe_internal::set_pool_read_for_testing(read_counting);
        resize_both_ways(k, INTERPOLATION_BILINEAR, 1, 0x11, par, ref);
        c.expect(par == ref, "first parallel call equals the single-thread output");
        c.expect(CWorkThreadPool::best_work_count() == 2,
                 "the first parallel call starts the pool");
        c.expect(tokens_stay(0), "the first parallel call woke the worker");
        // The same call again, now with the pool up: it splits in two and wakes the worker for one
        // band, which makes the total 1.
        resize_both_ways(k, INTERPOLATION_BILINEAR, 1, 0x11, par, ref);
        c.expect(par == ref, "second parallel call");
        c.expect(tokens_stay(1), "the second parallel call runs a band on the worker");
        return c.failures;
    });
}

TEST(ParallelFirstCall, TheFirstParallelRotationRunsOneBandHere) {
    pool_test::expect_in_fresh_process([] {
        Checks c;
        Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
        for (int flag : {0, 2, -1}) {
            rotate_both_ways({13, 9, 90, 0}, flag, 0x22, par, ref);
            c.expect(par == ref, "single-thread flags");
        }
        c.expect(CWorkThreadPool::best_work_count() == 1, "other flags leave the pool alone");
        // The order matters as in the resize test: the hook goes in while there is no worker yet,
        // so the totals of 0 and then 1 are exact.
        vframe_internal::set_pool_read_for_testing(read_counting);
        rotate_both_ways({13, 9, 180, 0}, 1, 0x22, par, ref);
        c.expect(par == ref, "first parallel call equals the single-thread output");
        c.expect(CWorkThreadPool::best_work_count() == 2,
                 "the first parallel call starts the pool");
        c.expect(tokens_stay(0), "the first parallel call woke the worker");
        // The angle differs from the first call, but the pool is shared by all of them, so any
        // right angle now takes two bands.
        rotate_both_ways({13, 9, 270, 0}, 1, 0x22, par, ref);
        c.expect(par == ref, "second parallel call");
        c.expect(tokens_stay(1), "the second parallel call runs a band on the worker");
        return c.failures;
    });
}

// ---- several host threads at once ------------------------------------------------

TEST(ParallelFromSeveralThreads, EveryCallersFrameEqualsTheSingleThreadOutput) {
    start_pool();
    // Sanitizer builds run far slower, so they get fewer rounds.
    const int rounds = pool_test::kSanitized ? 6 : 40;
    const ResizeCase k{"small frames",
                       192,
                       108,
                       geometry(192, 108, 0, 0, 192, 108),
                       128,
                       72,
                       geometry(128, 72, 0, 0, 128, 72)};
    Yv12Frame src = filled(192, 108, 192, 0);
    src.fill_random(9);
    // Both expected frames are made on this thread before the hosts start. After that they and the
    // source are only read, so the threads share them without a lock.
    Yv12Frame resized = filled(128, 72, 128, 0);
    Resize_dispatch_SThread(resized.y.data(), resized.u.data(), resized.v.data(), src.y.data(),
                            src.u.data(), src.v.data(), 128, 192, k.S, k.D, INTERPOLATION_BILINEAR);
    Yv12Frame turned = filled(108, 192, 108, 0);
    Rotate_dispatch_SThread(turned.y.data(), turned.u.data(), turned.v.data(), src.y.data(),
                            src.u.data(), src.v.data(), 108, 192, 108, 192, 270);
    // One slot per thread, so the increments need no lock. The threads count instead of using test
    // macros, and the sum is judged on the main thread.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> hosts;
    for (int t = 0; t < 4; ++t) {
        hosts.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // Neighbouring threads are on opposite jobs in the same round: with i = 0, threads
                // 0 and 2 resize while 1 and 3 rotate. Bands of both kinds can thus meet in the
                // pool, and a record that reached the wrong caller would show as a mismatch.
                if ((t + i) % 2 == 0) {
                    Yv12Frame out = filled(128, 72, 128, 0);
                    Resize_dispatch(out.y.data(), out.u.data(), out.v.data(), src.y.data(),
                                    src.u.data(), src.v.data(), 128, 192, k.S, k.D,
                                    INTERPOLATION_BILINEAR, 1);
                    if (!(out == resized)) ++mismatches[t];
                } else {
                    Yv12Frame out = filled(108, 192, 108, 0);
                    Rotate_dispatch(out.y.data(), out.u.data(), out.v.data(), src.y.data(),
                                    src.u.data(), src.v.data(), 108, 192, 108, 192, 270, 1);
                    if (!(out == turned)) ++mismatches[t];
                }
            }
        });
    }
    // The join must come before mismatches is read; it also keeps the frames captured by reference
    // alive until the threads are done with them.
    for (std::thread& h : hosts) h.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace

namespace {

// Super-sampling (value 4, imaging code 8): two bands on the pool, and three
// and four bands run one after the other, give the single-thread bytes.
TEST(ParallelResize, SuperSamplingBandsEqualTheSingleThreadPath) {
    start_pool();
    // Whole ratios (2, 3 and 4) and fractional ones (1.5, and 1080 / 768 = 1.40625) are both
    // needed: with a fraction, source rows are shared between neighbouring destination rows by
    // weight. The last two cases enlarge the rows.
    const ResizeCase cases[] = {
        kWholeFrame,
        {"2:1", 1920, 1080, geometry(1920, 1080, 0, 0, 1920, 1080), 960, 540,
         geometry(960, 540, 0, 0, 960, 540)},
        {"3:1", 384, 216, geometry(384, 216, 0, 0, 384, 216), 128, 72,
         geometry(128, 72, 0, 0, 128, 72)},
        {"4:1 odd width", 388, 240, geometry(388, 240, 0, 0, 388, 240), 97, 60,
         geometry(97, 60, 0, 0, 97, 60)},
        {"to 1366x768", 1920, 1080, geometry(1920, 1080, 0, 0, 1920, 1080), 1366, 768,
         geometry(1366, 768, 0, 0, 1366, 768)},
        kLetterBox,
        {"enlarge", 96, 56, geometry(96, 56, 0, 0, 96, 56), 192, 112,
         geometry(192, 112, 0, 0, 192, 112)},
        {"rows up, columns down", 191, 40, geometry(191, 40, 0, 0, 191, 40), 67, 100,
         geometry(67, 100, 0, 0, 67, 100)},
    };
    Yv12Frame par = filled(1, 1, 1, 0), ref = filled(1, 1, 1, 0);
    // Counts the runs with three or four bands that took place, since the loop skips geometries
    // that do not split that far.
    int many_band_runs = 0;
    for (const ResizeCase& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(vframe_internal::resize_band_records(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                       nullptr, k.dw, k.sw, k.S, k.D,
                                                       INTERPOLATION_SUPER, 2)
                      .size(),
                  2u);
        for (unsigned char fill : {0x00, 0xFF}) {
            resize_both_ways(k, INTERPOLATION_SUPER, 1, fill, par, ref);
            EXPECT_TRUE(par.y == ref.y) << "Y, fill " << int(fill);
            EXPECT_TRUE(par.u == ref.u) << "U, fill " << int(fill);
            EXPECT_TRUE(par.v == ref.v) << "V, fill " << int(fill);
        }
        // More bands: the records of a split into b, each run as its job.
        for (int b : {3, 4}) {
            // Not each case divides further: the letter-box region of 800 rows, for one, has no
            // three equal bands of whole rows.
            if (!vframe_internal::resize_split_is_exact(k.S, k.D, INTERPOLATION_SUPER, b)) continue;
            Yv12Frame src =
                Yv12Frame::random(k.sw, k.sh, static_cast<std::uint32_t>(k.sw * 131 + k.sh));
            // Both frames start from the same fill, so a row that no band covers keeps 0x5A and
            // differs from the reference.
            Yv12Frame banded = filled(k.dw, k.dh, k.dw, 0x5A), whole = banded;
            auto records = vframe_internal::resize_band_records(
                banded.y.data(), banded.u.data(), banded.v.data(), src.y.data(), src.u.data(),
                src.v.data(), k.dw, k.sw, k.S, k.D, INTERPOLATION_SUPER, b);
            ASSERT_EQ(records.size(), size_t(b));
            // The pool here splits a call in two, so larger splits are run by hand through the job
            // function, one after the other. That checks the geometry of the records, not their
            // running at the same time.
            for (auto& r : records) Resize_YUYV_Parallel_callback(&r);
            Resize_dispatch_SThread(whole.y.data(), whole.u.data(), whole.v.data(), src.y.data(),
                                    src.u.data(), src.v.data(), k.dw, k.sw, k.S, k.D,
                                    INTERPOLATION_SUPER);
            EXPECT_TRUE(banded == whole) << b << " bands";
            ++many_band_runs;
        }
    }
    // Keeps the inner loop from passing empty: if the exactness rule became stricter and skipped
    // nearly all cases, the comparisons would vanish silently and this line would fail.
    EXPECT_GE(many_band_runs, 6);
}

}  // namespace
