// The plugin loads from the build tree and offers its elements.
#include <gst/gst.h>
#include <gtest/gtest.h>

TEST(GstPlugin, OffersItsElements) {
    for (const char* name : {"vframescale", "vframeflip"}) {
        GstElementFactory* factory = gst_element_factory_find(name);
        EXPECT_NE(factory, nullptr) << name;
        if (factory) gst_object_unref(factory);
    }
}
