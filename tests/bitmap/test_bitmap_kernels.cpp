// Every bottom-up kernel on every processor path against its one-pixel-at-a-time
// reference, over a table of regions; the refusals; buffers at inaccessible pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageResize/bitmap_reference.h"
#include "ImageResize/ImageResize.h"
#include "bitmap_test_util.h"

using namespace bitmap_test;

namespace {

using Kernel = int (*)(IMG_PARAM const&, IMG_PARAM&);

// Pairs a kernel with the reference whose output it must reproduce byte for byte. Both share one
// signature, so a test can run them on identical buffers and compare the whole destination.
struct KernelCase {
    const char* name;
    Kernel fast;
    // Also serves as the marker for mask kernels in make_source, because src_bpp cannot tell them
    // apart: 4 means a bitmap or a 32-bit mask sample.
    Kernel reference;
    int src_bpp;  // 4 for bitmaps; bytes per mask sample for the masks
};

// StretchMaskResizeBiLiner is listed once per sample width of 1 to 4 bytes, all against the same
// reference, since its bilinear form reads the last byte of a wide sample.
const KernelCase kKernels[] = {
    {"DIB_ResizeNear", DIB_ResizeNear, vframe_internal::dib_resize_near_reference, 4},
    {"DIB_ResizeBiLiner", DIB_ResizeBiLiner, vframe_internal::dib_resize_bilinear_reference, 4},
    {"DIB_AlphaResizeBiLiner", DIB_AlphaResizeBiLiner, vframe_internal::dib_alpha_resize_reference,
     4},
    {"StretchMaskResizeBiLiner/8", StretchMaskResizeBiLiner,
     vframe_internal::stretch_mask_bilinear_reference, 1},
    {"StretchMaskResizeBiLiner/16", StretchMaskResizeBiLiner,
     vframe_internal::stretch_mask_bilinear_reference, 2},
    {"StretchMaskResizeBiLiner/24", StretchMaskResizeBiLiner,
     vframe_internal::stretch_mask_bilinear_reference, 3},
    {"StretchMaskResizeBiLiner/32", StretchMaskResizeBiLiner,
     vframe_internal::stretch_mask_bilinear_reference, 4},
    {"StretchMaskResizeNear", StretchMaskResizeNear, vframe_internal::stretch_mask_near_reference,
     1},
};

// One resize request in pixels, apart from pad. The buffers come out larger than the regions:
// make_source adds 2 columns and 3 rows beyond the region, make_destination 3 columns and 2 rows.
struct Geometry {
    // wd and hd must be at least 2, because the kernels under test refuse a destination 1 wide or
    // high and the reference is asserted to return 1. A source extent of 1 is allowed.
    int ws, hs, wd, hd;  // region sizes
    int srx, sry;        // source origin
    int drx, dry;        // destination origin
    // An odd pad makes rows start at unaligned addresses. With 5 -> 3 columns, origin 1 and pad 3,
    // a 4-byte source is 1 + 5 + 2 = 8 pixels wide and its pitch is 8 * 4 + 3 = 35 bytes.
    int pad;             // extra bytes per row of both buffers
};

const Geometry kGeometries[] = {
    {3, 2, 5, 3, 0, 0, 0, 0, 0},      // the small upscale
    {5, 2, 3, 2, 1, 1, 2, 1, 3},      // 5 -> 3 columns
    {2, 2, 2, 2, 0, 0, 1, 1, 0},      // equal, smallest
    {31, 17, 31, 17, 3, 1, 1, 3, 5},  // equal, odd origins
    {1, 7, 9, 4, 1, 2, 3, 1, 1},      // one pixel wide source
    {7, 1, 4, 9, 2, 0, 0, 2, 2},      // one row high source
    {1, 1, 2, 2, 0, 0, 0, 0, 0},      // one pixel source
    {33, 17, 70, 41, 1, 3, 5, 1, 7},  // upscale, every vector tail
    {70, 41, 33, 17, 3, 1, 1, 5, 1},  // downscale
    {64, 48, 43, 29, 0, 1, 1, 0, 0},  // 3:2 downscale, as 1080 -> 720
    {2, 9, 65, 3, 1, 1, 1, 1, 3},     // widths 2 -> 65
    {9, 2, 3, 65, 1, 1, 3, 3, 0},    {100, 3, 7, 2, 5, 0, 0, 0, 2},    // strong downscale
    {17, 13, 66, 67, 2, 2, 3, 1, 9}, {129, 5, 130, 6, 1, 1, 0, 0, 4},  // nearly equal
    {100, 9, 67, 7, 1, 1, 2, 1, 3},  // 3:2 with an odd group and a tail
    {37, 5, 26, 4, 0, 0, 0, 0, 0},   {480, 27, 320, 18, 3, 2, 1, 1, 0},  // a strip of 1080 -> 720
    {41, 6, 21, 5, 0, 1, 1, 0, 2},                                       // just under 2:1
};

// Masks get runs of zero bytes, so that cleared pixels occur throughout.
Image make_source(const KernelCase& k, const Geometry& g, std::uint32_t seed) {
    // The zero runs written below count buffer bytes, not samples: bytes 0 to 6 are cleared, 7 to
    // 20 stay random, 21 to 27 are cleared, and so on. A wide sample can therefore be cleared in
    // part, and its last byte decides what the kernel sees.
    Image im = make_image(g.ws, g.hs, k.src_bpp, g.srx, g.sry, 2, 3, g.pad, seed);
    if (k.reference == vframe_internal::stretch_mask_bilinear_reference ||
        k.reference == vframe_internal::stretch_mask_near_reference)
        for (std::size_t i = 0; i < im.bytes.size(); ++i)
            if ((i / 7) % 3 == 0) im.bytes[i] = 0;
    return im;
}
Image make_destination(const Geometry& g, std::uint32_t seed) {
    // The result depends on the geometry and seed alone. Callers use the same seed again to get a
    // second buffer with the same starting bytes, margins and row padding included.
    return make_image(g.wd, g.hd, 4, g.drx, g.dry, 3, 2, g.pad, seed);
}

// The reference once, then the kernel on every path from the same start.
void expect_every_path_matches(const KernelCase& k, const Geometry& g) {
    // The descriptors made by param() point into the vectors of these images, so src and expect
    // have to stay alive and keep their size while s and e are in use.
    Image src = make_source(k, g, 11u + g.ws);
    Image expect = make_destination(g, 23u + g.wd);
    const std::vector<unsigned char> before = expect.bytes;
    IMG_PARAM s = src.param();
    IMG_PARAM e = expect.param();
    // A failed assertion returns from this helper only, so the loops in the tests carry on with
    // the next case.
    ASSERT_EQ(1, k.reference(s, e)) << k.name;
    // Checking the reference here also covers the kernels: they are compared with expect over the
    // whole buffer, so a stray write outside the region shows up as a difference there.
    EXPECT_TRUE(outside_untouched(expect, before)) << k.name;
    for_each_path([&](CpuPath) {
        // Each path needs a fresh destination. The composite and mask kernels read the pixels they
        // overwrite, so a second run on the same buffer would blend or scale alpha twice.
        Image got = make_destination(g, 23u + g.wd);
        IMG_PARAM d = got.param();
        EXPECT_EQ(1, k.fast(s, d));
        EXPECT_TRUE(got.bytes == expect.bytes)
            << k.name << ", " << g.ws << "x" << g.hs << "+" << g.srx << "+" << g.sry << " -> "
            << g.wd << "x" << g.hd << "+" << g.drx << "+" << g.dry << " pad " << g.pad;
    });
}

TEST(BitmapKernels, EveryPathMatchesTheReference) {
    for (const KernelCase& k : kKernels)
        for (const Geometry& g : kGeometries) expect_every_path_matches(k, g);
}

// Every source width 1..70 and destination widths 2..71, growing and
// shrinking, with odd origins and pitches: every vector tail of every path.
TEST(BitmapKernels, EveryWidthUpToSeventy) {
    for (const KernelCase& k : kKernels)
        for (int w = 1; w <= 70; ++w) {
            // For w = 7 this is 7x3 -> 8x4, source origin (1, 1), destination origin (2, 2) and
            // pad 3. The remainders vary origins and padding with the width, so the tails are met
            // at differing alignments.
            expect_every_path_matches(k, {w, 3, w + 1, 4, w % 3, 1, w % 5, 2, w % 4});
            // The lower bound of 2 matters for w = 1 and w = 2, where 2 * w / 3 gives 0 and 1,
            // widths the kernels refuse. At w = 70 the case shrinks 71 columns to 46.
            expect_every_path_matches(k, {w + 1, 2, std::max(2, 2 * w / 3), 3, 1, 0, 0, 1, w % 7});
        }
}

TEST(BitmapKernels, EqualRegionsCopyTheSource) {
    // Just the plain resizes reduce to a copy at equal size. The composite mixes in the
    // destination, and the mask kernels scale its alpha.
    const Kernel copies[] = {DIB_ResizeNear, DIB_ResizeBiLiner};
    for_each_path([&](CpuPath) {
        for (Kernel kernel : copies) {
            for (int w : {2, 3, 8, 17, 40}) {
                // Source and destination differ in origin, margins, pitch and seed, so a match
                // means pixels were moved between differently laid out buffers.
                Image src = make_image(w, w / 2 + 2, 4, 1, 2, 1, 1, 3, 5u + w);
                Image dst = make_image(w, w / 2 + 2, 4, 2, 1, 2, 2, 1, 6u + w);
                IMG_PARAM s = src.param(), d = dst.param();
                ASSERT_EQ(1, kernel(s, d));
                for (int y = 0; y < src.rh; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int b = 0; b < 4; ++b)
                            ASSERT_EQ(src.at(x, y, b), dst.at(x, y, b)) << w;
            }
        }
    });
}

// The largest source extent the grid allows still works.
TEST(BitmapKernels, SourceExtentOfTwoToTheNineteen) {
    // This is 524288, the last accepted extent; kRefusals holds the same limit plus one. With a
    // single row, the buffer stays at 2 MiB even for 4-byte samples.
    const int big = 1 << 19;
    for (const KernelCase& k : kKernels) {
        Image src = make_image(big, 1, k.src_bpp, 0, 0, 0, 0, 0, 3);
        Image expect = make_image(3, 2, 4, 0, 0, 0, 0, 0, 4);
        // Copied before the reference writes to expect, so both runs start from the same bytes.
        // The copy owns its own vector, and d must be taken from got for that reason.
        Image got = expect;
        IMG_PARAM s = src.param(), e = expect.param(), d = got.param();
        ASSERT_EQ(1, k.reference(s, e)) << k.name;
        ASSERT_EQ(1, k.fast(s, d)) << k.name;
        EXPECT_TRUE(got.bytes == expect.bytes) << k.name;
    }
}

// ------------------------------------------------------------------ refusals

struct Exported {
    const char* name;
    Kernel kernel;
    int src_bpp;
    bool single_extent_ok;  // a destination 1 wide or high is a valid request
};

// Functions that take an interpolation argument are wrapped in lambdas without captures, which
// convert to the plain Kernel pointer. The cubic mode alone accepts a destination 1 wide or high.
const Exported kExported[] = {
    {"ImageResize/0",
     [](IMG_PARAM const& s, IMG_PARAM& d) { return ImageResize(s, d, INTERPOLATION_DEFAULT); }, 4,
     false},
    {"ImageResize/1",
     [](IMG_PARAM const& s, IMG_PARAM& d) { return ImageResize(s, d, INTERPOLATION_NEAREST); }, 4,
     false},
    {"ImageResize/2",
     [](IMG_PARAM const& s, IMG_PARAM& d) { return ImageResize(s, d, INTERPOLATION_BILINEAR); }, 4,
     false},
    {"ImageResize/3",
     [](IMG_PARAM const& s, IMG_PARAM& d) { return ImageResize(s, d, INTERPOLATION_CONVOLVE); }, 4,
     true},
    {"DIB_ResizeNear", DIB_ResizeNear, 4, false},
    {"DIB_ResizeBiLiner", DIB_ResizeBiLiner, 4, false},
    {"DIB_AlphaResizeBiLiner", DIB_AlphaResizeBiLiner, 4, false},
    {"ImageAlphaResize",
     [](IMG_PARAM const& s, IMG_PARAM& d) { return ImageAlphaResize(s, d, INTERPOLATION_NEAREST); },
     4, false},
    {"StretchMaskResizeBiLiner", StretchMaskResizeBiLiner, 1, false},
    {"StretchMaskResizeNear", StretchMaskResizeNear, 1, false},
    {"ImageStretchMask", ImageStretchMask, 1, false},
};

struct Refusal {
    const char* name;
    // Changes a descriptor and leaves the pixel buffers alone, so the destination bytes can still
    // be compared after the call, even when d.data has been set to null.
    void (*spoil)(IMG_PARAM& s, IMG_PARAM& d);
    bool single_extent;  // the case is a destination 1 wide or high
};

// The two "past height" cases overshoot by a single row. With the source used below, height is 1 +
// 5 + 2 = 8, so roi_y becomes 8 - 5 + 1 = 4 and the region would end at row 9.
const Refusal kRefusals[] = {
    {"destination 1 wide", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_width = 1; }, true},
    {"destination 1 high", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_height = 1; }, true},
    {"null source", [](IMG_PARAM& s, IMG_PARAM&) { s.data = nullptr; }, false},
    {"null destination", [](IMG_PARAM&, IMG_PARAM& d) { d.data = nullptr; }, false},
    {"source width 0", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_width = 0; }, false},
    {"source height -1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_height = -1; }, false},
    {"destination width 0", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_width = 0; }, false},
    {"destination height -3", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_height = -3; }, false},
    {"source width 2^19 + 1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_width = (1 << 19) + 1; }, false},
    {"source height 2^19 + 1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_height = (1 << 19) + 1; },
     false},
    {"source roi_x -1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_x = -1; }, false},
    {"source roi_y -1", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_y = -1; }, false},
    {"destination roi_x -1", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_x = -1; }, false},
    {"destination roi_y -2", [](IMG_PARAM&, IMG_PARAM& d) { d.roi_y = -2; }, false},
    {"source past height", [](IMG_PARAM& s, IMG_PARAM&) { s.roi_y = s.height - s.roi_height + 1; },
     false},
    {"destination past height",
     [](IMG_PARAM&, IMG_PARAM& d) { d.roi_y = d.height - d.roi_height + 1; }, false},
};

