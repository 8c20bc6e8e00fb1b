// vframeflip: placeholder until the element is written.
#include "elements.h"

namespace vframe_gst {

gboolean register_vframeflip(GstPlugin*) { return TRUE; }

}  // namespace vframe_gst
