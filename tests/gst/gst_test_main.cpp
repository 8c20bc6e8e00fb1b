// main() of the GStreamer test programs: GStreamer finds the plugin in the
// build tree, keeps its registry in the test folder and scans in-process.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string path = VFRAME_GST_PLUGIN_DIR;
    if (const char* more = std::getenv("GST_PLUGIN_PATH"); more && *more)
        path += ":" + std::string(more);
    setenv("GST_PLUGIN_PATH", path.c_str(), 1);
    // One registry per program: GStreamer replaces it atomically, so the
    // program's tests may run at once.
    std::string program = argv[0];
    program = program.substr(program.find_last_of('/') + 1);
    const std::string registry =
        std::string(VFRAME_GST_REGISTRY_DIR) + "/registry-" + program + ".bin";
    setenv("GST_REGISTRY_1_0", registry.c_str(), 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    gst_init(&argc, &argv);
    const int status = RUN_ALL_TESTS();
    gst_deinit();
    return status;
}
