// The plugin's elements; each registers itself with the plugin.
#ifndef VFRAME_GST_ELEMENTS_H
#define VFRAME_GST_ELEMENTS_H

#include <gst/gst.h>

GST_DEBUG_CATEGORY_EXTERN(vframe_debug);

namespace vframe_gst {

gboolean register_vframescale(GstPlugin* plugin);
gboolean register_vframeflip(GstPlugin* plugin);

}  // namespace vframe_gst

#endif  // VFRAME_GST_ELEMENTS_H
