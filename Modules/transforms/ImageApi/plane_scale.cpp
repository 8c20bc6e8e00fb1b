// One plane of vframe_scale through zt_ippiResizeCenter_8u_C1R, which maps
// destination sample j of its region to c + (j - c) / f (f = D / S) and
// writes only the samples whose position lies in the source region.
//
// Per axis, destination sample i samples p(i) = i / f + off: off = 0 in the
// corner grid and on a shrinking area axis (windows on pixel edges),
// off = 0.5 / f - 0.5 in the centre grid. A band of destination rows from r0
// reads a source view that starts at row s, so its local map
// p(j + r0) - s = c + (j - c) / f holds for
//   c = ((2 r0 + k) S - k D - 2 s D) / (2 (D - S)), k = 1 for the centre offset,
// a ratio of small whole numbers, passed as the double nearest it, which our
// imaging library recovers and evaluates exactly: a band's positions, and
// hence its bytes, are those of the whole plane. With D == S the map is the
// identity and the view starts at the band's row.
//
// A growing axis in the centre grid has leading samples with p in [-0.5, 0)
// (i < (f - 1) / 2), which the resize leaves alone (trailing ones stay below
// S). They are written by the same resize over a small copy of the edge: the
// needed source rows or columns with two copies of the edge sample in front
// (a view starting at -2), where their positions lie inside and every tap is
// the clamped tap of the whole plane.
#include "plane_scale.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "vframe_common.h"

namespace vframe_internal {

namespace {

// An edge copy: kEdgePad copies of the edge sample, then the kEdgeTaps first
// samples (a leading sample's taps are -2 .. 1 at most, the cubic's).
constexpr int kEdgePad = 2;
constexpr int kEdgeTaps = 2;

long long floor_div(long long a, long long b) {  // b > 0
    long long q = a / b;
    if (a % b < 0) --q;
    return q;
}

int zt_code(ScaleFilter f) {
    switch (f) {
        case ScaleFilter::kNearest: return ZT_INTER_NN;
        case ScaleFilter::kBilinear: return ZT_INTER_LINEAR;
        case ScaleFilter::kCubic: return ZT_INTER_CUBIC;
        case ScaleFilter::kArea: return ZT_INTER_SUPER;
    }
    return ZT_INTER_LINEAR;
}

// One axis: S source samples to D destination samples; position
// p(i) = P(i) / (2 D) with P(i) = (2 i + k) S - k D.
struct Axis {
    long long S, D;
    int k;

    Axis(int src, int dst, ScaleFilter filter, ScaleGrid grid)
        : S(src),
          D(dst),
          k(grid == ScaleGrid::kCentre && !(filter == ScaleFilter::kArea && dst < src) ? 1 : 0) {}

    double factor() const { return static_cast<double>(D) / static_cast<double>(S); }
    long long floor_pos(long long i) const { return floor_div((2 * i + k) * S - k * D, 2 * D); }
    // Leading samples with p < 0: (2 i + 1) S < D.
    int lead() const {
        if (k == 0 || D <= S) return 0;
        return static_cast<int>(std::min<long long>(D, (D - S + 2 * S - 1) / (2 * S)));
    }
    // First source sample of the view of a band from r0 (at least 0): two
    // samples before the first position, enough for every filter's taps.
    long long view_start(long long r0) const {
        if (D == S) return r0;
        return std::max<long long>(0, floor_pos(r0) - 2);
    }
    // The centre for a band from r0 read through a view starting at s.
    double centre(long long r0, long long s) const {
        if (D == S) return 0;
        long long cn = (2 * r0 + k) * S - k * D - 2 * s * D, cd = 2 * (D - S);
        if (cd < 0) cn = -cn, cd = -cd;
        return static_cast<double>(cn) / static_cast<double>(cd);
    }
};

// Geometry shared by the sizing and the writing.
struct Geometry {
    Axis x, y;
    int lead_x, lead_y;

    Geometry(const ConstPlane& src, const MutPlane& dst, ScaleFilter filter, ScaleGrid grid)
        : x(src.width, dst.width, filter, grid),
          y(src.height, dst.height, filter, grid),
          lead_x(x.lead()),
          lead_y(y.lead()) {}

