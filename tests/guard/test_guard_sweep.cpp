// Every exported transform on planes that end at an inaccessible page (and
// again on planes that start right after one), over sizes 1..67 with packed
// and padded pitches, every angle and interpolation value. A stray read or
// write faults; bytes of the destination planes outside the region the call
// may write must keep their values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu_paths.h"
#include "plane.h"
#include "vframe.h"

namespace {

using vframe_test::GuardedBuffer;

using vframe_test::CpuPath;
using vframe_test::for_each_path;

using vframe_test::Plane;

// A plane of `rows` rows of `row_bytes` bytes, `pitch` apart, whose last (or
// first) byte touches a guard page, filled from `seed` and marked, so that
// changed_outside() counts what a call wrote.
Plane watched(int row_bytes, int rows, int pitch, GuardedBuffer::Placement where,
              std::uint32_t seed) {
    Plane p(row_bytes, rows, pitch, where);
    p.fill_random(seed);
    // The snapshot is taken after the fill, because changes are counted from mark(); marking first
    // would report the random fill itself as writes by the call under test.
    p.mark();
    return p;
}

const GuardedBuffer::Placement kPlacements[] = {GuardedBuffer::kEndAtGuard,
                                                GuardedBuffer::kStartAfterGuard};
// Named modes are mixed with -1 and 4 cast from plain integers: a call has to stay inside its
// planes whichever value it gets.
const IMAGE_INTERPOLATION kInterps[] = {IMAGE_INTERPOLATION(-1), INTERPOLATION_DEFAULT,
                                        INTERPOLATION_NEAREST,   INTERPOLATION_BILINEAR,
                                        INTERPOLATION_CONVOLVE,  IMAGE_INTERPOLATION(4)};

// The pitch is in bytes, while width, height and the region are in pixels, so callers multiply by
// the pixel size for the pitch alone. data may be null where a call takes its planes as separate
// pointers.
IMG_PARAM desc(unsigned char* data, int w, int h, int pitch, int bits, int rx, int ry, int rw,
               int rh) {
    IMG_PARAM p;
    p.data = data;
    p.width = w;
    p.height = h;
    p.pitch = pitch;
    p.bit_count = bits;
    p.roi_x = rx;
    p.roi_y = ry;
    p.roi_width = rw;
    p.roi_height = rh;
    return p;
}

// Sizes 1..67 paired with a neighbour so widths and heights both sweep.
struct Geometry {
    int sw, sh, dw, dh;
};
std::vector<Geometry> sweep() {
    std::vector<Geometry> g;
    // 67 is prime, so n * 5 and n * 3 pass through every remainder once and each destination side
    // takes each value 1..67 exactly once. n = 1 gives 1x67 -> 6x4, n = 14 gives 14x54 -> 4x43,
    // and n = 67 gives 67x1 -> 1x1, so growing and shrinking mix on both axes.
    for (int n = 1; n <= 67; ++n) g.push_back({n, 68 - n, (n * 5) % 67 + 1, (n * 3) % 67 + 1});
    return g;
}

// Region placement inside a plane with a margin of `m` pixels on each side.
constexpr int kMargin = 2;

// Single-channel region kernels of B bytes per pixel, top-down or bottom-up.
using RegionFn = int (*)(IMG_PARAM const&, IMG_PARAM&);

// One kernel of the table with the pixel sizes from which run_region_kernel derives row lengths,
// pitches and the byte offsets of its check.
struct RegionKernel {
    const char* name;
    RegionFn fn;
    int src_bytes, dst_bytes;  // bytes per pixel
    bool bottom_up_dst;
    int mask_bits;  // bit_count given to the source (masks read it)
};

// Runs one kernel over every geometry in both placements, each time on fresh planes, so that a
// failure belongs to a single geometry and padding.
void run_region_kernel(const RegionKernel& k) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            for (int pad : {0, 3}) {
                // With padding the source plane is pad pixels wider than its region, and the
                // region starts at x = pad. It therefore still ends at the plane's last column,
                // and a read past the right end of the last memory row meets the guard page.
                const int spw = g.sw + pad,
                          sph = g.sh;  // source plane, region = whole plane when pad 0
                // pad counts pixels in spw but bytes here. For sw = 5, pad = 3 and 4-byte pixels a
                // row is 8 pixels or 32 bytes and the pitch 35, so successive rows start at
                // differently aligned addresses.
                const int sp = spw * k.src_bytes + pad;
                Plane src = watched(spw * k.src_bytes, sph, sp, where, 11u + g.sw);
                IMG_PARAM S = desc(src.data(), spw, sph, sp, k.mask_bits, pad, 0, g.sw, g.sh);
                // Without padding the region fills the destination, so overruns at the guarded end
                // fault. With padding a ring of 2 pixels surrounds it, and writes that stray into
                // the ring are found by comparison instead.
                const int m = pad ? kMargin : 0;
                const int dpw = g.dw + 2 * m, dph = g.dh + 2 * m;
                const int dp = dpw * k.dst_bytes + pad;
                Plane dst = watched(dpw * k.dst_bytes, dph, dp, where, 17u + g.dw);
                IMG_PARAM D = desc(dst.data(), dpw, dph, dp, 32, m, m, g.dw, g.dh);
                // The result is not examined; the test judges the call by the memory it touched.
                k.fn(S, D);
                // Top-down and bottom-up regions with an equal margin cover the same memory rows.
                ASSERT_EQ(dst.changed_outside(m * k.dst_bytes, g.dw * k.dst_bytes, m, g.dh), 0)
                    << k.name << " " << g.sw << "x" << g.sh << " -> " << g.dw << "x" << g.dh
                    << " pad " << pad;
                // The const on S covers only the descriptor, not the bytes its data points to, so
                // the source has to be compared as well.
                ASSERT_EQ(src.changed(), 0) << k.name << " wrote its source";
            }
        }
    }
}

