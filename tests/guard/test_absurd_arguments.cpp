// Arguments a host may pass that no plane can honour: null planes, pitches of
// INT_MAX over rows no address space holds, pitches shorter than a row,
// regions outside their frame, empty sizes. Each row hands the C entry point
// real frames in buffers that end at (or start right after) an inaccessible
// page; the call must return having written nothing. And allocations that
// fail inside a call: the call returns, no exception leaves it.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "cpu_paths.h"
#include "guarded_buffer.h"
#include "vframe.h"
#include "yv12_frame.h"

// Every allocation of the process, the imaging library's included, goes
// through these; g_fail_allocations makes them fail on demand.
namespace {
std::atomic<bool> g_fail_allocations{false};
}  // namespace

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return g_fail_allocations.load(std::memory_order_relaxed) ? nullptr : std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n) {
    if (void* p = operator new(n, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using vframe_test::CpuPath;
using vframe_test::for_each_path;
using vframe_test::GuardedBuffer;
using vframe_test::Yv12Frame;

constexpr int kN = 16;         // the frames: kN x kN, packed
constexpr int kFar = 1 << 26;  // rows that put a plane of INT_MAX pitch past 2^56 bytes
const GuardedBuffer::Placement kPlacements[] = {GuardedBuffer::kEndAtGuard,
                                                GuardedBuffer::kStartAfterGuard};

// A destination and a source frame with random content; planes(k) gives
// their six planes (destination Y, U, V, source Y, U, V) with plane k null.
struct Frames {
    Yv12Frame dst, src, dst_before, src_before;
    explicit Frames(GuardedBuffer::Placement at)
        : dst(Yv12Frame::random(kN, kN, 1, vframe_test::Chroma::kRoundedUp, at)),
          src(Yv12Frame::random(kN, kN, 4, vframe_test::Chroma::kRoundedUp, at)),
          dst_before(dst),
          src_before(src) {}
    std::vector<unsigned char*> planes(int null_plane = -1) {
        std::vector<unsigned char*> p = {dst.y.data(), dst.u.data(), dst.v.data(),
                                         src.y.data(), src.u.data(), src.v.data()};
        if (null_plane >= 0) p[null_plane] = nullptr;
        return p;
    }
    bool untouched() const { return dst == dst_before && src == src_before; }
};

// One call, given the six planes: every row is run with all planes and with
// each plane null in turn; a row whose other arguments are sound (its name
// starts with "valid") only with a null plane.
using Call = std::function<void(const std::vector<unsigned char*>& p)>;
struct Row {
    std::string name;
    Call call;
};

// Runs every row on every processor path, frames in both placements.
void expect_nothing_written(const std::vector<Row>& rows, int planes) {
    for (auto at : kPlacements)
        for (const Row& r : rows)
            for (int null_plane = -1; null_plane < planes; ++null_plane) {
                if (null_plane < 0 && r.name.rfind("valid", 0) == 0) continue;
                for_each_path([&](CpuPath) {
                    Frames f(at);
                    r.call(f.planes(null_plane));
                    EXPECT_TRUE(f.untouched())
                        << r.name << (null_plane >= 0 ? ", null plane " : "")
                        << (null_plane >= 0 ? std::to_string(null_plane) : "")
                        << (at == GuardedBuffer::kEndAtGuard ? ", at guard" : ", after guard");
                });
            }
}

Row rotation(const std::string& name, int Pd, int Ps, int w, int h, int angle) {
    return {name, [=](const std::vector<unsigned char*>& p) {
                for (int flag : {0, 1})
                    Rotate_dispatch(p[0], p[1], p[2], p[3], p[4], p[5], Pd, Ps, w, h, angle, flag);
            }};
}

TEST(AbsurdArguments, RotateDispatchWritesNothing) {
    const std::vector<Row> rows = {
        rotation("valid quarter turn", kN, kN, kN, kN, 90),
        rotation("valid half turn", kN, kN, kN, kN, 180),
        rotation("valid clockwise quarter turn", kN, kN, kN, kN, 270),
        rotation("destination pitch INT_MAX over 2^26 rows", INT_MAX, kN, kN, kFar, 180),
        rotation("source pitch INT_MAX over 2^26 rows", kN, INT_MAX, kN, kFar, 180),
        rotation("every size INT_MAX", INT_MAX, INT_MAX, INT_MAX, INT_MAX, 90),
        rotation("destination pitch INT_MIN", INT_MIN, kN, kN, kN, 180),
        rotation("negative source pitch", kN, -kN, kN, kN, 270),
        rotation("destination pitch shorter than a row", kN - 1, kN, kN, kN, 180),
        rotation("counter-clockwise source rows shorter than h", kN, kN - 1, kN, kN, 90),
        rotation("zero width", kN, kN, 0, kN, 90),
        rotation("zero height", kN, kN, kN, 0, 180),
        rotation("negative height", kN, kN, kN, -1, 270),
    };
    expect_nothing_written(rows, 6);
}

IMG_PARAM whole(int w, int h) { return IMG_PARAM{nullptr, w, h, w, 8, 0, 0, w, h}; }

Row resize(const std::string& name, int Pd, int Ps, IMG_PARAM S, IMG_PARAM D) {
    return {name, [=](const std::vector<unsigned char*>& p) {
                for (int flag : {0, 1})
                    for (int interp : {INTERPOLATION_BILINEAR, INTERPOLATION_SUPER})
                        Resize_dispatch(p[0], p[1], p[2], p[3], p[4], p[5], Pd, Ps, S, D,
                                        static_cast<IMAGE_INTERPOLATION>(interp), flag);
            }};
}

// The source region S (x, y, w, h) in the whole kN x kN frame.
IMG_PARAM region(int x, int y, int w, int h) {
    IMG_PARAM p = whole(kN, kN);
    p.roi_x = x;
    p.roi_y = y;
    p.roi_width = w;
    p.roi_height = h;
    return p;
}

TEST(AbsurdArguments, ResizeDispatchWritesNothing) {
    const IMG_PARAM frame = whole(kN, kN), far = whole(kN, kFar), empty = whole(0, 0);
    const std::vector<Row> rows = {
        resize("valid resize", kN, kN, frame, region(2, 2, 10, 12)),
        resize("source pitch INT_MAX over 2^26 rows", kN, INT_MAX, far, frame),
        resize("destination pitch INT_MAX over 2^26 rows", INT_MAX, kN, frame, far),
        resize("source pitch shorter than a row", kN, kN - 1, frame, frame),
        resize("destination pitch shorter than a row", kN - 1, kN, frame, frame),
        resize("destination pitch INT_MIN", INT_MIN, kN, frame, frame),
        resize("destination region left of the frame", kN, kN, frame, region(-2, 0, 8, 8)),
        resize("destination region above the frame", kN, kN, frame, region(0, -2, 8, 8)),
        resize("destination region past the right edge", kN, kN, frame, region(12, 0, 8, 8)),
        resize("destination region past the bottom", kN, kN, frame, region(0, 12, 8, 8)),
        resize("destination region at INT_MAX", kN, kN, frame, region(INT_MAX, 0, 8, 8)),
        resize("destination frame of no size", kN, kN, frame,
               IMG_PARAM{nullptr, 0, 0, kN, 8, 0, 0, 8, 8}),
        resize("source region above the frame", kN, kN, region(0, -2, 8, 8), frame),
        resize("source region past the right edge", kN, kN, region(10, 0, 8, 8), frame),
        resize("source of no size", kN, kN, empty, frame),
        resize("empty destination region", kN, kN, frame, region(0, 0, 0, 8)),
    };
    expect_nothing_written(rows, 6);
}

Row horizontal(const std::string& name, int pitch, int width, int height) {
    return {name, [=](const std::vector<unsigned char*>& p) {
                FlipImageHorz_dispatch(p[0], p[1], p[2], pitch, width, height, p[3], p[4], p[5]);
            }};
}

Row horizontal_in_place(const std::string& name, int pitch, int width, int height) {
    return {name, [=](const std::vector<unsigned char*>& p) {
                FlipImageHorz_dispatch(p[0], p[1], p[2], pitch, width, height, p[0], p[1], p[2]);
            }};
}

Row vertical(const std::string& name, int pitch, int width, int height) {
    return {name, [=](const std::vector<unsigned char*>& p) {
                FlipImageVert_dispatch(p[0], p[1], p[2], pitch, width, height);
            }};
}

TEST(AbsurdArguments, FlipsWriteNothing) {
    expect_nothing_written(
        {
            horizontal("valid mirror", kN, kN, kN),
            horizontal("pitch INT_MAX over 2^26 rows", INT_MAX, kN, kFar),
            horizontal("pitch shorter than a row", kN - 1, kN, kN),
            horizontal("pitch INT_MIN", INT_MIN, kN, kN),
            horizontal("width INT_MAX over 2^26 rows", INT_MAX, INT_MAX, kFar),
            horizontal("zero width", kN, 0, kN),
            horizontal("zero height", kN, kN, 0),
        },
        6);
    expect_nothing_written(
        {
            vertical("valid flip", kN, kN, kN),
            vertical("width INT_MAX over 2^26 rows", kN, INT_MAX, kFar),
            vertical("zero width", kN, 0, kN),
            vertical("negative height", kN, kN, -1),
            horizontal_in_place("valid mirror in place", kN, kN, kN),
            horizontal_in_place("pitch shorter than a row, in place", kN - 1, kN, kN),
        },
        3);
}

// Runs call with every allocation failing; true when an exception left it.
bool throws_without_memory(const std::function<void()>& call) {
    bool threw = false;
    g_fail_allocations = true;
    try {
        call();
    } catch (...) {
        threw = true;
    }
    g_fail_allocations = false;
    return threw;
}

// A geometry no other test of this program resizes, so that the imaging
// library has no plan of it kept from an earlier call.
constexpr int kSw = 37, kSh = 29, kDw = 23, kDh = 17;

TEST(AllocationFailure, ImagingCallsReportNoMemory) {
    const Yv12Frame src = Yv12Frame::random(kSw, kSh, 7);
    Yv12Frame dst = Yv12Frame::random(kDw, kDh, 8);
    const Yv12Frame before = dst;
    const IppiSize size = {kSw, kSh}, out = {kDw, kDh};
    const IppiRect roi = {0, 0, kSw, kSh};
    const double fx = double(kDw) / kSw, fy = double(kDh) / kSh;
    int resize = 0, centre = 0, mirror = 0;
    EXPECT_FALSE(throws_without_memory([&] {
        resize = zt_ippiResize_8u_C1R(src.y.data(), size, kSw, roi, dst.y.data(), kDw, out, fx, fy,
                                      ZT_INTER_LINEAR);
        centre = zt_ippiResizeCenter_8u_C1R(src.y.data(), size, kSw, roi, dst.y.data(), kDw, out,
                                            fx, fy, 5.5, 3.5, ZT_INTER_CUBIC);
        // In place about the horizontal axis: rows exchange through a scratch row.
        mirror = zt_ippiMirror_8u_C1R(dst.y.data(), kDw, dst.y.data(), kDw, out, ZT_AXS_HORIZONTAL);
    }));
    EXPECT_EQ(resize, ztStsNoMemErr);
    EXPECT_EQ(centre, ztStsNoMemErr);
    EXPECT_EQ(mirror, ztStsNoMemErr);
    EXPECT_EQ(dst, before);
}

TEST(AllocationFailure, EntryPointsReturnHavingWrittenNothing) {
    Yv12Frame src = Yv12Frame::random(kSw, kSh, 9);
    Yv12Frame dst = Yv12Frame::random(kDw, kDh, 10);
    const Yv12Frame before = dst;
    const IMG_PARAM S = whole(kSw, kSh), D = whole(kDw, kDh);
    for (int flag : {0, 1}) {
        EXPECT_FALSE(throws_without_memory([&] {
            Resize_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), src.y.data(), src.u.data(),
                            src.v.data(), kDw, kSw, S, D, INTERPOLATION_BILINEAR, flag);
        })) << "resize, flag "
            << flag;
        EXPECT_EQ(dst, before) << "resize, flag " << flag;
    }
    // The single-thread rotation allocates nothing; the parallel one its bands.
    Yv12Frame turned = Yv12Frame::random(kSh, kSw, 11);
    const Yv12Frame turned_before = turned;
    EXPECT_FALSE(throws_without_memory([&] {
        Rotate_dispatch(turned.y.data(), turned.u.data(), turned.v.data(), src.y.data(),
                        src.u.data(), src.v.data(), kSh, kSw, kSh, kSw, 90, 1);
    }));
    EXPECT_EQ(turned, turned_before);
    // The vertical flip's scratch row cannot be had: the frame stays. The
    // horizontal one needs memory only for the first query of the level.
    EXPECT_FALSE(throws_without_memory(
        [&] { FlipImageVert_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), kDw, kDw, kDh); }));
    EXPECT_EQ(dst, before);
    EXPECT_FALSE(throws_without_memory([&] {
        FlipImageHorz_dispatch(dst.y.data(), dst.u.data(), dst.v.data(), kDw, kDw, kDh,
                               dst.y.data(), dst.u.data(), dst.v.data());
    }));
}

}  // namespace
