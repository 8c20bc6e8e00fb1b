// libgstvframe.so: vframe's resize, quarter turns and flips as GStreamer
// elements.
#include "elements.h"

GST_DEBUG_CATEGORY(vframe_debug);

namespace {

gboolean plugin_init(GstPlugin* plugin) {
    // Set up before registration, so that the category exists before an element logs to it.
    GST_DEBUG_CATEGORY_INIT(vframe_debug, "vframe", 0, "vframe video transforms");
    // If the first registration fails, the second is not tried and the plugin fails to load.
    return vframe_gst::register_vframescale(plugin) && vframe_gst::register_vframeflip(plugin);
}

}  // namespace

// GST_PLUGIN_DEFINE reads PACKAGE.
#define PACKAGE "vframe"
GST_PLUGIN_DEFINE(
    GST_VERSION_MAJOR, GST_VERSION_MINOR, vframe,
    "Resize, quarter turns and flips of I420, YV12, NV12 and NV21 frames by the vframe library",
    plugin_init, VFRAME_GST_VERSION, "Proprietary", "vframe", "Unknown package origin")