// Gives ImageResize the two-argument shape of RegionFn. All modes write into the same destination
// one after another, and since changes add up from the mark, the caller's single check covers them
// all.
int resize32(IMG_PARAM const& s, IMG_PARAM& d) {
    int r = 0;
    for (auto i : kInterps) r |= ImageResize(s, d, i);
    return r;
}
int resize8(IMG_PARAM const& s, IMG_PARAM& d) {
    int r = 0;
    for (auto i : kInterps) r |= ImageResize8(s, d, i);
    return r;
}
int alpha(IMG_PARAM const& s, IMG_PARAM& d) {
    return ImageAlphaResize(s, d, INTERPOLATION_DEFAULT);
}
// Runs 18 calls, six modes by three angles, on one pair of regions; the region sizes are not
// swapped for 90.
int resizeY(IMG_PARAM const& s, IMG_PARAM& d) {
    int r = 0;
    for (auto i : kInterps)
        for (int angle : {0, 90, 180}) r |= ImageResizeY(s, d, i, angle);
    return r;
}
// Serves both the 16-bit and the 32-bit mask rows of the table; the width of the mask travels in
// the bit_count of s.
int mask16(IMG_PARAM const& s, IMG_PARAM& d) { return StretchMaskResizeBiLiner(s, d); }

TEST(GuardSweep, RegionKernels) {
    // Source bytes and mask_bits must agree in each row (1 with 8, 2 with 16, 4 with 32): the
    // plane is allocated from the first, while the kernel is told the second through the
    // descriptor.
    const RegionKernel kernels[] = {
        {"ImageResize", resize32, 4, 4, true, 32},
        {"DIB_ResizeNear", DIB_ResizeNear, 4, 4, true, 32},
        {"DIB_ResizeBiLiner", DIB_ResizeBiLiner, 4, 4, true, 32},
        {"ImageAlphaResize", alpha, 4, 4, true, 32},
        {"ImageResize8", resize8, 1, 1, true, 8},
        {"DIB_ResizeBiLinerY_Simulate", DIB_ResizeBiLinerY_Simulate, 1, 1, false, 8},
        {"ImageStretchMask", ImageStretchMask, 1, 4, true, 8},
        {"StretchMaskResizeNear", StretchMaskResizeNear, 1, 4, true, 8},
        {"StretchMaskResizeBiLiner 16-bit mask", mask16, 2, 4, true, 16},
        {"StretchMaskResizeBiLiner 32-bit mask", mask16, 4, 4, true, 32},
        {"ImageResizeY", resizeY, 1, 1, false, 8},
    };
    for (const RegionKernel& k : kernels) {
        // A failed ASSERT leaves only run_region_kernel, so the remaining kernels still run; the
        // trace ties each failure to its kernel.
        SCOPED_TRACE(k.name);
        run_region_kernel(k);
    }
}

