// The plane calls: argument checks, then each plane on its own, in bands of
// destination rows on the pool when the flags ask for threads. The chroma of
// NV12 and NV21 is one plane of pairs, worked by the pair loops
// (pair_planes.h, pair_scale.h, pair_convert.h).
#include "../vframe_image.h"

#include <cxxabi.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "../DataProcess_Flip_rows.h"
#include "../DataProcess_Rotate_rows.h"
#include "../DataProcess_planes.h"
#include "../cpu_path.h"
#include "../entry_checks.h"
#include "image_bands.h"
#include "image_checks.h"
#include "pair_convert.h"
#include "pair_planes.h"
#include "pair_scale.h"
#include "plane_scale.h"

namespace {

using vframe_internal::band_pairs;
using vframe_internal::band_rows;
using vframe_internal::check_image;
using vframe_internal::check_overlap;
using vframe_internal::half_up;
using vframe_internal::ImagePlane;
using vframe_internal::ImagePlanes;
using vframe_internal::RowRange;

// Runs a call's body: no exception leaves it (memory the body could not have
// is VFRAME_ENOMEM; every body asks for memory before its first write), but
// a thread's cancellation still unwinds through.
template <class Body>
int guarded(Body&& body) {
    try {
        // The body runs on the calling thread, and its result code is passed on unchanged; only an
        // exception is translated here.
        return body();
    } catch (abi::__forced_unwind&) {
        // This handler has to stand before the catch-all. Cancellation arrives as an exception
        // that the C++ runtime requires to be rethrown: a catch (...) that swallowed it would end
        // the whole process.
        throw;
    } catch (...) {
        // The exception's type is not looked at, so anything else thrown in a body gives this same
        // code.
        return VFRAME_ENOMEM;
    }
}

// Both images checked, of the same format.
int check_pair(const vframe_image* src, const vframe_image* dst, ImagePlanes* s, ImagePlanes* d) {
    // When both images are bad, the source's error is the one returned. The format test comes
    // last, and the scale, rotate and mirror bodies lean on it: they loop over s.count and index
    // the destination's planes with the same p.
    if (const int rc = check_image(src, s)) return rc;
    if (const int rc = check_image(dst, d)) return rc;
    return src->format == dst->format ? VFRAME_OK : VFRAME_EINVAL;
}

// The destination is measured against the crop, not against the whole source. A 1920x1080 crop
// going to 1280x720 gives kArea; going to 1280x1080 it gives kBilinear, because the height does
// not shrink. scale_image calls this once with the luma sizes and uses the answer for every plane,
// so luma and chroma cannot end up with different filters.
vframe_internal::ScaleFilter scale_filter(int filter, const vframe_rect& crop, int dw, int dh) {
    using vframe_internal::ScaleFilter;
    switch (filter) {
        case VFRAME_FILTER_NEAREST: return ScaleFilter::kNearest;
        case VFRAME_FILTER_CUBIC: return ScaleFilter::kCubic;
        case VFRAME_FILTER_AREA: return ScaleFilter::kArea;
        case VFRAME_FILTER_BILINEAR: return ScaleFilter::kBilinear;
        // scale_image refuses a filter outside VFRAME_FILTER_AUTO .. VFRAME_FILTER_AREA before it
        // asks, so this branch serves AUTO rather than unknown values.
        default: break;
    }
    // AUTO: area where both sides shrink.
    return dw < crop.width && dh < crop.height ? ScaleFilter::kArea : ScaleFilter::kBilinear;
}

// The imaging library's status as a result code.
int status_code(int status) {
    // Only negative statuses are failures. Of those, just the library's own lack of memory keeps
    // its meaning; the others all come out as VFRAME_EINVAL.
    if (status >= 0) return VFRAME_OK;
    return status == ztStsNoMemErr ? VFRAME_ENOMEM : VFRAME_EINVAL;
}

// Works in four stages: checks, the crop's rectangle in each plane, one allocation for the whole
// call, then the bands. Refusals and failed allocations return before dst is touched. A negative
// status from a band is different: other bands, or earlier planes of the same band, may already
// have written their rows.
int scale_image(const vframe_image* src, const vframe_rect* crop, vframe_image* dst, int filter,
                unsigned flags) {
    ImagePlanes s, d;
    if (const int rc = check_pair(src, dst, &s, &d)) return rc;
    if (filter < VFRAME_FILTER_AUTO || filter > VFRAME_FILTER_AREA) return VFRAME_EINVAL;
    const int threads = vframe_internal::threads_of_flags(flags);
    if (threads == 0) return VFRAME_EINVAL;
    // A null crop stands for the whole source. From here on only c is used, so both cases share
    // the same range check.
    const vframe_rect c = crop ? *crop : vframe_rect{0, 0, src->width, src->height};
    // The sums are formed in 64 bits because x + width can pass INT_MAX: x = 2147483647 with width
    // 1 gives 2147483648, which is then refused, where an int sum would overflow.
    if (c.x < 0 || c.y < 0 || c.width < 1 || c.height < 1 ||
        static_cast<std::int64_t>(c.x) + c.width > src->width ||
        static_cast<std::int64_t>(c.y) + c.height > src->height)
        return VFRAME_ERANGE;

    // Each plane's rectangle of the crop: the chroma one from crop.x / 2 and
    // crop.y / 2, (crop.width + 1) / 2 x (crop.height + 1) / 2 samples (pairs
    // for NV12 and NV21, whose plane widths are then counted in pairs).
    const bool pairs = s.count == 2;
    vframe_internal::ConstPlane from[3];
    vframe_internal::MutPlane to[3];
    for (int p = 0; p < s.count; ++p) {
        const ImagePlane& sp = s.plane[p];
        // unit is the bytes per horizontal sample: 2 in a pair plane, otherwise 1. For an NV12
        // crop with x = 5 and width 7, the chroma rectangle starts at pair 2, byte 4 of the row,
        // and is 4 pairs wide. Rounding the start down and the size up stays inside the plane,
        // since x / 2 + (width + 1) / 2 is at most (src->width + 1) / 2 once the crop has passed
        // its range check.
        const int unit = p != 0 && pairs ? 2 : 1;
        const int x = p == 0 ? c.x : c.x / 2, y = p == 0 ? c.y : c.y / 2;
        from[p] = vframe_internal::ConstPlane{
            sp.data + static_cast<std::ptrdiff_t>(y) * sp.stride + unit * x, sp.stride,
            p == 0 ? c.width : half_up(c.width), p == 0 ? c.height : half_up(c.height)};
        const ImagePlane& dp = d.plane[p];
        // A pair plane's width is held in bytes, so it is divided by unit: an image 639 wide has
        // 640 chroma bytes per row, which makes 320 pairs.
        to[p] = vframe_internal::MutPlane{dp.data, dp.stride, dp.width / unit, dp.height};
    }
    // The imaging library's steps are int: a stride above INT_MAX is refused
    // unless its rectangle has one row, where the row's width stands in for it.
    for (int p = 0; p < s.count; ++p) {
        const int unit = p != 0 && pairs ? 2 : 1;
        // The planes are judged one by one. A crop 2 rows high has a single chroma row, so its
        // chroma stride may be of any size, while the luma stride must still fit an int.
        if (from[p].height == 1) from[p].stride = unit * from[p].width;
        if (to[p].height == 1) to[p].stride = unit * to[p].width;
        if (from[p].stride > INT_MAX || to[p].stride > INT_MAX) return VFRAME_ERANGE;
    }
    // The whole images are compared, not the crop's rectangle: a destination that overlaps the
    // source outside the crop is still tested against it. Scaling has no in-place form, hence the
    // false.
    if (const int rc = check_overlap(s, d, false)) return rc;

    const vframe_internal::ScaleFilter f = scale_filter(filter, c, dst->width, dst->height);
    const vframe_internal::ScaleGrid grid = (flags & VFRAME_GRID_CORNER)
                                                ? vframe_internal::ScaleGrid::kCorner
                                                : vframe_internal::ScaleGrid::kCentre;
    // The pairs' channels, split out of the crop's chroma rectangle before
    // any band runs: planes a (the pairs' first bytes) and b, packed.
    vframe_internal::ConstPlane channel[2] = {};
    std::size_t channel_bytes = 0;
    if (pairs) {
        const vframe_internal::ConstPlane& cp = from[1];
        // Only the geometry is filled in here, because the buffer's size depends on it; the data
        // pointers stay null until the buffer exists. A 640x480 crop has 320 x 240 pairs, so each
        // channel takes 76800 bytes.
        channel_bytes = static_cast<std::size_t>(cp.width) * static_cast<std::size_t>(cp.height);
        channel[0] = channel[1] =
            vframe_internal::ConstPlane{nullptr, cp.width, cp.width, cp.height};
    }
    std::size_t scratch_per_band = 0;
    for (int p = 0; p < s.count; ++p) {
        const std::size_t bytes =
            p != 0 && pairs ? vframe_internal::pair_scale_scratch_bytes(channel[0], to[p], f, grid)
                            : vframe_internal::scale_scratch_bytes(from[p], to[p], f, grid);
        // The largest need is enough, not the sum: a band works its planes one after another and
        // uses the same piece of scratch for each.
        scratch_per_band = std::max(scratch_per_band, bytes);
    }
    // The band count is fixed once, before the allocation. The buffer's size, each band's slice of
    // it and the row ranges all depend on the same b, and b must not exceed the kMaxImageThreads
    // slots of status below.
    const int b =
        vframe_internal::scale_bands_now(threads, c.width, c.height, dst->width, dst->height);

    // All the call's memory before the first write: the scratch of every band,
    // then the pairs' channels.
    vframe_internal::ScaleScratch scratch;
    if (vframe_internal::image_scratch_fails()) return VFRAME_ENOMEM;
    const std::size_t band_bytes = scratch_per_band * static_cast<std::size_t>(b);
    // The buffer is laid out as b slices of scratch_per_band bytes, then the first channel, then
    // the second. When nothing is needed no allocation is made and the pointer stays null, which
    // is what scale_plane_rows expects for a scratch size of 0.
    if (band_bytes + 2 * channel_bytes) {
        scratch.size = band_bytes + 2 * channel_bytes;
        scratch.bytes.reset(new (std::nothrow) std::uint8_t[scratch.size]);
        if (!scratch.bytes) return VFRAME_ENOMEM;
    }
    const vframe_internal::PairRows pk = vframe_internal::pair_rows(vframe_internal::cpu_path());
    if (pairs) {
        std::uint8_t* a = scratch.bytes.get() + band_bytes;
        std::uint8_t* second = a + channel_bytes;
        channel[0].data = a;
        channel[1].data = second;
        const vframe_internal::ConstPlane& cp = from[1];
        // The split is cut by source rows, the scaling below by destination rows, so a band may
        // read channel rows that another band split. The two passes therefore cannot be merged:
        // every split has to be finished before the first pair row is scaled.
        auto split = [&](int k) {
            const RowRange r = band_pairs(k, b, cp.height);
            vframe_internal::split_pair_rows(pk, cp.data, cp.stride, a, cp.width, second, cp.width,
                                             cp.width, r.r0, r.r1);
        };
        vframe_internal::run_bands(b, split);
    }

    // Each band writes only its own slot, so no lock is needed. A band that succeeds or has no
    // rows leaves its 0.
    int status[vframe_internal::kMaxImageThreads] = {};
    auto band = [&](int k) {
        std::uint8_t* own =
            scratch_per_band ? scratch.bytes.get() + scratch_per_band * static_cast<std::size_t>(k)
                             : nullptr;
        for (int p = 0; p < s.count; ++p) {
            // The cut is made on the luma height for every plane; the last argument asks for the
            // chroma rows that belong to the same band.
            const RowRange r = band_rows(k, b, dst->height, p != 0);
            // An empty range has to be skipped, because scale_plane_rows requires row0 < row1.
            if (r.r0 >= r.r1) continue;
            const int st =
                p != 0 && pairs
                    ? vframe_internal::scale_pair_rows(pk, channel[0], channel[1], to[p], f, grid,
                                                       r.r0, r.r1, own)
                    : vframe_internal::scale_plane_rows(from[p], to[p], f, grid, r.r0, r.r1, own);
            // A failure ends this band only, leaving out its remaining planes. The other bands are
            // not told and run on.
            if (st < 0) {
                status[k] = st;
                return;
            }
        }
    };
    vframe_internal::run_bands(b, band);
    // The slots are read after the bands have run, in index order, so if several failed the lowest
    // band's status decides the result, whichever failed first in time.
    for (int k = 0; k < b; ++k)
        if (status[k] < 0) return status_code(status[k]);
    return VFRAME_OK;
}

// Each band produces destination rows and fetches whatever source pixels they need, so bands never
// write the same row. That also rules out turning in place: a band would overwrite source pixels
// that another still has to read.
int rotate_image(const vframe_image* src, vframe_image* dst, int degrees, unsigned flags) {
    ImagePlanes s, d;
    if (const int rc = check_pair(src, dst, &s, &d)) return rc;
    if (degrees != 90 && degrees != 180 && degrees != 270) return VFRAME_EINVAL;
    const int threads = vframe_internal::threads_of_flags(flags);
    if (threads == 0) return VFRAME_EINVAL;
    const bool quarter = degrees != 180;
    // A quarter turn swaps the sides: a 640x480 source needs a 480x640 destination for 90 and 270,
    // and 640x480 for 180.
    if (dst->width != (quarter ? src->height : src->width) ||
        dst->height != (quarter ? src->width : src->height))
        return VFRAME_EINVAL;
    if (const int rc = check_overlap(s, d, false)) return rc;

    using TurnRows = void (*)(const vframe_internal::RotateRows&, const unsigned char*,
                              std::ptrdiff_t, unsigned char*, std::ptrdiff_t, int, int, int, int);
    // Both tables of choices are settled once per call. The plain loops serve luma and separate
    // chroma planes; the pair loops move two bytes as one unit, so that a pair keeps its byte
    // order after the turn.
    const TurnRows turn = degrees == 90    ? vframe_internal::turn90_rows
                          : degrees == 180 ? vframe_internal::turn180_rows
                                           : vframe_internal::turn270_rows;
    using TurnPairRows =
        void (*)(const vframe_internal::PairRows&, const std::uint8_t*, std::ptrdiff_t,
                 std::uint8_t*, std::ptrdiff_t, int, int, int, int);
    const TurnPairRows turn_pairs = degrees == 90    ? vframe_internal::turn90_pair_rows
                                    : degrees == 180 ? vframe_internal::turn180_pair_rows
                                                     : vframe_internal::turn270_pair_rows;
    const vframe_internal::CpuPath path = vframe_internal::cpu_path();
    const vframe_internal::RotateRows k = vframe_internal::rotate_rows(path);
    const vframe_internal::PairRows pk = vframe_internal::pair_rows(path);
    const int b = vframe_internal::bytes_bands_now(threads, dst->width, dst->height);
    auto band = [&](int j) {
        for (int p = 0; p < s.count; ++p) {
            const RowRange r = band_rows(j, b, dst->height, p != 0);
            const ImagePlane& sp = s.plane[p];
            // The sizes handed on are the destination's, already swapped for a quarter turn. For a
            // pair plane the width is halved, as those loops count pairs.
            const ImagePlane& dp = d.plane[p];
            if (p != 0 && s.count == 2)
                turn_pairs(pk, sp.data, sp.stride, dp.data, dp.stride, dp.width / 2, dp.height,
                           r.r0, r.r1);
            else
                turn(k, sp.data, sp.stride, dp.data, dp.stride, dp.width, dp.height, r.r0, r.r1);
        }
    };
    vframe_internal::run_bands(b, band);
    return VFRAME_OK;
}

// The mirror (left to right) or the flip (upside down) of every plane.
int mirror_or_flip(const vframe_image* src, vframe_image* dst, unsigned flags, bool flip) {
    ImagePlanes s, d;
    if (const int rc = check_pair(src, dst, &s, &d)) return rc;
    const int threads = vframe_internal::threads_of_flags(flags);
    if (threads == 0) return VFRAME_EINVAL;
    if (dst->width != src->width || dst->height != src->height) return VFRAME_EINVAL;
    // Working on the same planes is allowed here, and the answer is used twice: it tells
    // check_overlap to accept that case, and it selects the in-place loops below. The copying
    // loops would read bytes they had already replaced.
    const bool in_place = vframe_internal::same_planes(s, d);
    if (const int rc = check_overlap(s, d, in_place)) return rc;

    const vframe_internal::CpuPath path = vframe_internal::cpu_path();
    const vframe_internal::RotateRows rk = vframe_internal::rotate_rows(path);
    const vframe_internal::FlipRows fk = vframe_internal::flip_rows(path);
    const vframe_internal::PairRows pk = vframe_internal::pair_rows(path);
    const int b = vframe_internal::bytes_bands_now(threads, dst->width, dst->height);
    // The flip in place exchanges rows through a row of each band's own,
    // had before the first write: as long as the widest plane's row (a pair
    // plane of an odd width holds one byte more than the luma row).
    std::unique_ptr<unsigned char[]> rows;
    std::size_t row_bytes = 0;
    for (int p = 0; p < d.count; ++p)
        row_bytes = std::max(row_bytes, static_cast<std::size_t>(d.plane[p].width));
    // Only this combination needs memory. The in-place mirror stays within each row, and the
    // copying forms have a separate source.
    if (flip && in_place) {
        if (vframe_internal::image_scratch_fails()) return VFRAME_ENOMEM;
        rows.reset(new (std::nothrow) unsigned char[row_bytes * static_cast<std::size_t>(b)]);
        if (!rows) return VFRAME_ENOMEM;
    }
    auto band = [&](int j) {
        for (int p = 0; p < s.count; ++p) {
            // A mirror must reverse the pairs but not the bytes inside them: 1 2 | 3 4 becomes 3 4
            // | 1 2, whereas a plain byte mirror would give 4 3 2 1 and exchange the two chroma
            // channels. A flip moves whole rows, so it treats a pair plane like any other, with
            // its width in bytes.
            const bool pair_plane = p != 0 && s.count == 2;
            const ImagePlane& sp = s.plane[p];
            const ImagePlane& dp = d.plane[p];
            if (flip && in_place) {
                // The bands share out exchanges here, not rows: exchange i swaps row i with row
                // height - 1 - i. With 5 rows there are 2 exchanges, 0 with 4 and 1 with 3, and
                // row 2 stays where it is. Cutting by destination rows would let two bands swap
                // the same two rows. Each plane's own height is used, since a chroma plane has its
                // own middle.
                const RowRange r = band_pairs(j, b, dp.height / 2);
                vframe_internal::flip_pairs_in_place(dp.data, dp.stride, dp.width, dp.height, r.r0,
                                                     r.r1, rows.get() + row_bytes * j);
                continue;
            }
            const RowRange r = band_rows(j, b, dst->height, p != 0);
            if (flip)
                vframe_internal::flip_rows_copy(sp.data, sp.stride, dp.data, dp.stride, dp.width,
                                                dp.height, r.r0, r.r1);
            else if (pair_plane && in_place)
                vframe_internal::mirror_pair_rows_in_place(pk, dp.data, dp.stride, dp.width / 2,
                                                           r.r0, r.r1);
            else if (pair_plane)
                vframe_internal::mirror_pair_rows(pk, sp.data, sp.stride, dp.data, dp.stride,
                                                  dp.width / 2, r.r0, r.r1);
            else if (in_place)
                vframe_internal::mirror_rows_in_place(fk, dp.data, dp.stride, dp.width, r.r0, r.r1);
            else
                vframe_internal::mirror_rows(rk, sp.data, sp.stride, dp.data, dp.stride, dp.width,
                                             r.r0, r.r1);
        }
    };
    vframe_internal::run_bands(b, band);
    return VFRAME_OK;
}

vframe_internal::ChromaPlanes chroma_of(int format, const ImagePlanes& planes) {
    using vframe_internal::ChromaLayout;
    const ChromaLayout layout = format == VFRAME_NV12   ? ChromaLayout::kPairsUV
                                : format == VFRAME_NV21 ? ChromaLayout::kPairsVU
                                                        : ChromaLayout::kPlanar;
    // For a pair format the second pointer repeats plane 1, as plane[2] is not in use there; the
    // layout tells the conversion how to read the two pointers. Planar formats need no
    // distinction: vframe_image_wrap already puts the same channel in plane[1] whichever order the
    // buffer has.
    const ImagePlane& v = planes.plane[planes.count == 2 ? 1 : 2];
    return vframe_internal::ChromaPlanes{layout, planes.plane[1].data, planes.plane[1].stride,
                                         v.data, v.stride};
}

int convert_image(const vframe_image* src, vframe_image* dst, unsigned flags) {
    ImagePlanes s, d;
    // The images are checked separately instead of through check_pair, because here the formats
    // may differ. Equal formats are accepted too and amount to a copy.
    if (const int rc = check_image(src, &s)) return rc;
    if (const int rc = check_image(dst, &d)) return rc;
    const int threads = vframe_internal::threads_of_flags(flags);
    if (threads == 0) return VFRAME_EINVAL;
    if (dst->width != src->width || dst->height != src->height) return VFRAME_EINVAL;
    if (const int rc = check_overlap(s, d, false)) return rc;

    const vframe_internal::PairRows pk = vframe_internal::pair_rows(vframe_internal::cpu_path());
    const vframe_internal::ChromaPlanes from = chroma_of(src->format, s);
    const vframe_internal::ChromaPlanes to = chroma_of(dst->format, d);
    // Counted in chroma samples per channel, which is also the number of pairs, so one width
    // serves both sides whatever their layouts.
    const int cw = half_up(src->width);
    const int b = vframe_internal::bytes_bands_now(threads, dst->width, dst->height);
    auto band = [&](int j) {
        const RowRange y = band_rows(j, b, dst->height, false);
        // Luma is stored alike in every format, so it is copied as it is; only the chroma needs
        // rearranging.
        vframe_internal::copy_plane_rows(s.plane[0].data, s.plane[0].stride, d.plane[0].data,
                                         d.plane[0].stride, dst->width, y.r0, y.r1);
        const RowRange c = band_rows(j, b, dst->height, true);
        vframe_internal::convert_chroma_rows(pk, from, to, cw, c.r0, c.r1);
    };
    vframe_internal::run_bands(b, band);
    return VFRAME_OK;
}

}  // namespace