    // The copy under the top strip: kEdgePad copies of row 0, then the first
    // source rows (up to kEdgeTaps), every column.
    int top_rows() const {
        return kEdgePad + static_cast<int>(std::min<long long>(y.S, kEdgeTaps));
    }
    // The copy under the left strip: kEdgePad copies of column 0, then the
    // first source columns (up to kEdgeTaps), of at most every row and
    // kEdgePad copies of row 0.
    int left_width() const {
        return kEdgePad + static_cast<int>(std::min<long long>(x.S, kEdgeTaps));
    }
};

struct View {
    const std::uint8_t* data;
    int step, width, height;
};

int resize_centre(const View& v, std::uint8_t* dst, int dst_step, int w, int h, const Geometry& g,
                  double xc, double yc, int code) {
    return zt_ippiResizeCenter_8u_C1R(v.data, IppiSize{v.width, v.height}, v.step,
                                      IppiRect{0, 0, v.width, v.height}, dst, dst_step,
                                      IppiSize{w, h}, g.x.factor(), g.y.factor(), xc, yc, code);
}

// Source rows first .. first + rows - 1 (clamped to the plane) as rows of
// `width` bytes in `out`: pad copies of column 0, then columns 0 .. width -
// pad - 1 (width - pad <= the plane's width).
void copy_edge(const ConstPlane& src, long long first, int rows, int width, int pad,
               std::uint8_t* out) {
    for (int r = 0; r < rows; ++r) {
        const long long sr = std::min<long long>(std::max<long long>(first + r, 0), src.height - 1);
        const std::uint8_t* row = src.data + static_cast<std::ptrdiff_t>(sr) * src.stride;
        std::uint8_t* o = out + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        std::memset(o, row[0], static_cast<std::size_t>(pad));
        std::memcpy(o + pad, row, static_cast<std::size_t>(width - pad));
    }
}

}  // namespace

std::size_t scale_scratch_bytes(const ConstPlane& src, const MutPlane& dst, ScaleFilter filter,
                                ScaleGrid grid) {
    const Geometry g(src, dst, filter, grid);
    std::size_t bytes = 0;
    if (g.lead_y > 0)
        bytes = static_cast<std::size_t>(src.width) * static_cast<std::size_t>(g.top_rows());
    if (g.lead_x > 0)
        bytes = std::max(bytes, static_cast<std::size_t>(g.left_width()) *
                                    (static_cast<std::size_t>(src.height) + kEdgePad));
    return bytes;
}

// Three resizes of the same map write three parts of the band: the rows
// below the leading rows from the plane (every column but the leading ones),
// the leading rows from a copy of the top edge (the same columns: the
// columns' plan is the first resize's), and the leading columns of every row
// from a copy of the left edge.
int scale_plane_rows(const ConstPlane& src, const MutPlane& dst, ScaleFilter filter, ScaleGrid grid,
                     int row0, int row1, std::uint8_t* scratch) {
    if (src.stride > INT_MAX || dst.stride > INT_MAX) return ztStsStepErr;
    const Geometry g(src, dst, filter, grid);
    const int code = zt_code(filter);
    const int sstep = static_cast<int>(src.stride), dstep = static_cast<int>(dst.stride);
    auto dst_row = [&](int r) { return dst.data + static_cast<std::ptrdiff_t>(r) * dst.stride; };
    const double xc = g.x.centre(0, 0);

    const int r_main = std::max(row0, g.lead_y);
    const long long s = r_main < row1 ? g.y.view_start(r_main) : 0;
    if (r_main < row1) {
        const View v{src.data + static_cast<std::ptrdiff_t>(s) * src.stride, sstep, src.width,
                     static_cast<int>(src.height - s)};
        const int st = resize_centre(v, dst_row(r_main), dstep, dst.width, row1 - r_main, g, xc,
                                     g.y.centre(r_main, s), code);
        if (st != ztStsNoErr) return st;
    }

    const int t1 = std::min(row1, g.lead_y);
    if (row0 < t1) {
        const int h = g.top_rows();
        copy_edge(src, -kEdgePad, h, src.width, 0, scratch);
        const View v{scratch, src.width, src.width, h};
        const int st = resize_centre(v, dst_row(row0), dstep, dst.width, t1 - row0, g, xc,
                                     g.y.centre(row0, -kEdgePad), code);
        if (st != ztStsNoErr) return st;
    }

    if (g.lead_x > 0) {
        // The rows the band reads: from s, or from the copies above row 0
        // when the band has leading rows.
        const long long first = row0 < g.lead_y ? -kEdgePad : s;
        const long long last = std::min<long long>(src.height - 1, g.y.floor_pos(row1) + 2);
        const int w = g.left_width(), h = static_cast<int>(last - first + 1);
        copy_edge(src, first, h, w, kEdgePad, scratch);
        const View v{scratch, w, w, h};
        const int st = resize_centre(v, dst_row(row0), dstep, g.lead_x, row1 - row0, g,
                                     g.x.centre(0, -kEdgePad), g.y.centre(row0, first), code);
        if (st != ztStsNoErr) return st;
    }
    return ztStsNoErr;
}

}  // namespace vframe_internal
