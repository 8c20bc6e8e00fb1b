// main() of the GStreamer test programs: GStreamer finds the plugin in the
// build tree, keeps its registry in the test folder and scans in-process.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VFRAME_GST_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VFRAME_GST_TEST_ASAN 1
#endif
#endif

#ifdef VFRAME_GST_TEST_ASAN
// LeakSanitizer's suppressions for these programs, built in so that they hold
// for the test listing at build time as well as for the tests. GLib keeps its
// quarks in 16 KiB blocks it never frees: the first from its load-time
// constructor (_dl_init), the next ones whenever a plugin's registration
// fills a block, which in a run that builds the registry happens in whichever
// installed plugin reaches the boundary (so it moves as plugins are
// installed). Both entries match by where the allocation was made: a library
// constructor, or the registry's scan (gst_update_registry, under gst_init);
// a leak in the elements or in the library's work on frames is neither. GLib is built
// without frame pointers, so only the slow unwinder reaches that frame. The
// sanitizer runtime finds these hooks among the program's dynamic symbols.
#define VFRAME_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))
VFRAME_SANITIZER_HOOK const char* __lsan_default_suppressions() {
    return "leak:_dl_init\nleak:gst_update_registry\n";
}
VFRAME_SANITIZER_HOOK const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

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
