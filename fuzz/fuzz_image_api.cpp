// The plane calls of vframe_image.h on frames derived from the input: sizes,
// formats (planar and interleaved, the conversion's two of its own), each
// plane's stride, the crop, filter, grid, angle and flags (valid or not)
// come from the input, every plane is a heap buffer of exactly its span. A
// call must give the same code and bytes on the byte path and the path in
// force, on one thread and in 1 to 16 bands; a refused call writes nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <vector>

#include "ImageApi/image_bands.h"
#include "ImageApi/image_checks.h"
#include "cpu_path_scope.h"
#include "fuzz_plane.h"
#include "vframe_image.h"

using vframe_fuzz::input_plane;
using vframe_fuzz::Plane;

namespace {

struct Frame {
    std::vector<Plane> planes;
    vframe_image image{};
};

bool interleaved(int format) { return format == VFRAME_NV12 || format == VFRAME_NV21; }

// A frame of w x h with a stride of its own per plane (a few bytes of padding):
// Y, U and V, or Y and the plane of chroma pairs for NV12 and NV21 (plane[2]
// null).
Frame input_frame(FuzzedDataProvider& in, int format, int w, int h) {
    Frame f;
    f.image.format = format;
    f.image.width = w;
    f.image.height = h;
    const bool pairs = interleaved(format);
    for (int p = 0; p < (pairs ? 2 : 3); ++p) {
        const int pw = p ? (pairs ? 2 : 1) * ((w + 1) / 2) : w, ph = p ? (h + 1) / 2 : h;
        f.planes.push_back(input_plane(in, pw, ph, pw + in.ConsumeIntegralInRange(0, 9)));
    }
    for (std::size_t p = 0; p < f.planes.size(); ++p) {
        f.image.plane[p] = f.planes[p].data();
        f.image.stride[p] = f.planes[p].pitch();
    }
    return f;
}

// The copy's image describes the copy's own planes.
Frame copy_of(const Frame& f) {
    Frame c{f.planes, f.image};
    for (std::size_t p = 0; p < c.planes.size(); ++p) c.image.plane[p] = c.planes[p].data();
    return c;
}

void require_same(const Frame& a, const Frame& b) {
    for (std::size_t p = 0; p < a.planes.size(); ++p)
        vframe_fuzz::require_same(a.planes[p], b.planes[p]);
}

enum Kind { kScale, kRotate, kMirror, kFlip, kConvert, kKinds };

unsigned input_flags(FuzzedDataProvider& in) {
    const unsigned grid = in.ConsumeBool() ? VFRAME_GRID_CORNER : 0u;
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return grid | VFRAME_PARALLEL;
        case 1: return grid | (1u << in.ConsumeIntegralInRange(2, 31));  // not a flag
        case 2: return grid | VFRAME_THREADS(in.ConsumeIntegralInRange(65, 300));
        default: return grid;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Kind kind = static_cast<Kind>(in.ConsumeIntegralInRange(0, kKinds - 1));
    const int format = in.ConsumeIntegralInRange(0, 5);  // 1 to 4 are formats
    // The conversion's destination format; the other calls' is the source's.
    const int dst_format = kind == kConvert ? in.ConsumeIntegralInRange(0, 5) : format;
    const int sw = in.ConsumeIntegralInRange(1, 72), sh = in.ConsumeIntegralInRange(1, 72);
    const int angles[] = {90, 180, 270, 0, 45};
    const int degrees = angles[in.ConsumeIntegralInRange(0, 4)];
    int dw = sw, dh = sh;
    if (kind == kScale) {
        dw = in.ConsumeIntegralInRange(1, 72);
        dh = in.ConsumeIntegralInRange(1, 72);
    } else if (kind == kRotate && degrees != 180) {
        dw = sh;
        dh = sw;
    }
    if (in.ConsumeIntegralInRange(0, 15) == 0) dw += in.ConsumeIntegralInRange(-1, 1);  // mismatch
    dw = dw < 1 ? 1 : dw;
    vframe_rect crop{};
    crop.x = in.ConsumeIntegralInRange(-1, sw - 1);
    crop.y = in.ConsumeIntegralInRange(-1, sh - 1);
    crop.width = in.ConsumeIntegralInRange(0, sw - (crop.x < 0 ? 0 : crop.x) + 1);
    crop.height = in.ConsumeIntegralInRange(0, sh - (crop.y < 0 ? 0 : crop.y) + 1);
    const bool whole = in.ConsumeBool();
    const int filter = in.ConsumeIntegralInRange(-1, 5);
    const unsigned flags = input_flags(in);
    const int bands = in.ConsumeIntegralInRange(1, 16);
    const bool in_place = (kind == kMirror || kind == kFlip) && in.ConsumeBool();

    const Frame src = input_frame(in, format, sw, sh);
    Frame one = in_place ? copy_of(src) : input_frame(in, dst_format, dw, dh);
    const Frame before = copy_of(one);
    Frame byte = copy_of(one), banded = copy_of(one);

    const auto call = [&](Frame& dst, unsigned f) {
        const vframe_image* s = in_place ? &dst.image : &src.image;
        switch (kind) {
            case kScale: return vframe_scale(s, whole ? nullptr : &crop, &dst.image, filter, f);
            case kRotate: return vframe_rotate(s, &dst.image, degrees, f);
            case kMirror: return vframe_mirror(s, &dst.image, f);
            case kConvert: return vframe_convert(s, &dst.image, f);
            default: return vframe_flip(s, &dst.image, f);
        }
    };
    const int rc = call(one, flags);
    int rc_byte;
    {
        vframe_test::ScopedCpuPath byte_path(vframe_test::CpuPath::kByte);
        rc_byte = call(byte, flags);
    }
    // Valid flags again with the grid they had, as b bands however small the frame.
    const unsigned banded_flags = vframe_internal::threads_of_flags(flags)
                                      ? (flags & VFRAME_GRID_CORNER) | VFRAME_THREADS(bands)
                                      : flags;
    vframe_internal::set_image_band_work_for_testing(0);
    const int rc_banded = call(banded, banded_flags);
    vframe_internal::set_image_band_work_for_testing(-1);

    if (rc != rc_byte || rc != rc_banded) __builtin_trap();
    require_same(one, byte);
    require_same(one, banded);
    if (rc != VFRAME_OK) require_same(one, before);
    return 0;
}