// Chroma planes addressed with luma-unit regions: a luma region (x, y, w, h)
// writes chroma columns x/2 .. (x+w-1)/2 and rows y/2 .. (y+h-1)/2.
TEST(GuardSweep, ChromaPlanes) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            for (int pad : {0, 3}) {
                const int lx = pad ? 1 : 0;  // an odd luma origin when padded
                // Rounds up so that a half-covered chroma sample is counted: lx = 1 and sw = 4
                // cover luma columns 1..4, which touch chroma columns 0..2, and (1 + 4 + 1) / 2 =
                // 3.
                const int scw = (lx + g.sw + 1) / 2, sch = (g.sh + 1) / 2;
                Plane src = watched(scw, sch, scw + pad, where, 5u + g.sw);
                // Width and height are given as 0, so the region and the pitch are all the
                // descriptor says about the extent of the plane.
                IMG_PARAM S = desc(src.data(), 0, 0, scw + pad, 8, lx, 0, g.sw, g.sh);
                const int dx = pad ? 3 : 0, dy = pad ? 1 : 0;
                // pad also adds spare columns and rows past the region. For dx = 3, dw = 6 and pad
                // = 3 the plane has 5 + 3 = 8 columns, of which the call may write 1..4; column 0
                // and columns 5..7 must keep their values.
                const int dcw = (dx + g.dw + 1) / 2 + pad, dch = (dy + g.dh + 1) / 2 + pad;
                Plane dst = watched(dcw, dch, dcw + pad, where, 9u + g.dw);
                IMG_PARAM D = desc(dst.data(), 0, 0, dcw + pad, 8, dx, dy, g.dw, g.dh);
                for (auto i : kInterps) ImageResizeUV(S, D, i);
                // These are inclusive first and last chroma indices, hence the + 1 when they
                // become counts below. With dy = 1 and dh = 4 the rows are 0..2, three in all.
                const int c0 = dx / 2, c1 = (dx + g.dw - 1) / 2, r0 = dy / 2,
                          r1 = (dy + g.dh - 1) / 2;
                ASSERT_EQ(dst.changed_outside(c0, c1 - c0 + 1, r0, r1 - r0 + 1), 0)
                    << g.sw << "x" << g.sh << " -> " << g.dw << "x" << g.dh << " pad " << pad;
            }
        }
    }
}

// The nearest-sample 8-bit kernel is top-down: region rows count from memory row 0.
TEST(GuardSweep, Near8TopDown) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            Plane src = watched(g.sw + 1, g.sh + 1, g.sw + 4, where, 3u);
            IMG_PARAM S = desc(src.data(), g.sw + 1, g.sh + 1, g.sw + 4, 8, 1, 1, g.sw, g.sh);
            // The spare columns and rows lie only left of and above the region, unlike the equal
            // margins of run_region_kernel. That makes the row order visible: for dh = 10 the
            // region is memory rows 3..12, and a kernel counting from the bottom would write rows
            // 0..9 and fail the check.
            Plane dst = watched(g.dw + 2, g.dh + 3, g.dw + 5, where, 4u);
            IMG_PARAM D = desc(dst.data(), g.dw + 2, g.dh + 3, g.dw + 5, 8, 2, 3, g.dw, g.dh);
            // The result is required here because a call that declined to work would write nothing
            // and so pass the check below.
            ASSERT_EQ(DIB_ResizeNear8(S, D), 1);
            ASSERT_EQ(dst.changed_outside(2, g.dw, 3, g.dh), 0) << g.dw << "x" << g.dh;
        }
    }
}

