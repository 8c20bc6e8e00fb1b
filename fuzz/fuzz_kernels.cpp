// The library's own fixed-point kernels (32-bit bitmaps, alpha, masks, 8-bit
// planes, chroma planes) on regions derived from the input, on every processor
// path, against the straightforward one-pixel-at-a-time kernels: same result,
// same bytes. Each plane is a block of exactly its rows (the last one only as
// long as the picture's width), so reads or writes outside it are reported.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "ImageResize/bitmap_reference.h"
#include "ImageResize/ImageResize.h"
#include "ImageResize/plane8_reference.h"
#include "cpu_path_scope.h"
#include "fuzz_plane.h"

using vframe_fuzz::input_plane;
using vframe_fuzz::Plane;
using vframe_fuzz::require_same;

namespace {

using Kernel = int (*)(IMG_PARAM const&, IMG_PARAM&);

// A picture with a region inside it, bpp bytes per pixel. Chroma pictures are
// counted in luma units and hold (x + w + 1) / 2 columns and rows of samples.
struct Picture {
    IMG_PARAM p{};
    int row_bytes = 0, rows = 0;
};

Picture picture(FuzzedDataProvider& in, int bpp, int max_w, int max_h, bool chroma, bool dst) {
    Picture pic;
    IMG_PARAM& p = pic.p;
    // Destinations of one pixel in a direction are refused; make them rare.
    const int min = dst && in.ConsumeIntegralInRange(0, 15) != 0 ? 2 : 1;
    p.roi_width = in.ConsumeIntegralInRange(min, max_w);
    p.roi_height = in.ConsumeIntegralInRange(min, max_h);
    const bool tight = in.ConsumeBool();  // region fills the picture
    p.roi_x = tight ? 0 : in.ConsumeIntegralInRange(0, 5);
    p.roi_y = tight ? 0 : in.ConsumeIntegralInRange(0, 5);
    const int more_w = tight ? 0 : in.ConsumeIntegralInRange(0, 4);
    const int more_h = tight ? 0 : in.ConsumeIntegralInRange(0, 4);
    if (chroma) {
        pic.row_bytes = (p.roi_x + p.roi_width + 1) / 2 + more_w;
        pic.rows = (p.roi_y + p.roi_height + 1) / 2 + more_h;
        p.width = 0;  // not read
        p.height = 0;
    } else {
        p.width = p.roi_x + p.roi_width + more_w;
        p.height = p.roi_y + p.roi_height + more_h;
        pic.row_bytes = p.width * bpp;
        pic.rows = p.height;
    }
    p.pitch = pic.row_bytes + (tight && in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange(0, 35));
    p.bit_count = 8 * bpp;
    return pic;
}

using vframe_test::available_paths;
using vframe_test::CpuPath;
using vframe_test::ScopedCpuPath;

// The interpolation value of the current case, for the report of a finding.
int g_interp = 0;

void print(const char* what, const IMG_PARAM& p) {
    std::fprintf(stderr, "%s: %dx%d pitch %d bits %d region %d,%d %dx%d\n", what, p.width, p.height,
                 p.pitch, p.bit_count, p.roi_x, p.roi_y, p.roi_width, p.roi_height);
}

// Names the geometry of a disagreement, then stops as a finding.
[[noreturn]] void disagree(const char* what, const IMG_PARAM& s, const IMG_PARAM& d,
                           const char* path) {
    std::fprintf(stderr, "fuzz_kernels: %s on the %s path, interpolation %d\n", what, path,
                 g_interp);
    print("source", s);
    print("destination", d);
    __builtin_trap();
}

// The reference once, then the kernel on every path from the same starting
// destination; a null reference means the call must refuse.
// With first_path_reference the kernel's own output on the byte-code path
// is the reference instead.
void compare(FuzzedDataProvider& in, const Picture& s, const Picture& d, Kernel reference,
             const std::function<int(IMG_PARAM const&, IMG_PARAM&)>& fast,
             bool first_path_reference = false) {
    Plane src = input_plane(in, s.row_bytes, s.rows, s.p.pitch);
    Plane start = input_plane(in, d.row_bytes, d.rows, d.p.pitch);
    IMG_PARAM S = s.p, D = d.p;
    S.data = src.data();
    Plane want = start;
    D.data = want.data();
    int want_result = 0;
    if (first_path_reference) {
        ScopedCpuPath byte_path(CpuPath::kByte);
        want_result = fast(S, D);
    } else if (reference) {
        want_result = reference(S, D);
    }
    // A refusal writes nothing.
    if (want_result == 0 && !(want == start)) disagree("a refusal wrote", S, D, "reference");
    for (CpuPath path : available_paths()) {
        ScopedCpuPath scope(path);
        Plane got = start;
        D.data = got.data();
        const char* name = vframe_internal::cpu_path_name(path);
        if (fast(S, D) != want_result) disagree("results differ", S, D, name);
        if (!(want == got)) disagree("bytes differ", S, D, name);
    }
}

IMAGE_INTERPOLATION interpolation(FuzzedDataProvider& in) {
    g_interp = in.ConsumeIntegralInRange(-1, 4);
    return static_cast<IMAGE_INTERPOLATION>(g_interp);
}

void fuzz_bitmap(FuzzedDataProvider& in) {
    const Picture s = picture(in, 4, 64, 24, false, false);
    const Picture d = picture(in, 4, 64, 24, false, true);
    const IMAGE_INTERPOLATION interp = interpolation(in);
    Kernel ref = nullptr;
    if (interp == INTERPOLATION_DEFAULT || interp == INTERPOLATION_BILINEAR)
        ref = vframe_internal::dib_resize_bilinear_reference;
    else if (interp == INTERPOLATION_NEAREST)
        ref = vframe_internal::dib_resize_near_reference;
    // The cubic resize goes through the imaging library on every path: the
    // byte-code path's output is the reference.
    compare(
        in, s, d, ref,
        [interp](IMG_PARAM const& a, IMG_PARAM& b) { return ImageResize(a, b, interp); },
        interp == INTERPOLATION_CONVOLVE);
}

void fuzz_alpha(FuzzedDataProvider& in) {
    const Picture s = picture(in, 4, 64, 24, false, false);
    const Picture d = picture(in, 4, 64, 24, false, true);
    const IMAGE_INTERPOLATION interp = interpolation(in);
    compare(in, s, d, vframe_internal::dib_alpha_resize_reference,
            [interp](IMG_PARAM const& a, IMG_PARAM& b) { return ImageAlphaResize(a, b, interp); });
}

void fuzz_mask(FuzzedDataProvider& in) {
    const int bits[] = {8, 16, 24, 32, 0, 12, 64};
    const int bit_count = bits[in.ConsumeIntegralInRange(0, 6)];
    const bool nearest = in.ConsumeIntegralInRange(0, 3) == 0;
    // Samples of bit_count / 8 bytes for 16, 24 and 32 bits under the
    // bilinear kernel, one byte otherwise.
    const int bpp =
        !nearest && (bit_count == 16 || bit_count == 24 || bit_count == 32) ? bit_count / 8 : 1;
    Picture s = picture(in, bpp, 64, 24, false, false);
    s.p.bit_count = bit_count;
    const Picture d = picture(in, 4, 64, 24, false, true);
    if (nearest)
        compare(in, s, d, vframe_internal::stretch_mask_near_reference, StretchMaskResizeNear);
    else
        compare(in, s, d, vframe_internal::stretch_mask_bilinear_reference, ImageStretchMask);
}

void fuzz_plane8(FuzzedDataProvider& in) {
    const Picture s = picture(in, 1, 150, 24, false, false);
    const Picture d = picture(in, 1, 150, 24, false, true);
    const IMAGE_INTERPOLATION interp = interpolation(in);
    Kernel ref = nullptr;
    if (interp == INTERPOLATION_DEFAULT || interp == INTERPOLATION_BILINEAR)
        ref = vframe_internal::dib_resize_bilinear8_reference;
    else if (interp == INTERPOLATION_NEAREST)
        ref = vframe_internal::dib_resize_near8_reference;
    compare(in, s, d, ref,
            [interp](IMG_PARAM const& a, IMG_PARAM& b) { return ImageResize8(a, b, interp); });
}

void fuzz_simulate(FuzzedDataProvider& in) {
    const Picture s = picture(in, 1, 150, 24, false, false);
    const Picture d = picture(in, 1, 150, 24, false, true);
    compare(in, s, d, vframe_internal::dib_resize_simulate_reference, DIB_ResizeBiLinerY_Simulate);
}

void fuzz_chroma(FuzzedDataProvider& in) {
    const Picture s = picture(in, 1, 150, 24, true, false);
    const Picture d = picture(in, 1, 150, 24, true, true);
    const IMAGE_INTERPOLATION interp = interpolation(in);
    Kernel ref = nullptr;
    if (interp == INTERPOLATION_DEFAULT || interp == INTERPOLATION_BILINEAR)
        ref = vframe_internal::dib_resize_bilinear_uv_reference;
    else if (interp == INTERPOLATION_NEAREST)
        ref = vframe_internal::dib_resize_near_uv_reference;
    compare(in, s, d, ref,
            [interp](IMG_PARAM const& a, IMG_PARAM& b) { return ImageResizeUV(a, b, interp); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: fuzz_bitmap(in); break;
        case 1: fuzz_alpha(in); break;
        case 2: fuzz_mask(in); break;
        case 3: fuzz_plane8(in); break;
        case 4: fuzz_simulate(in); break;
        default: fuzz_chroma(in); break;
    }
    return 0;
}
