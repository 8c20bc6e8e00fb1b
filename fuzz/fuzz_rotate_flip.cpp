// Right-angle rotation and flip kernels: every fast form against its
// byte-at-a-time twin, on buffers of exactly the bytes each call may touch.
#include <fuzzer/FuzzedDataProvider.h>

#include "DataProcess_Flip.h"
#include "DataProcess_Rotate.h"
#include "cpu_path_scope.h"
#include "fuzz_plane.h"

using vframe_fuzz::input_plane;
using vframe_fuzz::Plane;

namespace {

using Kernel = void (*)(unsigned char*, unsigned char*, int, int, int, int);

using vframe_test::CpuPath;
using vframe_test::ScopedCpuPath;

// One of the vector paths this processor runs (SSE2, SSSE3, AVX2), chosen by
// the input.
CpuPath vector_path(FuzzedDataProvider& in) {
    static const int best = static_cast<int>(vframe_internal::detected_cpu_path());
    const int first = static_cast<int>(CpuPath::kSse2);
    // The upper bound is raised to first when detection reports less than SSE2, because
    // ConsumeIntegralInRange aborts on a range whose minimum exceeds its maximum.
    return static_cast<CpuPath>(in.ConsumeIntegralInRange(first, best < first ? first : best));
}

void fuzz_rotation(FuzzedDataProvider& in) {
    const int turn = in.ConsumeIntegralInRange(0, 2);  // 90, 180, 270
    const int w = in.ConsumeIntegralInRange(1, 80);
    const int h = in.ConsumeIntegralInRange(1, 80);
    const int Pd = w + in.ConsumeIntegralInRange(0, 17);
    const int src_w = turn == 1 ? w : h;  // source row length
    const int src_h = turn == 1 ? h : w;
    // The counter-clockwise quarter turn reads Ps as the source row length.
    const int Ps = turn == 0 ? src_w : src_w + in.ConsumeIntegralInRange(0, 17);
    const CpuPath path = vector_path(in);
    Plane src = input_plane(in, turn == 0 ? Ps : src_w, src_h, Ps);
    Plane dst_ref = input_plane(in, w, h, Pd);
    Plane dst_fast = dst_ref;

    const Kernel ref[] = {rotate_90, rotate_180, rotate_270};
    const Kernel fast[] = {rotate_90_vector_sse2, rotate_180_vector_sse2, rotate_270_vector_sse2};
    ref[turn](dst_ref.data(), src.data(), Pd, Ps, w, h);
    {
        ScopedCpuPath scope(path);
        fast[turn](dst_fast.data(), src.data(), Pd, Ps, w, h);
    }
    vframe_fuzz::require_same(dst_ref, dst_fast);
}

void fuzz_flip(FuzzedDataProvider& in) {
    const int w = in.ConsumeIntegralInRange(1, 140);
    const int h = in.ConsumeIntegralInRange(1, 24);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    Plane y = input_plane(in, w, h, w);
    Plane u = input_plane(in, cw, ch, cw);
    Plane v = input_plane(in, cw, ch, cw);
    Plane y2 = y, u2 = u, v2 = v;
    const CpuPath path = vector_path(in);
    FlipImageHorz(y.data(), u.data(), v.data(), w, w, h);
    {
        ScopedCpuPath scope(path);
        FlipImageHorz_vector_sse2(y2.data(), u2.data(), v2.data(), w, w, h);
    }
    vframe_fuzz::require_same(y, y2);
    vframe_fuzz::require_same(u, u2);
    vframe_fuzz::require_same(v, v2);
}

}  // namespace

// FuzzedDataProvider returns the lowest value once the data run out, so an empty input picks the
// flip of a 1 x 1 picture.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool())
        fuzz_rotation(in);
    else
        fuzz_flip(in);
    return 0;
}
