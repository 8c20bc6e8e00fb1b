/*
 * Applies one transform to each frame by describing the packed buffers as library images and
 * passing those to the library. make_frame_op picks the op, whose constructor settles the output
 * size and any filter, angle or flags once; apply then runs per frame with these fixed. Callers
 * must go on with the frame that apply returns, since a flip leaves its result in the input. A
 * failing library call surfaces as a data error through check.
 */
#include "frame_ops.h"

#include <string>

#include "tool_error.h"
#include "vframe_image.h"

namespace vframe_tool {

namespace {

// The packed frame as the library's image: Y, U, V, each with its own rows,
// or Y and the plane of pairs for the NV12 and NV21 layouts.
vframe_image image_of(Frame& f) {
    // The image borrows the frame's memory, so it must not be used after the frame is reset or
    // destroyed.
    vframe_image image{};
    image.width = f.width();
    image.height = f.height();
    image.plane[0] = f.y();
    image.stride[0] = f.width();
    if (interleaved(f.layout())) {
        image.format = f.layout() == PlaneOrder::kNV12 ? VFRAME_NV12 : VFRAME_NV21;
        image.plane[1] = f.pairs();
        // Rows of pairs can be longer than luma rows: width 5 gives 3 pairs, so 6 bytes.
        image.stride[1] = 2 * f.chroma_width();
        return image;
    }
    image.format = VFRAME_I420;
    image.plane[1] = f.u();
    image.plane[2] = f.v();
    image.stride[1] = image.stride[2] = f.chroma_width();
    return image;
}

// More than one thread: this call's bands on up to that many pool threads.
unsigned thread_flags(int threads) { return threads > 1 ? VFRAME_THREADS(threads) : 0u; }

// A result other than VFRAME_OK ends the run with the library's reason.
void check(int result, const char* what) {
    if (result != VFRAME_OK) throw data_error(std::string(what) + ": " + vframe_strerror(result));
}

// Holds its own copies of the settings. The sides of o.to must already be resolved to real sizes,
// because output_ takes them as they are.
class ResizeOp : public FrameOp {
public:
    ResizeOp(const Options& o, FrameSize in)
        : filter_(o.interpolation),
          flags_(thread_flags(o.threads) |
                 (o.grid == Grid::kCorner ? unsigned{VFRAME_GRID_CORNER} : 0u)) {
        output_ = o.to;
        crop_ = {0, 0, in.width, in.height};
        if (o.crop) {
            crop_ = {o.crop->x, o.crop->y, o.crop->width, o.crop->height};
            // Summed in 64 bits so that a large offset plus size cannot wrap and pass. On a 1920
            // wide input, x 1900 with width 40 reaches 1940 and is refused, while x 1880 just
            // fits.
            if (static_cast<long long>(crop_.x) + crop_.width > in.width ||
                static_cast<long long>(crop_.y) + crop_.height > in.height)
                throw usage_error("--crop " + std::to_string(crop_.x) + "," +
                                  std::to_string(crop_.y) + "," + std::to_string(crop_.width) +
                                  "," + std::to_string(crop_.height) + " reaches outside the " +
                                  to_string(in) + " input");
        }
        // Chosen only after the crop is known, because the scale runs from the cropped region: a
        // 400x400 crop of a 1920x1080 input enlarges to 800x800, though the whole picture would
        // shrink in both directions.
        if (filter_ == kInterpolationAuto)
            filter_ =
                vframe_host::auto_interpolation(crop_.width, crop_.height, o.to.width, o.to.height);
    }

    const Frame& apply(Frame& in, Frame& out) override {
        const vframe_image src = image_of(in);
        vframe_image dst = image_of(out);
        check(vframe_scale(&src, &crop_, &dst, filter_, flags_), "resize");
        return out;
    }

private:
    int filter_;  // VFRAME_FILTER_*
    unsigned flags_;
    vframe_rect crop_{};
};

class RotateOp : public FrameOp {
public:
    RotateOp(const Options& o, FrameSize in) : angle_(o.angle), flags_(thread_flags(o.threads)) {
        // A quarter turn makes 1920x1080 into 1080x1920; every angle other than 180 is taken as
        // one.
        output_ = angle_ == 180 ? in : FrameSize{in.height, in.width};
    }
    bool swaps_axes() const override { return angle_ != 180; }
    bool reverses_rows() const override { return angle_ == 180; }
    const Frame& apply(Frame& in, Frame& out) override {
        const vframe_image src = image_of(in);
        vframe_image dst = image_of(out);
        check(vframe_rotate(&src, &dst, angle_, flags_), "rotate");
        return out;
    }

private:
    int angle_;
    unsigned flags_;
};

// Needs no second frame: apply ignores its out argument, overwrites the input's samples and
// returns that same frame.
class FlipOp : public FrameOp {
public:
    FlipOp(const Options& o, FrameSize in) : axis_(o.axis) { output_ = in; }
    bool needs_output_frame() const override { return false; }
    // A horizontal flip reorders samples within each row, so the rows keep their places.
    bool reverses_rows() const override { return axis_ == FlipAxis::kVertical; }
    const Frame& apply(Frame& in, Frame&) override {
        // Both flips run in place on the input frame: the same image as source
        // and destination.
        vframe_image image = image_of(in);
        if (axis_ == FlipAxis::kHorizontal)
            check(vframe_mirror(&image, &image, 0), "flip");
        else
            check(vframe_flip(&image, &image, 0), "flip");
        return in;
    }

private:
    FlipAxis axis_;
};

}  // namespace

// The two frames may differ in layout, since each image carries the format of its own frame. The
// const_cast is needed because image_of takes a mutable Frame.
const Frame& convert_frame(const Frame& in, Frame& out) {
    // The source image is only read.
    const vframe_image src = image_of(const_cast<Frame&>(in));
    vframe_image dst = image_of(out);
    check(vframe_convert(&src, &dst, 0), "convert");
    return out;
}

std::unique_ptr<FrameOp> make_frame_op(const Options& o, FrameSize input) {
    switch (o.command) {
        case Command::kResize: return std::make_unique<ResizeOp>(o, input);
        case Command::kRotate: return std::make_unique<RotateOp>(o, input);
        case Command::kFlip: return std::make_unique<FlipOp>(o, input);
        case Command::kInfo: break;
    }
    // Reached for info, which has no op to build.
    throw usage_error("info transforms nothing");
}

}  // namespace vframe_tool