// Planar frames through the imaging library: Y at full size, chroma at the
// truncated halves of the descriptors.
TEST(GuardSweep, PlanarFrames) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            for (int pad : {0, 5}) {
                // The chroma pitch gets the padding a second time: sw = 7 and pad = 5 give Ps = 12
                // and Pc = 11 for chroma rows of 3 bytes. A side of 1 halves to 0, so the sweep
                // includes chroma planes without samples.
                const int Ps = g.sw + pad, Pc = Ps / 2 + pad;
                Plane sy = watched(g.sw, g.sh, Ps, where, 1),
                      su = watched(g.sw / 2, g.sh / 2, Pc, where, 2),
                      sv = watched(g.sw / 2, g.sh / 2, Pc, where, 3),
                      s4 = watched(g.sw, g.sh, Ps, where, 4);
                // The margin has to be even, so that m / 2 is exactly the chroma margin used in
                // the checks below.
                const int m = pad ? kMargin : 0;
                const int dw = g.dw + 2 * m, dh = g.dh + 2 * m, Pd = dw + pad, Pdc = dw / 2 + pad;
                Plane dy = watched(dw, dh, Pd, where, 5),
                      du = watched(dw / 2, dh / 2, Pdc, where, 6),
                      dv = watched(dw / 2, dh / 2, Pdc, where, 7),
                      d4 = watched(dw, dh, Pd, where, 8);
                IMG_PARAM S = desc(nullptr, g.sw, g.sh, Ps, 8, 0, 0, g.sw, g.sh);
                IMG_PARAM D = desc(nullptr, dw, dh, Pd, 8, m, m, g.dw, g.dh);
                for (auto i : kInterps) {
                    for (int angle : {0, 90}) {
                        ImageResizeYV12(S, sy.data(), su.data(), sv.data(), Ps, Pc, Pc, D,
                                        dy.data(), du.data(), dv.data(), Pd, Pdc, Pdc, i, angle);
                    }
                    // Two full-size planes stand in for four on each side, the first also as the
                    // third and the second also as the fourth. Destination planes are thus written
                    // twice per call, which is harmless as only the place of the writes is
                    // checked, not the values.
                    ImageResizeYV444(S, sy.data(), s4.data(), sy.data(), s4.data(), Ps, Ps, Ps, Ps,
                                     D, dy.data(), d4.data(), dy.data(), d4.data(), Pd, Pd, Pd, Pd,
                                     i);
                }
                ASSERT_EQ(dy.changed_outside(m, g.dw, m, g.dh), 0);
                ASSERT_EQ(d4.changed_outside(m, g.dw, m, g.dh), 0);
                // For g.dw = 7 and m = 2 the luma row has 11 samples and the chroma row 5; the
                // call may write chroma columns 1..3, leaving one on either side.
                for (Plane* c : {&du, &dv})
                    ASSERT_EQ(c->changed_outside(m / 2, g.dw / 2, m / 2, g.dh / 2), 0);

                // Rotate-fit and drag resizes take Y from the descriptors themselves.
                IMG_PARAM SY = desc(sy.data(), g.sw, g.sh, Ps, 8, 0, 0, g.sw, g.sh);
                IMG_PARAM DY = desc(dy.data(), dw, dh, Pd, 8, m, m, g.dw, g.dh);
                // The planes are not marked again: these calls may write the same regions as the
                // ones before, so the first snapshot still serves for the checks after them.
                for (auto i : kInterps) {
                    for (int angle : {0, 90, 45}) {
                        ImageRotateResizeYUV(SY, nullptr, su.data(), sv.data(), 0, Pc, Pc, DY,
                                             nullptr, du.data(), dv.data(), 0, Pdc, Pdc, i, angle);
                        ImageDragYUV(SY, nullptr, su.data(), sv.data(), 0, Pc, Pc, DY, nullptr,
                                     du.data(), dv.data(), 0, Pdc, Pdc, i, angle);
                    }
                }
                ASSERT_EQ(dy.changed_outside(m, g.dw, m, g.dh), 0);
                for (Plane* c : {&du, &dv})
                    ASSERT_EQ(c->changed_outside(m / 2, g.dw / 2, m / 2, g.dh / 2), 0);
            }
        }
    }
}

