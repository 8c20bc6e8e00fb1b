// vframescale: placeholder until the element is written.
#include "elements.h"

namespace vframe_gst {

gboolean register_vframescale(GstPlugin*) { return TRUE; }

}  // namespace vframe_gst