TEST(BitmapRefusals, RefuseAndWriteNothing) {
    for (const Exported& k : kExported) {
        for (const Refusal& r : kRefusals) {
            // For the cubic resize these two requests are valid and would return 1.
            if (r.single_extent && k.single_extent_ok) continue;
            Image src = make_image(6, 5, k.src_bpp, 1, 1, 2, 2, 0, 1);
            // Rebuilt for each refusal, because the valid call at the end of the loop body
            // overwrites it.
            Image dst = make_image(7, 4, 4, 2, 1, 1, 2, 0, 2);
            const std::vector<unsigned char> before = dst.bytes;
            IMG_PARAM s = src.param(), d = dst.param();
            r.spoil(s, d);
            EXPECT_EQ(0, k.kernel(s, d)) << k.name << ": " << r.name;
            EXPECT_TRUE(dst.bytes == before) << k.name << ": " << r.name;
            // The unspoilt call is done, so the refusal came from the spoilt field.
            IMG_PARAM s2 = src.param(), d2 = dst.param();
            EXPECT_EQ(1, k.kernel(s2, d2)) << k.name << ": " << r.name;
        }
    }
}

TEST(BitmapRefusals, UnknownInterpolation) {
    // Unlike ImageResize, ImageAlphaResize takes unlisted values such as 7 and -1 and still
    // composites. The regions here are valid ones, which leaves the mode as the reason for the 0.
    for (int v : {4, -1, 100}) {
        Image src = make_image(6, 5, 4, 1, 1, 2, 2, 0, 1);
        Image dst = make_image(7, 4, 4, 2, 1, 1, 2, 0, 2);
        const std::vector<unsigned char> before = dst.bytes;
        IMG_PARAM s = src.param(), d = dst.param();
        EXPECT_EQ(0, ImageResize(s, d, static_cast<IMAGE_INTERPOLATION>(v)));
        EXPECT_TRUE(dst.bytes == before);
    }
}

