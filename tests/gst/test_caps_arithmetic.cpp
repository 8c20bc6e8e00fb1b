// The elements' caps arithmetic without a pipeline (gst_init only): the scale's
// transform and fixation, its size limits, and the flip's exchanged axes.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>

#include "flip_caps.h"
#include "gst_test_util.h"
#include "scale_caps.h"

namespace {

using vframe_gst_test::caps_text;

// Caps from their text, unreferenced at the end of the scope.
class Caps {
public:
    // Text that does not parse leaves caps_ null. EXPECT reports it and goes on, since ASSERT's
    // return is not allowed in a constructor, so the destructor has to cope with null.
    explicit Caps(const std::string& text) : caps_(gst_caps_from_string(text.c_str())) {
        EXPECT_NE(caps_, nullptr) << text;
    }
    // Takes over the caller's reference, which must not be unreferenced elsewhere. Null is
    // accepted and stands for no filter.
    explicit Caps(GstCaps* taken) : caps_(taken) {}
    ~Caps() {
        if (caps_) gst_caps_unref(caps_);
    }
    // A copy would hold the same pointer without a reference of its own, and the two destructors
    // would unreference it twice.
    Caps(const Caps&) = delete;
    Caps& operator=(const Caps&) = delete;
    // The pointer is borrowed: it holds only while this object lives, and the caller must not
    // unreference it.
    GstCaps* get() const { return caps_; }

private:
    GstCaps* caps_;
};

// Compares by meaning rather than by text, so the order of fields in the expected string is free.
// `actual` stays the caller's; both sides are printed on a mismatch, as the bare result would not
// tell which field differs.
testing::AssertionResult equal(GstCaps* actual, const char* expected) {
    Caps e(expected);
    if (gst_caps_is_equal(actual, e.get())) return testing::AssertionSuccess();
    return testing::AssertionFailure() << caps_text(actual) << "\nexpected " << caps_text(e.get());
}

TEST(ScaleCaps, TransformOpensTheSizeAndAnAspectRatioOnlyWhereThereIsOne) {
    struct Case {
        const char* caps;
        const char* filter;  // nullptr: none
        const char* expected;
    };
    // The filter meets the caps after the size is opened: width=640 gets through although the
    // input is 320 wide, and the height stays a range. The format is never opened, so a YV12
    // filter on I420 leaves nothing; the text EMPTY parses to caps without structures, not to
    // null.
    const Case cases[] = {
        {"video/x-raw,format=I420,width=320,height=240,framerate=30/1", nullptr,
         "video/x-raw,format=I420,width=[1,2147483647],height=[1,2147483647],framerate=30/1"},
        {"video/x-raw,format=YV12,width=35,height=17,pixel-aspect-ratio=4/3,colorimetry=bt709",
         nullptr,
         "video/x-raw,format=YV12,width=[1,2147483647],height=[1,2147483647],"
         "pixel-aspect-ratio=[1/2147483647,2147483647/1],colorimetry=bt709"},
        {"video/x-raw,format=I420,width=320,height=240", "video/x-raw,width=640",
         "video/x-raw,width=640,format=I420,height=[1,2147483647]"},
        {"video/x-raw,format=I420,width=320,height=240", "video/x-raw,format=YV12", "EMPTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caps) + " filter " + (c.filter ? c.filter : "none"));
        Caps in(c.caps);
        // Both branches give a GstCaps*, which selects the constructor that takes a reference; the
        // text constructor would fail on a missing filter.
        Caps filter(c.filter ? gst_caps_from_string(c.filter) : nullptr);
        Caps out(vframe_gst::scaled_transform_caps(in.get(), filter.get()));
        EXPECT_TRUE(equal(out.get(), c.expected));
    }
}

// The caps a pipeline would fixate: the input's transform intersected with
// what downstream takes, then fixated from the sink side.
struct FixateCase {
    const char* input;       // fields after video/x-raw,format=I420,framerate=30/1
    const char* downstream;  // downstream's caps
    const char* expected;    // the fixated caps
};

// Width times pixel aspect ratio over height is what has to survive. 320x240 with square pixels
// shows 4:3, so 640x240 needs 4/3 * 240/640 = 1/2. With 4/3 pixels it shows 16:9, so 101x240 needs
// 16/9 * 240/101 = 1280/303, and square pixels at height 240 need a width of 426.67, rounded to
// 427. In the ranges each side goes as near to the input's as it can: 1920x1080 ends at 720x576
// with 16/9 * 576/720 = 64/45.
const FixateCase kFixateCases[] = {
    // One size open: the pixel aspect ratio keeps the display aspect.
    {"width=320,height=240", "video/x-raw,width=640",
     "width=640,height=240,pixel-aspect-ratio=1/2"},
    {"width=320,height=240,pixel-aspect-ratio=4/3", "video/x-raw,width=101",
     "width=101,height=240,pixel-aspect-ratio=1280/303"},
    // A fixed ratio: the open size keeps the display aspect.
    {"width=1366,height=767", "video/x-raw,width=640,pixel-aspect-ratio=1/1",
     "width=640,height=359,pixel-aspect-ratio=1/1"},
    {"width=320,height=240,pixel-aspect-ratio=4/3", "video/x-raw,pixel-aspect-ratio=1/1",
     "width=427,height=240,pixel-aspect-ratio=1/1"},
    // Both sizes fixed: the ratio adjusted, left out where it comes to 1/1.
    {"width=320,height=240", "video/x-raw,width=100,height=100",
     "width=100,height=100,pixel-aspect-ratio=4/3"},
    {"width=1920,height=1080", "video/x-raw,width=1280,height=720", "width=1280,height=720"},
    // Ranges.
    {"width=320,height=240", "video/x-raw,width=[100,200],height=[100,200]",
     "width=200,height=200,pixel-aspect-ratio=4/3"},
    {"width=1920,height=1080", "video/x-raw,width=[2,720],height=[2,576]",
     "width=720,height=576,pixel-aspect-ratio=64/45"},
    // Nothing open: the input's size.
    {"width=35,height=17", "video/x-raw", "width=35,height=17"},
};

TEST(ScaleCaps, FixatesTheSizeAndAspectRatioFromTheInput) {
    for (const FixateCase& c : kFixateCases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.downstream);
        const std::string head = "video/x-raw,format=I420,framerate=30/1,";
        Caps in(head + c.input);
        Caps downstream(c.downstream);
        // `other` stays a raw pointer because it is handed over to fixate_scaled_caps; only the
        // result is wrapped, and wrapping both would release `other` twice.
        GstCaps* other = vframe_gst::scaled_transform_caps(in.get(), downstream.get());
        Caps fixed(vframe_gst::fixate_scaled_caps(GST_PAD_SINK, in.get(), other));
        // ASSERT leaves the whole test, so the cases after an unfixed result do not run.
        ASSERT_TRUE(gst_caps_is_fixed(fixed.get())) << caps_text(fixed.get());
        // The colours are the input's wherever the size would change their default.
        GstStructure* s = gst_caps_get_structure(fixed.get(), 0);
        // Editing the structure in place needs writable caps, so `fixed` must hold the only
        // reference to them.
        gst_structure_remove_fields(s, "colorimetry", "chroma-site", nullptr);
        EXPECT_TRUE(equal(fixed.get(), (head + c.expected).c_str()));
    }
}

// Standard definition in, high definition out: the output caps name the
// input's colours rather than take the default of their size.
TEST(ScaleCaps, FixationKeepsTheInputsColours) {
    Caps in("video/x-raw,format=I420,width=720,height=576,framerate=25/1");
    // The temporary Caps lives until the end of the full expression, so its pointer is good during
    // the call but not after it.
    GstCaps* other = vframe_gst::scaled_transform_caps(
        in.get(), Caps("video/x-raw,width=1920,height=1080").get());
    Caps fixed(vframe_gst::fixate_scaled_caps(GST_PAD_SINK, in.get(), other));
    GstVideoInfo in_info, out_info;
    // A failed parse would leave nothing sound to compare, hence ASSERT before the infos are read.
    ASSERT_TRUE(gst_video_info_from_caps(&in_info, in.get()));
    ASSERT_TRUE(gst_video_info_from_caps(&out_info, fixed.get()));
    // gst_video_info_from_caps fills in defaults by size where the caps name no colours: 576 lines
    // give the standard definition set, 1080 the high definition one. The two agree only if the
    // output names the input's.
    EXPECT_TRUE(gst_video_colorimetry_is_equal(&in_info.colorimetry, &out_info.colorimetry));
    EXPECT_EQ(in_info.chroma_site, out_info.chroma_site);
    const GstStructure* s = gst_caps_get_structure(fixed.get(), 0);
    EXPECT_TRUE(gst_structure_has_field(s, "colorimetry")) << caps_text(fixed.get());
    // Equal defaults: nothing added.
    Caps same("video/x-raw,format=I420,width=1280,height=720,framerate=25/1");
    // 720 and 1080 lines share the high definition default, so the output needs no colorimetry
    // field to keep the colours.
    GstCaps* wider = vframe_gst::scaled_transform_caps(
        same.get(), Caps("video/x-raw,width=1920,height=1080").get());
    Caps hd(vframe_gst::fixate_scaled_caps(GST_PAD_SINK, same.get(), wider));
    EXPECT_FALSE(gst_structure_has_field(gst_caps_get_structure(hd.get(), 0), "colorimetry"))
        << caps_text(hd.get());
}

TEST(ScaleCaps, SizesFrom1To16384AreScalable) {
    struct Case {
        int width, height;
        bool scalable;
    };
    // Both ends are inclusive and each side is checked by itself: 16385 fails beside a valid 2,
    // whichever side it is on, while a shape as narrow as 1x48 passes.
    const Case cases[] = {{1, 1, true},      {16384, 16384, true}, {1, 48, true}, {48, 1, true},
                          {16385, 2, false}, {2, 16385, false},    {0, 0, false}, {-2, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(vframe_gst::scalable_size(c.width, c.height), c.scalable)
            << c.width << "x" << c.height;
}

TEST(FlipCaps, QuarterTurnsExchangeTheAxesAndInvertTheAspectRatio) {
    struct Case {
        const char* caps;
        const char* turned;
    };
    // Inverting a range also swaps its ends: [1/2,3/1] turns into [1/3,2/1], the old upper bound
    // giving the new lower one. A list is inverted item by item and keeps its order.
    const Case cases[] = {
        {"video/x-raw,format=I420,width=35,height=17,pixel-aspect-ratio=4/3",
         "video/x-raw,format=I420,width=17,height=35,pixel-aspect-ratio=3/4"},
        {"video/x-raw,width=[1,100],height=[20,30],pixel-aspect-ratio=[1/2,3/1]",
         "video/x-raw,width=[20,30],height=[1,100],pixel-aspect-ratio=[1/3,2/1]"},
        // 1 / 0 is open-ended; 0/1 itself stays.
        {"video/x-raw,width=8,height=4,pixel-aspect-ratio=[0/1,2/1]",
         "video/x-raw,width=4,height=8,pixel-aspect-ratio=[1/2,2147483647/1]"},
        {"video/x-raw,width=8,height=4,pixel-aspect-ratio=0/1",
         "video/x-raw,width=4,height=8,pixel-aspect-ratio=0/1"},
        {"video/x-raw,width=8,height=4,pixel-aspect-ratio={4/3,16/9}",
         "video/x-raw,width=4,height=8,pixel-aspect-ratio={3/4,9/16}"},
        // A size missing on one side is missing on the other.
        {"video/x-raw,width=8", "video/x-raw,height=8"},
        {"video/x-raw,height=8", "video/x-raw,width=8"},
        {"video/x-raw,format=YV12", "video/x-raw,format=YV12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        Caps in(c.caps);
        Caps turned(vframe_gst::turned_caps(true, in.get(), nullptr));
        EXPECT_TRUE(equal(turned.get(), c.turned));
        // Without a quarter turn the caps come back equal. `kept` and `in` each release a
        // reference, so the result must carry its own even if it is the same object.
        Caps kept(vframe_gst::turned_caps(false, in.get(), nullptr));
        EXPECT_TRUE(gst_caps_is_equal(kept.get(), in.get())) << caps_text(kept.get());
    }
}

// The filter is in terms of the turned caps. The first structure turns into width=[1,50],
// height=[1,100], which meets 40 and [60,80]; held against the unturned height=[1,50] the filter
// would leave nothing. The 4x4 structure has no width of 40 and drops out.
TEST(FlipCaps, TheFilterIsIntersectedFirst) {
    Caps in(
        "video/x-raw,format=I420,width=[1,100],height=[1,50];video/x-raw,format=YV12,width=4,"
        "height=4");
    Caps filter("video/x-raw,width=40,height=[60,80]");
    Caps out(vframe_gst::turned_caps(true, in.get(), filter.get()));
    EXPECT_TRUE(equal(out.get(), "video/x-raw,width=40,height=[60,80],format=I420"));
}

}  // namespace
