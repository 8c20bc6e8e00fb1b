// Both elements in whole pipelines: after decodebin on a file the test
// encodes itself, side by side on two threads behind a tee, and the README's
// own pipelines as printed there.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "gst_test_util.h"

namespace {

struct Frames {
    std::string caps;                         // caps of the first sample
    std::vector<std::vector<guint8>> frames;  // every buffer's bytes
};

// Runs a pipeline to its end and collects what each appsink named in sinks
// received. Fails the test on an error message or if EOS never comes.
std::map<std::string, Frames> run(const std::string& description,
                                  const std::vector<std::string>& sinks) {
    std::map<std::string, Frames> out;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        ADD_FAILURE() << description << ": " << error->message;
        g_error_free(error);
        if (pipeline) gst_object_unref(pipeline);
        return out;
    }
    std::vector<GstElement*> appsinks;
    for (const auto& name : sinks) {
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), name.c_str());
        EXPECT_NE(sink, nullptr) << name;
        appsinks.push_back(sink);
    }
    EXPECT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    // appsink queues without bound by default, so draining one sink after
    // the other cannot stall the tee.
    for (std::size_t i = 0; i < sinks.size(); ++i) {
        if (!appsinks[i]) continue;
        Frames& f = out[sinks[i]];
        while (GstSample* sample =
                   gst_app_sink_try_pull_sample(GST_APP_SINK(appsinks[i]), 20 * GST_SECOND)) {
            if (f.caps.empty()) f.caps = vframe_gst_test::caps_text(gst_sample_get_caps(sample));
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                f.frames.emplace_back(map.data, map.data + map.size);
                gst_buffer_unmap(buffer, &map);
            }
            gst_sample_unref(sample);
        }
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message) {
        ADD_FAILURE() << description << ": no end of stream";
    } else {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            ADD_FAILURE() << description << ": " << vframe_gst_test::message_text(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    for (GstElement* sink : appsinks)
        if (sink) gst_object_unref(sink);
    gst_object_unref(pipeline);
    return out;
}

bool has_element(const char* name) {
    GstElementFactory* f = gst_element_factory_find(name);
    if (f) gst_object_unref(f);
    return f != nullptr;
}

const char* const kSource =
    "videotestsrc num-buffers=24 pattern=ball ! "
    "video/x-raw,format=I420,width=320,height=240,framerate=24/1";

TEST(GstPipelines, DecodebinOnAnEncodedFileFeedsBothElements) {
    if (!has_element("vp8enc") || !has_element("webmmux"))
        GTEST_SKIP() << "no VP8 encoder or WebM muxer";
    char path[] = "/tmp/vframe-gst-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string file = path;
    run(std::string(kSource) + " ! vp8enc deadline=1 ! webmmux ! filesink location=" + file, {});

    const auto scaled = run("filesrc location=" + file +
                                " ! decodebin ! vframescale ! video/x-raw,width=160,height=120 ! "
                                "vframeflip method=counterclockwise ! appsink name=out sync=false",
                            {"out"});
    std::remove(file.c_str());
    const Frames& f = scaled.at("out");
    EXPECT_EQ(f.frames.size(), 24u);
    EXPECT_NE(f.caps.find("width=(int)120"), std::string::npos) << f.caps;
    EXPECT_NE(f.caps.find("height=(int)160"), std::string::npos) << f.caps;
    for (const auto& frame : f.frames) EXPECT_EQ(frame.size(), 120u * 160 + 2 * 60 * 80);
}

// Two branches of one tee run on their own threads (each behind a queue),
// with two bands each; every frame must equal the frame the same element
// gives in a pipeline of its own.
TEST(GstPipelines, TeeRunsBothElementsAtOnceWithTheBytesOfEachAlone) {
    const std::string scale =
        "vframescale method=bilinear threads=2 ! video/x-raw,width=200,height=150";
    const std::string flip = "vframeflip method=clockwise threads=2";
    const auto both = run(std::string(kSource) + " ! tee name=t t. ! queue ! " + scale +
                              " ! appsink name=a sync=false t. ! queue ! " + flip +
                              " ! appsink name=b sync=false",
                          {"a", "b"});
    const auto scale_alone =
        run(std::string(kSource) + " ! " + scale + " ! appsink name=a sync=false", {"a"});
    const auto flip_alone =
        run(std::string(kSource) + " ! " + flip + " ! appsink name=b sync=false", {"b"});
    ASSERT_EQ(both.count("a"), 1u);
    ASSERT_EQ(both.count("b"), 1u);
    EXPECT_EQ(both.at("a").frames.size(), 24u);
    EXPECT_EQ(both.at("b").frames.size(), 24u);
    EXPECT_TRUE(both.at("a").frames == scale_alone.at("a").frames);
    EXPECT_TRUE(both.at("b").frames == flip_alone.at("b").frames);
    EXPECT_NE(both.at("b").caps.find("width=(int)240"), std::string::npos) << both.at("b").caps;
}

// The gst-launch-1.0 command lines of the README's GStreamer section, each
// joined across its backslash line ends, without the program name.
std::vector<std::string> readme_pipelines() {
    std::ifstream readme(VFRAME_README);
    std::vector<std::string> pipelines;
    std::string line, command;
    bool continued = false;
    while (std::getline(readme, line)) {
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        const std::string text = line.substr(start);
        if (!continued && text.rfind("gst-launch-1.0 ", 0) != 0) continue;
        command += (continued ? " " : "") + text;
        continued = !command.empty() && command.back() == '\\';
        if (continued) {
            command.pop_back();
            continue;
        }
        pipelines.push_back(command.substr(std::string("gst-launch-1.0 ").size()));
        command.clear();
    }
    return pipelines;
}

// The README's pipelines run as printed, with fakesink for the display, in a
// folder holding the in.mp4 they read: H.264 that the test encodes with
// FFmpeg (libx264), decoded by decodebin with what scripts/deps.sh installs.
TEST(GstPipelines, TheReadmePipelinesRunAsPrinted) {
    const std::vector<std::string> pipelines = readme_pipelines();
    ASSERT_GE(pipelines.size(), 2u) << VFRAME_README;
    if (!has_element("avdec_h264")) GTEST_SKIP() << "no H.264 decoder (gstreamer1.0-libav)";
    gchar* dir = g_dir_make_tmp("vframe-readme-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    const std::string folder = dir;
    g_free(dir);
    const std::string encode =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=24 -frames:v 12 "
        "-c:v libx264 -pix_fmt yuv420p '" +
        folder + "/in.mp4'";
    if (std::system(encode.c_str()) != 0) {
        std::system(("rm -rf '" + folder + "'").c_str());
        GTEST_SKIP() << "no H.264 encoder: " << encode;
    }
    char* previous = g_get_current_dir();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    for (std::string description : pipelines) {
        SCOPED_TRACE(description);
        const std::string display = "autovideosink";
        const std::size_t at = description.find(display);
        ASSERT_NE(at, std::string::npos);
        description.replace(at, display.size(), "fakesink");
        run(description, {});
    }
    EXPECT_EQ(chdir(previous), 0);
    g_free(previous);
    std::remove((folder + "/in.mp4").c_str());
    std::remove(folder.c_str());
}

}  // namespace