// ------------------------------------------------------------ guarded buffers

// Whole-buffer regions with exact pitches, each buffer ending at (or starting
// right after) an inaccessible page: bottom-up rows reach both ends.
TEST(BitmapKernels, BuffersAtInaccessiblePages) {
    using vframe_test::GuardedBuffer;
    // Origins and pad are zero, so no spare bytes separate the pixels from the buffer ends. Region
    // row 0 is the last row in memory and ends on the buffer's final byte.
    const Geometry shapes[] = {{7, 5, 13, 9, 0, 0, 0, 0, 0},
                               {13, 9, 7, 5, 0, 0, 0, 0, 0},
                               {1, 3, 9, 2, 0, 0, 0, 0, 0},
                               {21, 4, 21, 4, 0, 0, 0, 0, 0},
                               {40, 3, 27, 5, 0, 0, 0, 0, 0},
                               // vector loads that end exactly at the row's last pixel
                               {19, 3, 19, 3, 0, 0, 0, 0, 0},
                               {20, 3, 20, 3, 0, 0, 0, 0, 0},
                               {31, 2, 21, 3, 0, 0, 0, 0, 0}};
    for (const KernelCase& k : kKernels) {
        for (const Geometry& g : shapes) {
            // The first placement makes an access past the last byte fault, the second an access
            // before the first byte. A kernel that reads too far fails here even if its output is
            // right.
            for (auto placement : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
                const int spitch = g.ws * k.src_bpp, dpitch = g.wd * 4;
                GuardedBuffer sbuf(static_cast<std::size_t>(spitch) * g.hs, placement);
                sbuf.fill_random(7);
                // The source is shared by the reference and all paths, so the reference's reads
                // are held to the same bounds.
                IMG_PARAM s{sbuf.data(), g.ws, g.hs, spitch, 8 * k.src_bpp, 0, 0, g.ws, g.hs};
                std::vector<unsigned char> expect =
                    vframe_test::random_bytes(static_cast<std::size_t>(dpitch) * g.hd, 8);
                IMG_PARAM e{expect.data(), g.wd, g.hd, dpitch, 32, 0, 0, g.wd, g.hd};
                ASSERT_EQ(1, k.reference(s, e));
                for_each_path([&](CpuPath) {
                    GuardedBuffer dbuf(expect.size(), placement);
                    // Seed 8 again, matching the bytes expect held before the reference ran. The
                    // composite and mask kernels need that same starting content to give the same
                    // result.
                    const std::vector<unsigned char> init =
                        vframe_test::random_bytes(expect.size(), 8);
                    std::memcpy(dbuf.data(), init.data(), init.size());
                    IMG_PARAM d{dbuf.data(), g.wd, g.hd, dpitch, 32, 0, 0, g.wd, g.hd};
                    ASSERT_EQ(1, k.fast(s, d));
                    EXPECT_TRUE(dbuf.copy() == expect) << k.name;
                });
            }
        }
    }
}

}  // namespace