// Describes a caller's buffer without allocating or copying: the planes point into buffer, which
// must outlive the image. The buffer's length is not passed in, so the caller has to provide the
// full total computed below. The image is filled in only after the last check, so a refused call
// leaves it unchanged.
extern "C" int vframe_image_wrap(vframe_image* image, int format, int width, int height,
                                 uint8_t* buffer, ptrdiff_t luma_stride) {
    if (!image || !buffer || format < VFRAME_I420 || format > VFRAME_NV21) return VFRAME_EINVAL;
    if (width < 1 || width > vframe_internal::kMaxImageSide || height < 1 ||
        height > vframe_internal::kMaxImageSide)
        return VFRAME_ERANGE;
    if (luma_stride < width) return VFRAME_EINVAL;
    // luma_stride * height + 2 * chroma_stride * chroma_height bytes, formed
    // without overflow (height is at most 16384).
    if (luma_stride > vframe_internal::kMaxPlaneSpan / height / 2) return VFRAME_ERANGE;
    // The half stride is rounded up, so an odd stride still holds a full chroma row: 641 gives
    // 321. With a luma stride of 640 and height 480, luma takes 307200 bytes and each chroma plane
    // 320 x 240 = 76800, 460800 in total.
    const std::int64_t chroma_stride = (static_cast<std::int64_t>(luma_stride) + 1) / 2;
    const int ch = half_up(height);
    const std::int64_t luma_bytes = static_cast<std::int64_t>(luma_stride) * height;
    const std::int64_t chroma_bytes = chroma_stride * ch;
    const std::int64_t total = luma_bytes + 2 * chroma_bytes;
    // Refuses a buffer whose end would wrap past the top of the address space. The limit is
    // subtracted from instead of adding to the address, since that sum could itself wrap and look
    // small.
    if (reinterpret_cast<std::uintptr_t>(buffer) > UINTPTR_MAX - static_cast<std::uintptr_t>(total))
        return VFRAME_ERANGE;
    uint8_t* first = buffer + luma_bytes;
    uint8_t* second = first + chroma_bytes;
    image->format = format;
    image->width = width;
    image->height = height;
    image->plane[0] = buffer;
    image->stride[0] = luma_stride;
    // NV12 and NV21 get identical pointers and strides; only image->format records which channel
    // comes first in a pair.
    if (vframe_internal::interleaved_format(format)) {
        // One plane of pairs over the bytes of both chroma planes.
        image->plane[1] = first;
        image->plane[2] = nullptr;
        // Twice the rounded half stride, not the luma stride: 641 gives 642, so the rows of pairs
        // fill exactly the bytes of the two planes.
        image->stride[1] = static_cast<ptrdiff_t>(2 * chroma_stride);
        image->stride[2] = 0;
        return VFRAME_OK;
    }
    // plane[1] and plane[2] name channels, not positions in memory: the other planar format stores
    // the two chroma planes in the opposite order, so the pointers are exchanged.
    image->plane[1] = format == VFRAME_I420 ? first : second;
    image->plane[2] = format == VFRAME_I420 ? second : first;
    image->stride[1] = static_cast<ptrdiff_t>(chroma_stride);
    image->stride[2] = static_cast<ptrdiff_t>(chroma_stride);
    return VFRAME_OK;
}

