/* One rotation of a YV12 frame, in C: a 6x4 frame turned by 90 degrees
 * counter-clockwise into a 4x6 frame on the calling thread. The source's top
 * row becomes the destination's left column, read bottom to top. Prints both
 * Y planes and checks every sample of every plane; exits 1 on a mismatch. */
#include <vframe/vframe_c.h>

#include <stdio.h>

#define SW 6
#define SH 4
#define CW ((SW + 1) / 2)
#define CH ((SH + 1) / 2)

static void print_plane(const char* title, const unsigned char* p, int w, int h) {
    int x, y;
    printf("%s\n", title);
    for (y = 0; y < h; ++y) {
        for (x = 0; x < w; ++x) printf(" %3d", p[y * w + x]);
        printf("\n");
    }
}

int main(void) {
    unsigned char sY[SW * SH], sU[CW * CH], sV[CW * CH];
    unsigned char dY[SH * SW], dU[CH * CW], dV[CH * CW];
    int x, y, ok = 1;

    for (x = 0; x < SW * SH; ++x) sY[x] = (unsigned char)(10 + x);
    for (x = 0; x < CW * CH; ++x) {
        sU[x] = (unsigned char)(100 + x);
        sV[x] = (unsigned char)(200 + x);
    }

    /* Sizes describe the destination: w = 4 samples per row, h = 6 rows. The
     * source is h wide and w high, packed: a 90-degree turn takes Ps as the
     * source's row length. Destination planes first, then the source. */
    Rotate_dispatch(dY, dU, dV, sY, sU, sV, SH, SW, SH, SW, 90, 0);

    /* Destination row y, column x holds source row x, column Ps - 1 - y. */
    for (y = 0; y < SW; ++y)
        for (x = 0; x < SH; ++x) ok &= dY[y * SH + x] == sY[x * SW + (SW - 1 - y)];
    for (y = 0; y < CW; ++y)
        for (x = 0; x < CH; ++x) {
            ok &= dU[y * CH + x] == sU[x * CW + (CW - 1 - y)];
            ok &= dV[y * CH + x] == sV[x * CW + (CW - 1 - y)];
        }

    print_plane("source Y, 6x4:", sY, SW, SH);
    print_plane("turned by 90 degrees, 4x6:", dY, SH, SW);
    printf("%s\n", ok ? "ok" : "WRONG");
    return ok ? 0 : 1;
}
