#include "frame_ops.h"

#include "DataProcess_Flip.h"
#include "DataProcess_Resize.h"
#include "DataProcess_Rotate.h"
#include "thread_Parallel/WorkThreadPool.h"
#include "tool_error.h"

namespace vframe_tool {

namespace {

// More than one thread: the parallel path, on a pool of that many threads.
int pool_flag(int threads) {
    if (threads <= 1) return 0;
    SetThreadCount(threads);
    return 1;
}

class ResizeOp : public FrameOp {
public:
    ResizeOp(const Options& o, FrameSize in)
        : interpolation_(o.interpolation), flag_(pool_flag(o.threads)) {
        output_ = o.to;
        CropRect region{0, 0, in.width, in.height};
        if (o.crop) {
            region = *o.crop;
            if (static_cast<long long>(region.x) + region.width > in.width ||
                static_cast<long long>(region.y) + region.height > in.height)
                throw usage_error("--crop " + std::to_string(region.x) + "," +
                                  std::to_string(region.y) + "," + std::to_string(region.width) +
                                  "," + std::to_string(region.height) + " reaches outside the " +
                                  to_string(in) + " input");
        }
        if (interpolation_ == kInterpolationAuto)
            interpolation_ = vframe_host::auto_interpolation(region.width, region.height,
                                                             o.to.width, o.to.height);
        source_ = {nullptr,  in.width, in.height,    in.width,     8,
                   region.x, region.y, region.width, region.height};
        destination_ = {nullptr, output_.width, output_.height, output_.width, 8, 0,
                        0,       output_.width, output_.height};
    }

    const Frame& apply(Frame& in, Frame& out) override {
        Resize_dispatch(out.y(), out.u(), out.v(), in.y(), in.u(), in.v(), out.width(), in.width(),
                        source_, destination_, static_cast<IMAGE_INTERPOLATION>(interpolation_),
                        flag_);
        complete_chroma_edges(out);
        return out;
    }

private:
    int interpolation_;
    int flag_;
    IMG_PARAM source_{};
    IMG_PARAM destination_{};
};

class RotateOp : public FrameOp {
public:
    RotateOp(const Options& o, FrameSize in) : angle_(o.angle), flag_(pool_flag(o.threads)) {
        output_ = angle_ == 180 ? in : FrameSize{in.height, in.width};
    }
    bool swaps_axes() const override { return angle_ != 180; }
    bool reverses_rows() const override { return angle_ == 180; }
    const Frame& apply(Frame& in, Frame& out) override {
        // Packed planes: the source pitch is its width, the destination's its width.
        Rotate_dispatch(out.y(), out.u(), out.v(), in.y(), in.u(), in.v(), out.width(), in.width(),
                        out.width(), out.height(), angle_, flag_);
        return out;
    }

private:
    int angle_;
    int flag_;
};

class FlipOp : public FrameOp {
public:
    FlipOp(const Options& o, FrameSize in) : axis_(o.axis) { output_ = in; }
    bool needs_output_frame() const override { return false; }
    bool reverses_rows() const override { return axis_ == FlipAxis::kVertical; }
    const Frame& apply(Frame& in, Frame&) override {
        // Both flips run in place on the packed input frame; the horizontal
        // one is given the same planes as source and destination, which every
        // path of the library mirrors alike.
        if (axis_ == FlipAxis::kHorizontal)
            FlipImageHorz_dispatch(in.y(), in.u(), in.v(), in.width(), in.width(), in.height(),
                                   in.y(), in.u(), in.v());
        else
            FlipImageVert_dispatch(in.y(), in.u(), in.v(), in.width(), in.width(), in.height());
        return in;
    }

private:
    FlipAxis axis_;
};

}  // namespace

std::unique_ptr<FrameOp> make_frame_op(const Options& o, FrameSize input) {
    switch (o.command) {
        case Command::kResize: return std::make_unique<ResizeOp>(o, input);
        case Command::kRotate: return std::make_unique<RotateOp>(o, input);
        case Command::kFlip: return std::make_unique<FlipOp>(o, input);
        case Command::kInfo: break;
    }
    throw usage_error("info transforms nothing");
}

}  // namespace vframe_tool