extern "C" int vframe_scale(const vframe_image* src, const vframe_rect* crop, vframe_image* dst,
                            int filter, unsigned flags) {
    // The entry points with C linkage run their bodies through guarded, since a C caller has no
    // way to handle a C++ exception.
    return guarded([&] { return scale_image(src, crop, dst, filter, flags); });
}

extern "C" int vframe_rotate(const vframe_image* src, vframe_image* dst, int degrees,
                             unsigned flags) {
    return guarded([&] { return rotate_image(src, dst, degrees, flags); });
}

extern "C" int vframe_mirror(const vframe_image* src, vframe_image* dst, unsigned flags) {
    return guarded([&] { return mirror_or_flip(src, dst, flags, false); });
}

extern "C" int vframe_flip(const vframe_image* src, vframe_image* dst, unsigned flags) {
    return guarded([&] { return mirror_or_flip(src, dst, flags, true); });
}

extern "C" int vframe_convert(const vframe_image* src, vframe_image* dst, unsigned flags) {
    return guarded([&] { return convert_image(src, dst, flags); });
}

extern "C" const char* vframe_strerror(int code) {
    switch (code) {
        case VFRAME_OK: return "success";
        case VFRAME_EINVAL: return "invalid argument";
        case VFRAME_ERANGE: return "size or position out of range";
        case VFRAME_ENOMEM: return "out of memory";
        case VFRAME_EOVERLAP: return "source and destination overlap";
        // A code outside the known set still gets text, so the result is never null. The strings
        // are literals: callers must not free or change them.
        default: return "unknown result code";
    }
}
