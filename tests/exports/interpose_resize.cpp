// A host that brings its own zt_ippiResize_8u_C1R. The executable exports it,
// so the dynamic linker binds libvframe's reference to it ahead of
// libZT_Image.so; the frame resize must then reach this definition, once per
// plane, in the order Y, V, U.
#include <cstdio>
#include <vector>

#include "ImageResize/ImageResize.h"

namespace {
std::vector<const unsigned char*> g_sources;
}

extern "C" int zt_ippiResize_8u_C1R(const unsigned char* pSrc, IppiSize, int, IppiRect,
                                    unsigned char*, int, IppiSize, double, double, int) {
    g_sources.push_back(pSrc);
    return 0;
}

int main() {
    std::vector<unsigned char> sy(64 * 48), su(32 * 24), sv(32 * 24);
    std::vector<unsigned char> dy(32 * 24), du(16 * 12), dv(16 * 12);
    const IMG_PARAM s = {nullptr, 64, 48, 64, 8, 0, 0, 64, 48};
    const IMG_PARAM d = {nullptr, 32, 24, 32, 8, 0, 0, 32, 24};
    const int r = ImageResizeYV12(s, sy.data(), su.data(), sv.data(), 64, 32, 32, d, dy.data(),
                                  du.data(), dv.data(), 32, 16, 16, INTERPOLATION_BILINEAR, 0);
    const std::vector<const unsigned char*> want = {sy.data(), sv.data(), su.data()};
    if (r != 1 || g_sources != want) {
        std::printf("result %d, %zu calls reached the host's zt_ippiResize_8u_C1R\n", r,
                    g_sources.size());
        return 1;
    }
    std::printf("libvframe's resize reached the host's zt_ippiResize_8u_C1R 3 times\n");
    return 0;
}