// Whole-frame rotation through the imaging library: packed planes, truncated chroma.
TEST(GuardSweep, RotateThroughImagingLibrary) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            for (int angle : {90, 180, 270, 0, 45}) {
                const bool quarter = angle == 90 || angle == 270;
                // Only quarter turns exchange the sides; for 0 and 45 the destination keeps the
                // shape of the source.
                const int dw = quarter ? g.sh : g.sw, dh = quarter ? g.sw : g.sh;
                Plane sy = watched(g.sw, g.sh, g.sw, where, 1),
                      su = watched(g.sw / 2, g.sh / 2, g.sw / 2, where, 2),
                      sv = watched(g.sw / 2, g.sh / 2, g.sw / 2, where, 3);
                Plane dy = watched(dw, dh, dw, where, 4),
                      du = watched(dw / 2, dh / 2, dw / 2, where, 5),
                      dv = watched(dw / 2, dh / 2, dw / 2, where, 6);
                IMG_PARAM S = desc(nullptr, g.sw, g.sh, g.sw, 8, 0, 0, g.sw, g.sh);
                IMG_PARAM D = desc(nullptr, dw, dh, dw, 8, 0, 0, dw, dh);
                // All six pitch arguments are 0, so the row length is stated only in the
                // descriptors, where pitch equals width.
                for (auto i : kInterps)
                    ImageRotateYV12(S, sy.data(), su.data(), sv.data(), 0, 0, 0, D, dy.data(),
                                    du.data(), dv.data(), 0, 0, 0, i, angle);
                // The destination region is the whole packed plane, which leaves no bytes outside
                // to count. Overruns there show as faults, one end of the plane per placement, and
                // only the sources are compared.
                for (const Plane* p : {&sy, &su, &sv}) ASSERT_EQ(p->changed(), 0);
            }
        }
    }
}

// Entry points and right-angle kernels: rounded-up chroma, every angle, both
// thread paths and every processor path.
TEST(GuardSweep, RotateEntryPoints) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            for (int angle : {90, 180, 270, 0, 45, -90}) {
                for (int pad : {0, 3}) {
                    const int w = g.dw, h = g.dh;
                    const bool half = angle == 180;
                    // The sizes start from the destination: w = 5 and h = 8 need an 8x5 source for
                    // a quarter turn and a 5x8 one for the half turn. The other angles get the
                    // exchanged shape too.
                    const int sw = half ? w : h, sh = half ? h : w;
                    const int Ps = angle == 90 ? sw : sw + pad, Pd = w + pad;
                    // Rotate_dispatch is given luma pitches only, so the chroma planes are laid
                    // out at half of them, rounded up: w = 4 and pad = 3 give Pd = 7 and cPd = 4
                    // for chroma rows of 2 bytes.
                    const int cPs = (Ps + 1) / 2, cPd = (Pd + 1) / 2;
                    const int csw = (sw + 1) / 2, csh = (sh + 1) / 2;
                    // The counter-clockwise quarter turn reads whole source rows of Ps bytes.
                    const int srow = angle == 90 ? Ps : sw, crow = angle == 90 ? cPs : csw;
                    Plane sy = watched(srow, sh, Ps, where, 1),
                          su = watched(crow, csh, cPs, where, 2),
                          sv = watched(crow, csh, cPs, where, 3);
                    Plane dy = watched(w, h, Pd, where, 4),
                          du = watched((w + 1) / 2, (h + 1) / 2, cPd, where, 5),
                          dv = watched((w + 1) / 2, (h + 1) / 2, cPd, where, 6);
                    // Every path and both flag values write into the same marked planes, so the
                    // checks afterwards cover them together and do not tell which one strayed.
                    for_each_path([&](CpuPath) {
                        for (int flag : {0, 1})
                            Rotate_dispatch(dy.data(), du.data(), dv.data(), sy.data(), su.data(),
                                            sv.data(), Pd, Ps, w, h, angle, flag);
                    });
                    // The region spans all columns and rows, so what is checked here is the
                    // padding between rows.
                    ASSERT_EQ(dy.changed_outside(0, w, 0, h), 0) << w << "x" << h << " " << angle;
                    ASSERT_EQ(du.changed_outside(0, (w + 1) / 2, 0, (h + 1) / 2), 0);
                    ASSERT_EQ(dv.changed_outside(0, (w + 1) / 2, 0, (h + 1) / 2), 0);
                    for (const Plane* p : {&sy, &su, &sv}) ASSERT_EQ(p->changed(), 0);
                }
            }
        }
    }
}

