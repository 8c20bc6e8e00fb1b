// Reduced fuzz findings: each case is one call on tight planes that end at an
// inaccessible page (and again on planes that start right after one), on every
// processor path, held to the one-pixel-at-a-time kernel byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ImageResize/bitmap_reference.h"
#include "ImageResize/ImageResize.h"
#include "ImageResize/plane8_reference.h"
#include "cpu_paths.h"
#include "guarded_buffer.h"

namespace {

using vframe_test::GuardedBuffer;
using Kernel = int (*)(IMG_PARAM const&, IMG_PARAM&);

// A plane: rows of row_bytes bytes, pitch apart, with a region (pixels of bpp
// bytes). The buffer holds exactly the plane's span.
struct PlaneShape {
    int width, height, pitch, bpp, bit_count;
    int rx, ry, rw, rh;
    std::size_t span() const {
        return static_cast<std::size_t>(height - 1) * pitch + static_cast<std::size_t>(width) * bpp;
    }
};

struct Finding {
    const char* name;
    Kernel kernel;
    Kernel reference;
    PlaneShape src, dst;
};

IMG_PARAM param(unsigned char* data, const PlaneShape& s) {
    return IMG_PARAM{data, s.width, s.height, s.pitch, s.bit_count, s.rx, s.ry, s.rw, s.rh};
}

int near8(IMG_PARAM const& s, IMG_PARAM& d) { return ImageResize8(s, d, INTERPOLATION_NEAREST); }

const Finding kFindings[] = {
    // The nearest 8-bit resize read 16-byte windows past the end of a packed
    // source whose region is the whole plane.
    {"Near8 packed 20x48 to 34x61",
     near8,
     vframe_internal::dib_resize_near8_reference,
     {20, 48, 20, 1, 8, 0, 0, 20, 48},
     {34, 61, 34, 1, 8, 0, 0, 34, 61}},
};

void PrintTo(const Finding& f, std::ostream* os) { *os << f.name; }

class FuzzRegressions : public ::testing::TestWithParam<Finding> {};

TEST_P(FuzzRegressions, StaysInsideItsPlanesAndMatchesTheReference) {
    const Finding& f = GetParam();
    for (auto place : {GuardedBuffer::kEndAtGuard, GuardedBuffer::kStartAfterGuard}) {
        GuardedBuffer src(f.src.span(), place), start(f.dst.span(), place);
        src.fill_random(1);
        start.fill_random(2);
        std::vector<unsigned char> want = start.copy();
        IMG_PARAM s = param(src.data(), f.src), d = param(want.data(), f.dst);
        const int want_result = f.reference(s, d);
        SCOPED_TRACE(place == GuardedBuffer::kEndAtGuard ? "end at a guard page"
                                                         : "start after one");
        vframe_test::for_each_path([&](vframe_test::CpuPath) {
            GuardedBuffer got(f.dst.span(), place);
            const std::vector<unsigned char> fill = start.copy();
            std::copy(fill.begin(), fill.end(), got.data());
            d.data = got.data();
            ASSERT_EQ(f.kernel(s, d), want_result);
            ASSERT_EQ(got.copy(), want);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Found, FuzzRegressions, ::testing::ValuesIn(kFindings),
                         [](const ::testing::TestParamInfo<Finding>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
                             return n;
                         });

}  // namespace
