// One resize of a YV12 frame: 640x480 into 320x240, bilinear, on the calling
// thread. The source has a left-to-right ramp in Y and flat chroma, so every
// output row must equal the first, rise left to right, and the chroma must
// stay flat. Exits 1 if it does not.
#include <vframe/vframe.h>

#include <algorithm>
#include <cstdio>
#include <vector>

int main() {
    const int sw = 640, sh = 480, dw = 320, dh = 240;

    // Packed planes: Y pitch = width, chroma pitch = (width + 1) / 2.
    std::vector<unsigned char> src(sw * sh + 2 * ((sw + 1) / 2) * ((sh + 1) / 2));
    std::vector<unsigned char> dst(dw * dh + 2 * ((dw + 1) / 2) * ((dh + 1) / 2));
    unsigned char* sY = src.data();
    unsigned char* sU = sY + sw * sh;
    unsigned char* sV = sU + ((sw + 1) / 2) * ((sh + 1) / 2);
    unsigned char* dY = dst.data();
    unsigned char* dU = dY + dw * dh;
    unsigned char* dV = dU + ((dw + 1) / 2) * ((dh + 1) / 2);

    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            sY[y * sw + x] = static_cast<unsigned char>(x * 255 / (sw - 1));
    std::fill(sU, sV, 90);
    std::fill(sV, src.data() + src.size(), 240);

    // Descriptors give the geometry: whole buffer and region of interest. Their
    // data and pitch are not used here; the planes and Y pitches are arguments.
    IMG_PARAM S = {nullptr, sw, sh, sw, 8, 0, 0, sw, sh};
    IMG_PARAM D = {nullptr, dw, dh, dw, 8, 0, 0, dw, dh};
    Resize_dispatch(dY, dU, dV, sY, sU, sV, dw, sw, S, D, INTERPOLATION_BILINEAR, 0);

    bool ok = true;
    for (int y = 1; y < dh; ++y)
        for (int x = 0; x < dw; ++x) ok = ok && dY[y * dw + x] == dY[x];
    for (int x = 1; x < dw; ++x) ok = ok && dY[x] >= dY[x - 1];
    for (const unsigned char* p = dU; p < dV; ++p) ok = ok && *p == 90;
    for (const unsigned char* p = dV; p < dst.data() + dst.size(); ++p) ok = ok && *p == 240;

    std::printf("resized %dx%d to %dx%d: Y row starts %d %d %d, ends %d; U %d, V %d: %s\n", sw, sh,
                dw, dh, dY[0], dY[1], dY[2], dY[dw - 1], dU[0], dV[0], ok ? "ok" : "WRONG");
    return ok ? 0 : 1;
}
