// The exported YV12 entry points on frames derived from the input: every
// buffer holds exactly the bytes the call may touch, and the paths that must
// agree (single thread and pool, byte kernels and vector kernels) are compared.
// The pool's thread count and a band count of 1 to 16 come from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include "DataProcess_Flip.h"
#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "cpu_path_scope.h"
#include "fuzz_plane.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "thread_Parallel/parallel_internal.h"

using vframe_fuzz::input_plane;
using vframe_fuzz::Plane;
using vframe_fuzz::require_same;

namespace {

// One YV12 picture as three separate planes. Copies of a Frame must own their bytes: the functions
// below write into a copy and still rely on the original's contents afterwards.
struct Frame {
    Plane y, u, v;
};

// Describes a w x h buffer with a random region of interest that is never empty and never leaves
// it. The origin is drawn first and bounds the size: with w = 10 and roi_x = 7, roi_width is 1 to
// 3. Both w and h must be at least 1, or the range 0 to w - 1 would be inverted.
IMG_PARAM descriptor(FuzzedDataProvider& in, int w, int h, int pitch) {
    IMG_PARAM p{};
    p.width = w;
    p.height = h;
    p.pitch = pitch;
    p.bit_count = 8;
    p.roi_x = in.ConsumeIntegralInRange(0, w - 1);
    p.roi_y = in.ConsumeIntegralInRange(0, h - 1);
    p.roi_width = in.ConsumeIntegralInRange(1, w - p.roi_x);
    p.roi_height = in.ConsumeIntegralInRange(1, h - p.roi_y);
    return p;
}

// Resizes one source three ways, with flag 0, with flag 1 and as b bands run by hand, and requires
// the same bytes in every plane. The flag 0 result is the reference.
void fuzz_resize(FuzzedDataProvider& in) {
    const int sw = in.ConsumeIntegralInRange(1, 72), sh = in.ConsumeIntegralInRange(1, 72);
    const int dw = in.ConsumeIntegralInRange(1, 72), dh = in.ConsumeIntegralInRange(1, 72);
    const int Ps = sw + in.ConsumeIntegralInRange(0, 9);
    const int Pd = dw + in.ConsumeIntegralInRange(0, 9);
    const IMG_PARAM S = descriptor(in, sw, sh, Ps);
    const IMG_PARAM D = descriptor(in, dw, dh, Pd);
    const IMAGE_INTERPOLATION interp =
        static_cast<IMAGE_INTERPOLATION>(in.ConsumeIntegralInRange(-1, 5));
    // Chroma geometry is the luma geometry halved with truncation, chroma
    // pitches the luma pitches halved and rounded up.
    Frame src{input_plane(in, sw, sh, Ps), input_plane(in, sw / 2, sh / 2, (Ps + 1) / 2),
              input_plane(in, sw / 2, sh / 2, (Ps + 1) / 2)};
    // A luma width of 5 with pitch 8 gives chroma 2 wide with pitch 4. A luma side of 1 gives a
    // chroma side of 0, so empty chroma planes are among the cases.
    Frame one{input_plane(in, dw, dh, Pd), input_plane(in, dw / 2, dh / 2, (Pd + 1) / 2),
              input_plane(in, dw / 2, dh / 2, (Pd + 1) / 2)};
    // Copied before any call, so all three outputs start from the same bytes and a sample that
    // only one path writes can show up in the comparison.
    Frame two = one, bands = one;
    SetThreadCount(in.ConsumeIntegralInRange(1, 4));
    // Drawn independently of the height, so there can be more bands than rows, such as 16 bands
    // for dh = 1. Once the input is used up, the draws return their lower bound: one thread and
    // one band.
    const int b = in.ConsumeIntegralInRange(1, 16);
    Resize_dispatch(one.y.data(), one.u.data(), one.v.data(), src.y.data(), src.u.data(),
                    src.v.data(), Pd, Ps, S, D, interp, 0);
    Resize_dispatch(two.y.data(), two.u.data(), two.v.data(), src.y.data(), src.u.data(),
                    src.v.data(), Pd, Ps, S, D, interp, 1);
    // b bands, run here one after another.
    auto records = vframe_internal::resize_band_records(bands.y.data(), bands.u.data(),
                                                        bands.v.data(), src.y.data(), src.u.data(),
                                                        src.v.data(), Pd, Ps, S, D, interp, b);
    for (auto& r : records) Resize_YUYV_Parallel_callback(&r);
    for (Frame* f : {&two, &bands}) {
        require_same(one.y, f->y);
        require_same(one.u, f->u);
        require_same(one.v, f->v);
    }
}

// Rotates one source four ways and compares each result with the byte kernels' single-thread
// output. The angles 0 and 45 go through the same calls, and the paths must agree on those too.
void fuzz_rotate(FuzzedDataProvider& in) {
    const int angles[] = {90, 180, 270, 0, 45};
    const int angle = angles[in.ConsumeIntegralInRange(0, 4)];
    const int w = in.ConsumeIntegralInRange(1, 72), h = in.ConsumeIntegralInRange(1, 72);
    const int Pd = w + in.ConsumeIntegralInRange(0, 9);
    const bool half = angle == 180;
    // w and h are the destination's size. For w = 4 and h = 6, a half turn reads a 4x6 source,
    // while the other angles read one 6 wide and 4 high.
    const int src_w = half ? w : h, src_h = half ? h : w;
    // The counter-clockwise quarter turn needs a packed source.
    const int Ps = angle == 90 ? src_w : src_w + in.ConsumeIntegralInRange(0, 9);
    const int cPs = (Ps + 1) / 2, cPd = (Pd + 1) / 2;
    // Chroma sizes round up here, unlike in fuzz_resize: a luma width of 5 has 3 chroma samples,
    // not 2.
    const int csw = (src_w + 1) / 2, csh = (src_h + 1) / 2;
    auto src_plane = [&](int pw, int ph, int pitch) {
        // Whole rows for the counter-clockwise quarter turn.
        return input_plane(in, angle == 90 ? pitch : pw, ph, pitch);
    };
    Frame src{src_plane(src_w, src_h, Ps), src_plane(csw, csh, cPs), src_plane(csw, csh, cPs)};
    Frame ref{input_plane(in, w, h, Pd), input_plane(in, (w + 1) / 2, (h + 1) / 2, cPd),
              input_plane(in, (w + 1) / 2, (h + 1) / 2, cPd)};
    Frame vec = ref, par = ref, bands = ref;
    SetThreadCount(in.ConsumeIntegralInRange(1, 4));
    const int b = in.ConsumeIntegralInRange(1, 16);
    {
        // The enclosing braces end this object's life before the next call, so only ref is
        // produced under the byte path setting.
        vframe_test::ScopedCpuPath byte_path(vframe_test::CpuPath::kByte);
        Rotate_dispatch(ref.y.data(), ref.u.data(), ref.v.data(), src.y.data(), src.u.data(),
                        src.v.data(), Pd, Ps, w, h, angle, 0);
    }
    Rotate_dispatch(vec.y.data(), vec.u.data(), vec.v.data(), src.y.data(), src.u.data(),
                    src.v.data(), Pd, Ps, w, h, angle, 0);
    // Differs from ref in both kernel choice and threading. Comparing vec as well tells the two
    // apart: if vec matches and par does not, the kernels alone are not the cause.
    Rotate_dispatch(par.y.data(), par.u.data(), par.v.data(), src.y.data(), src.u.data(),
                    src.v.data(), Pd, Ps, w, h, angle, 1);
    auto records = vframe_internal::rotate_band_records(bands.y.data(), bands.u.data(),
                                                        bands.v.data(), src.y.data(), src.u.data(),
                                                        src.v.data(), Pd, Ps, w, h, angle, b);
    for (auto& r : records) DECODE_YUYV_Parallel_callback(&r);
    for (Frame* f : {&vec, &par, &bands}) {
        require_same(ref.y, f->y);
        require_same(ref.u, f->u);
        require_same(ref.v, f->v);
    }
}

// Mirrors a packed frame, with pitch equal to width, in place on both kernel paths and then into a
// separate buffer. Widths from 1 to 140 give rows shorter than a vector as well as rows of several
// vectors with a remainder.
void fuzz_flips(FuzzedDataProvider& in) {
    const int w = in.ConsumeIntegralInRange(1, 140), h = in.ConsumeIntegralInRange(1, 24);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    Frame src{input_plane(in, w, h, w), input_plane(in, cw, ch, cw), input_plane(in, cw, ch, cw)};
    // out_of_place starts with its own input bytes rather than a copy of src, so samples the
    // mirror leaves unwritten do not simply inherit the source's values.
    Frame byte_path = src, vec_path = src,
          out_of_place{input_plane(in, w, h, w), input_plane(in, cw, ch, cw),
                       input_plane(in, cw, ch, cw)};
    // In place on both paths, then out of place on the vector path.
    {
        vframe_test::ScopedCpuPath scope(vframe_test::CpuPath::kByte);
        FlipImageHorz_dispatch(byte_path.y.data(), byte_path.u.data(), byte_path.v.data(), w, w, h,
                               byte_path.y.data(), byte_path.u.data(), byte_path.v.data());
    }
    FlipImageHorz_dispatch(vec_path.y.data(), vec_path.u.data(), vec_path.v.data(), w, w, h,
                           vec_path.y.data(), vec_path.u.data(), vec_path.v.data());
    // Destination planes come first and source planes last. src has to be unmodified at this
    // point, which holds because the in-place calls worked on copies.
    FlipImageHorz_dispatch(out_of_place.y.data(), out_of_place.u.data(), out_of_place.v.data(), w,
                           w, h, src.y.data(), src.u.data(), src.v.data());
    for (Frame* f : {&vec_path, &out_of_place}) {
        require_same(byte_path.y, f->y);
        require_same(byte_path.u, f->u);
        require_same(byte_path.v, f->v);
    }
    // Two upside-down flips restore the frame.
    FlipImageVert_dispatch(vec_path.y.data(), vec_path.u.data(), vec_path.v.data(), w, w, h);
    FlipImageVert_dispatch(vec_path.y.data(), vec_path.u.data(), vec_path.v.data(), w, w, h);
    // byte_path still holds the mirrored frame, which vec_path was just found to equal, so a
    // difference here comes from the two vertical flips.
    require_same(byte_path.y, vec_path.y);
    require_same(byte_path.u, vec_path.u);
    require_same(byte_path.v, vec_path.v);
}

}  // namespace

// Each input drives one of the three checks, and the same provider supplies the selector, sizes
// and pixels. An empty input selects fuzz_resize with every size at 1.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: fuzz_resize(in); break;
        case 1: fuzz_rotate(in); break;
        default: fuzz_flips(in); break;
    }
    return 0;
}
