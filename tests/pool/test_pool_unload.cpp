// Unloading the shared library stops its pool: the worker ends and the four
// descriptors of its channels are closed. The library is opened at run time,
// so this program holds no reference of its own to it.
#include <dlfcn.h>

#include <vector>

#include "pool_test_support.h"
#include "thread_Parallel/WorkThreadPool.h"

namespace {

using RotateFn = void (*)(unsigned char*, unsigned char*, unsigned char*, unsigned char*,
                          unsigned char*, unsigned char*, int, int, int, int, int, int);

TEST(PoolUnload, UnloadingTheLibraryEndsTheWorkerAndClosesItsDescriptors) {
    const int threads_before = pool_test::thread_count_of_process();
    void* lib = dlopen(VFRAME_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto rotate = reinterpret_cast<RotateFn>(dlsym(lib, "Rotate_dispatch"));
    auto* pool = static_cast<TWorkThreadPool*>(dlsym(lib, "g_work_thread_pool"));
    ASSERT_NE(rotate, nullptr);
    ASSERT_NE(pool, nullptr);

    // The first parallel call starts the pool, the second one uses its worker.
    std::vector<unsigned char> src(64 * 48 * 3 / 2, 7), dst(src.size());
    unsigned char *sy = src.data(), *su = sy + 64 * 48, *sv = su + 32 * 24;
    unsigned char *dy = dst.data(), *du = dy + 64 * 48, *dv = du + 32 * 24;
    for (int i = 0; i < 2; ++i) rotate(dy, du, dv, sy, su, sv, 64, 64, 64, 48, 180, 1);
    ASSERT_EQ(pool->workers.size(), 1u);
    EXPECT_EQ(pool_test::thread_count_of_process(), threads_before + 1);
    std::vector<int> fds;
    for (const auto* set : {&pool->channels_a, &pool->channels_b})
        for (const TCriticalSection* c : *set) {
            fds.push_back(c->fd_read);
            fds.push_back(c->fd_write);
        }
    ASSERT_EQ(fds.size(), 4u);
    for (int fd : fds) EXPECT_TRUE(pool_test::fd_is_open(fd));

    ASSERT_EQ(dlclose(lib), 0) << dlerror();
    EXPECT_EQ(dlopen(VFRAME_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library stayed loaded";
    for (int fd : fds) EXPECT_FALSE(pool_test::fd_is_open(fd)) << "descriptor " << fd;
    EXPECT_EQ(pool_test::thread_count_settling_at(threads_before), threads_before);
}

}  // namespace