TEST(GuardSweep, ResizeEntryPoint) {
    for (auto where : kPlacements) {
        for (const Geometry& g : sweep()) {
            for (int pad : {0, 3}) {
                const int Ps = g.sw + pad, Pd = g.dw + pad;
                // The pitch rounds up while the planes below have truncated halves. At g.sw = 7
                // and pad = 0 that is a pitch of 4 for rows of 3 bytes, so odd widths leave a
                // chroma padding byte even in the unpadded case.
                const int cPs = (Ps + 1) / 2, cPd = (Pd + 1) / 2;
                Plane sy = watched(g.sw, g.sh, Ps, where, 1),
                      su = watched(g.sw / 2, g.sh / 2, cPs, where, 2),
                      sv = watched(g.sw / 2, g.sh / 2, cPs, where, 3);
                Plane dy = watched(g.dw, g.dh, Pd, where, 4),
                      du = watched(g.dw / 2, g.dh / 2, cPd, where, 5),
                      dv = watched(g.dw / 2, g.dh / 2, cPd, where, 6);
                IMG_PARAM S = desc(nullptr, g.sw, g.sh, Ps, 8, 0, 0, g.sw, g.sh);
                IMG_PARAM D = desc(nullptr, g.dw, g.dh, Pd, 8, 0, 0, g.dw, g.dh);
                for (auto i : kInterps)
                    for (int flag : {0, 1})
                        Resize_dispatch(dy.data(), du.data(), dv.data(), sy.data(), su.data(),
                                        sv.data(), Pd, Ps, S, D, i, flag);
                ASSERT_EQ(dy.changed_outside(0, g.dw, 0, g.dh), 0);
                ASSERT_EQ(du.changed_outside(0, g.dw / 2, 0, g.dh / 2), 0);
                ASSERT_EQ(dv.changed_outside(0, g.dw / 2, 0, g.dh / 2), 0);
            }
        }
    }
}

// Flips of packed frames, in place and out of place, on every processor path.
TEST(GuardSweep, Flips) {
    for (auto where : kPlacements) {
        for (int w = 1; w <= 67; ++w) {
            // Small heights are the edge cases of exchanging rows: 1 has no pair, 2 has one pair,
            // 3 a pair and a middle row. 68 - w adds taller frames for narrow widths.
            for (int h : {1, 2, 3, 68 - w}) {
                const int cw = (w + 1) / 2, ch = (h + 1) / 2;
                Plane sy = watched(w, h, w, where, 1), su = watched(cw, ch, cw, where, 2),
                      sv = watched(cw, ch, cw, where, 3);
                Plane dy = watched(w, h, w, where, 4), du = watched(cw, ch, cw, where, 5),
                      dv = watched(cw, ch, cw, where, 6);
                for_each_path([&](CpuPath) {
                    FlipImageHorz_dispatch(dy.data(), du.data(), dv.data(), w, w, h, sy.data(),
                                           su.data(), sv.data());
                    // The second call passes the destination as its own source, the in-place case;
                    // it must follow the same bounds while reading what it overwrites.
                    FlipImageHorz_dispatch(dy.data(), du.data(), dv.data(), w, w, h, dy.data(),
                                           du.data(), dv.data());
                    FlipImageVert_dispatch(dy.data(), du.data(), dv.data(), w, w, h);
                    // These two are called directly rather than through a _dispatch entry, so they
                    // run on each pass whatever path is selected.
                    FlipImageHorz(dy.data(), du.data(), dv.data(), w, w, h);
                    FlipImageHorz_vector_sse2(dy.data(), du.data(), dv.data(), w, w, h);
                });
                for (const Plane* p : {&sy, &su, &sv}) ASSERT_EQ(p->changed(), 0);
            }
        }
    }
}

}  // namespace
