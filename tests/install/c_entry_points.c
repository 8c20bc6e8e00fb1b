/* A C99 program against the installed package: one include, the records and
 * interpolation values of <vframe/vframe_c.h>, and every entry point with a C
 * name called and checked byte for byte, the plane calls included. Built with -std=c99
 * -pedantic-errors by run.sh; VFRAME_EXPECTED_VERSION is the project's version as GetMultiVersion
 * writes it. Prints each failed check; exits 1 if any. */
#include <vframe/vframe_c.h>

#include <stddef.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                               \
        }                                                             \
    } while (0)

/* The descriptor's layout is the C++ one: a pointer, then eight ints. */
static void check_records(void) {
    const size_t p = sizeof(unsigned char*), i = sizeof(int);
    CHECK(offsetof(IMG_PARAM, data) == 0);
    CHECK(offsetof(IMG_PARAM, width) == p && offsetof(IMG_PARAM, height) == p + i);
    CHECK(offsetof(IMG_PARAM, pitch) == p + 2 * i && offsetof(IMG_PARAM, bit_count) == p + 3 * i);
    CHECK(offsetof(IMG_PARAM, roi_x) == p + 4 * i && offsetof(IMG_PARAM, roi_y) == p + 5 * i);
    CHECK(offsetof(IMG_PARAM, roi_width) == p + 6 * i);
    CHECK(offsetof(IMG_PARAM, roi_height) == p + 7 * i);
    CHECK(sizeof(IMG_PARAM) >= sizeof(unsigned char*) + 8 * sizeof(int));
    CHECK(sizeof(IMAGE_INTERPOLATION) == 4);
    CHECK(INTERPOLATION_DEFAULT == 0 && INTERPOLATION_NEAREST == 1);
    CHECK(INTERPOLATION_BILINEAR == 2 && INTERPOLATION_CONVOLVE == 3);
}

static void check_version(void) {
    char buffer[16];
    int n;
    memset(buffer, 'x', sizeof buffer);
    n = GetMultiVersion(buffer);
    CHECK(n == 7);
    CHECK(strcmp(buffer, VFRAME_EXPECTED_VERSION) == 0);
    CHECK(buffer[8] == 'x'); /* nothing beyond the 8 bytes */
}

/* A flat 6x4 frame resized into the region (2, 4, 4, 2) of a zeroed 10x8
 * frame: the descriptors passed by value place the region (no field may be
 * swapped with another), the chroma region is the luma one halved, (1, 2, 2,
 * 1) in 5x4 chroma planes, and nothing outside it is written. */
static void check_resize(int flag) {
    unsigned char sY[24], sU[6], sV[6];
    unsigned char dY[80], dU[20], dV[20];
    IMG_PARAM S = {NULL, 6, 4, 6, 8, 0, 0, 6, 4};
    IMG_PARAM D;
    D.data = NULL; /* by name, so that the names are checked too */
    D.width = 10;
    D.height = 8;
    D.pitch = 10;
    D.bit_count = 8;
    D.roi_x = 2;
    D.roi_y = 4;
    D.roi_width = 4;
    D.roi_height = 2;
    int x, y;
    memset(sY, 77, sizeof sY);
    memset(sU, 33, sizeof sU);
    memset(sV, 99, sizeof sV);
    memset(dY, 0, sizeof dY);
    memset(dU, 0, sizeof dU);
    memset(dV, 0, sizeof dV);
    Resize_dispatch(dY, dU, dV, sY, sU, sV, 10, 6, S, D, INTERPOLATION_NEAREST, flag);
    for (y = 0; y < 8; ++y)
        for (x = 0; x < 10; ++x) {
            int inside = x >= 2 && x < 6 && y >= 4 && y < 6;
            CHECK(dY[y * 10 + x] == (inside ? 77 : 0));
        }
    for (y = 0; y < 4; ++y)
        for (x = 0; x < 5; ++x) {
            int inside = x >= 1 && x < 3 && y == 2;
            CHECK(dU[y * 5 + x] == (inside ? 33 : 0));
            CHECK(dV[y * 5 + x] == (inside ? 99 : 0));
        }
}

/* Source sample of destination (x, y) for a packed plane turned into w x h. */
static unsigned char turned(const unsigned char* s, int Ps, int w, int h, int angle, int x, int y) {
    if (angle == 90) return s[x * Ps + (Ps - 1 - y)];
    if (angle == 270) return s[(w - 1 - x) * Ps + y];
    return s[(h - 1 - y) * Ps + (w - 1 - x)];
}

/* A 6x5 frame (chroma 3x3) turned by each angle, on both paths. */
static void check_rotate(int angle, int flag) {
    enum { SW = 6, SH = 5, CW = 3, CH = 3 };
    unsigned char sY[SW * SH], sU[CW * CH], sV[CW * CH];
    unsigned char dY[SW * SH], dU[CW * CH], dV[CW * CH];
    int quarter = angle != 180;
    int w = quarter ? SH : SW, h = quarter ? SW : SH;
    int cw = (w + 1) / 2, ch = (h + 1) / 2;
    int i, x, y;
    for (i = 0; i < SW * SH; ++i) sY[i] = (unsigned char)(i + 1);
    for (i = 0; i < CW * CH; ++i) {
        sU[i] = (unsigned char)(100 + i);
        sV[i] = (unsigned char)(200 + i);
    }
    Rotate_dispatch(dY, dU, dV, sY, sU, sV, w, SW, w, h, angle, flag);
    for (y = 0; y < h; ++y)
        for (x = 0; x < w; ++x) CHECK(dY[y * w + x] == turned(sY, SW, w, h, angle, x, y));
    for (y = 0; y < ch; ++y)
        for (x = 0; x < cw; ++x) {
            CHECK(dU[y * cw + x] == turned(sU, CW, cw, ch, angle, x, y));
            CHECK(dV[y * cw + x] == turned(sV, CW, cw, ch, angle, x, y));
        }
}

/* A packed 5x3 frame (chroma 3x2): the mirror into a separate frame and in
 * place, and the upside-down flip, which is always in place. */
static void check_flips(void) {
    unsigned char Y[15], U[6], V[6], mY[15], mU[6], mV[6];
    unsigned char oY[15], oU[6], oV[6];
    int i, x, y;
    for (i = 0; i < 15; ++i) oY[i] = (unsigned char)(i + 1);
    for (i = 0; i < 6; ++i) {
        oU[i] = (unsigned char)(50 + i);
        oV[i] = (unsigned char)(150 + i);
    }
    memcpy(Y, oY, 15);
    memcpy(U, oU, 6);
    memcpy(V, oV, 6);
    FlipImageHorz_dispatch(mY, mU, mV, 5, 5, 3, Y, U, V);
    for (y = 0; y < 3; ++y)
        for (x = 0; x < 5; ++x) CHECK(mY[y * 5 + x] == oY[y * 5 + 4 - x]);
    for (y = 0; y < 2; ++y)
        for (x = 0; x < 3; ++x) {
            CHECK(mU[y * 3 + x] == oU[y * 3 + 2 - x]);
            CHECK(mV[y * 3 + x] == oV[y * 3 + 2 - x]);
        }
    CHECK(memcmp(Y, oY, 15) == 0 && memcmp(U, oU, 6) == 0 && memcmp(V, oV, 6) == 0);

    FlipImageHorz_dispatch(Y, U, V, 5, 5, 3, Y, U, V);
    CHECK(memcmp(Y, mY, 15) == 0 && memcmp(U, mU, 6) == 0 && memcmp(V, mV, 6) == 0);

    memcpy(Y, oY, 15);
    memcpy(U, oU, 6);
    memcpy(V, oV, 6);
    FlipImageVert_dispatch(Y, U, V, 5, 5, 3);
    for (y = 0; y < 3; ++y) CHECK(memcmp(Y + y * 5, oY + (2 - y) * 5, 5) == 0);
    for (y = 0; y < 2; ++y) {
        CHECK(memcmp(U + y * 3, oU + (1 - y) * 3, 3) == 0);
        CHECK(memcmp(V + y * 3, oV + (1 - y) * 3, 3) == 0);
    }
}

/* The plane calls: a 5x3 I420 frame (chroma 3x2) wrapped in one buffer; the
 * mirror in place, the flip and the quarter turn into separate frames with
 * padded strides; a flat frame scaled stays flat; the codes of refused calls,
 * which write nothing, and their texts. */
static void check_image_calls(void) {
    uint8_t buffer[15 + 2 * 6], orig[15 + 2 * 6];
    uint8_t y[4 * 7], u[3 * 3], v[3 * 3]; /* 3x5 frame, strides 4, 3, 3 */
    vframe_image a, t;
    vframe_rect crop = {1, 1, 3, 2};
    int i, x, r, p;
    for (i = 0; i < (int)sizeof buffer; ++i) buffer[i] = (uint8_t)(i * 7 + 1);
    memcpy(orig, buffer, sizeof buffer);
    CHECK(vframe_image_wrap(&a, VFRAME_I420, 5, 3, buffer, 5) == VFRAME_OK);
    CHECK(a.plane[0] == buffer && a.plane[1] == buffer + 15 && a.plane[2] == buffer + 21);
    CHECK(a.stride[0] == 5 && a.stride[1] == 3 && a.stride[2] == 3);

    CHECK(vframe_mirror(&a, &a, 0) == VFRAME_OK);
    for (r = 0; r < 3; ++r)
        for (x = 0; x < 5; ++x) CHECK(buffer[r * 5 + x] == orig[r * 5 + 4 - x]);
    for (p = 0; p < 2; ++p)
        for (r = 0; r < 2; ++r)
            for (x = 0; x < 3; ++x)
                CHECK(buffer[15 + p * 6 + r * 3 + x] == orig[15 + p * 6 + r * 3 + 2 - x]);
    CHECK(vframe_flip(&a, &a, VFRAME_PARALLEL) == VFRAME_OK);
    CHECK(vframe_flip(&a, &a, VFRAME_THREADS(3)) == VFRAME_OK);
    CHECK(vframe_mirror(&a, &a, 0) == VFRAME_OK);
    CHECK(memcmp(buffer, orig, sizeof buffer) == 0);

    t.format = VFRAME_I420;
    t.width = 3;
    t.height = 5;
    t.plane[0] = y;
    t.plane[1] = u;
    t.plane[2] = v;
    t.stride[0] = 4;
    t.stride[1] = 3;
    t.stride[2] = 3;
    CHECK(vframe_rotate(&a, &t, 90, 0) == VFRAME_OK);
    for (r = 0; r < 5; ++r)
        for (x = 0; x < 3; ++x) CHECK(y[r * 4 + x] == buffer[x * 5 + 4 - r]);
    for (r = 0; r < 3; ++r)
        for (x = 0; x < 2; ++x) CHECK(u[r * 3 + x] == buffer[15 + x * 3 + 2 - r]);

    memset(buffer, 90, 15);
    memset(buffer + 15, 40, 6);
    memset(buffer + 21, 200, 6);
    CHECK(vframe_scale(&a, &crop, &t, VFRAME_FILTER_AUTO, VFRAME_GRID_CORNER) == VFRAME_OK);
    for (r = 0; r < 5; ++r)
        for (x = 0; x < 3; ++x) CHECK(y[r * 4 + x] == 90);
    for (r = 0; r < 3; ++r)
        for (x = 0; x < 2; ++x) CHECK(u[r * 3 + x] == 40 && v[r * 3 + x] == 200);

    memcpy(orig, buffer, sizeof buffer);
    CHECK(vframe_scale(NULL, NULL, &a, VFRAME_FILTER_AREA, 0) == VFRAME_EINVAL);
    CHECK(vframe_rotate(&t, &a, 45, 0) == VFRAME_EINVAL);
    CHECK(vframe_mirror(&t, &a, 0) == VFRAME_EINVAL); /* sizes differ */
    crop.width = 5;
    CHECK(vframe_scale(&a, &crop, &t, VFRAME_FILTER_CUBIC, 0) == VFRAME_ERANGE);
    CHECK(vframe_flip(&a, &a, VFRAME_THREADS(65)) == VFRAME_EINVAL);
    t = a;
    t.plane[0] = buffer + 1;
    CHECK(vframe_flip(&a, &t, 0) == VFRAME_EOVERLAP);
    CHECK(vframe_image_wrap(&t, VFRAME_YV12, 16385, 3, buffer, 16385) == VFRAME_ERANGE);
    CHECK(memcmp(buffer, orig, sizeof buffer) == 0);
    CHECK(strcmp(vframe_strerror(VFRAME_EINVAL), "invalid argument") == 0);
    CHECK(vframe_strerror(VFRAME_OK) != NULL && vframe_strerror(12345) != NULL);
    CHECK(vframe_strerror(VFRAME_ERANGE) != NULL && vframe_strerror(VFRAME_ENOMEM) != NULL);
    CHECK(vframe_strerror(VFRAME_EOVERLAP) != NULL);
}

/* NV12 and NV21: a 5x3 I420 frame converted to NV12 (one plane of 3x2 U,V
 * pairs, wrapped in one buffer), mirrored in place with its pairs whole,
 * converted to NV21 and back to I420 equal to the I420 frame mirrored; a
 * pairs row shorter than its 3 pairs is refused. */
static void check_interleaved_calls(void) {
    uint8_t planar[15 + 2 * 6], nv12[15 + 2 * 6], nv21[15 + 2 * 6], back[15 + 2 * 6];
    vframe_image a, n, m, b;
    int i, r, x;
    for (i = 0; i < (int)sizeof planar; ++i) planar[i] = (uint8_t)(i * 11 + 3);
    CHECK(vframe_image_wrap(&a, VFRAME_I420, 5, 3, planar, 5) == VFRAME_OK);
    CHECK(vframe_image_wrap(&n, VFRAME_NV12, 5, 3, nv12, 5) == VFRAME_OK);
    CHECK(n.plane[1] == nv12 + 15 && n.stride[1] == 6 && n.plane[2] == NULL);
    CHECK(vframe_image_wrap(&m, VFRAME_NV21, 5, 3, nv21, 5) == VFRAME_OK);
    CHECK(vframe_image_wrap(&b, VFRAME_I420, 5, 3, back, 5) == VFRAME_OK);
    CHECK(vframe_convert(&a, &n, 0) == VFRAME_OK);
    for (r = 0; r < 2; ++r)
        for (x = 0; x < 3; ++x) {
            CHECK(nv12[15 + r * 6 + 2 * x] == planar[15 + r * 3 + x]);
            CHECK(nv12[15 + r * 6 + 2 * x + 1] == planar[21 + r * 3 + x]);
        }
    CHECK(vframe_mirror(&n, &n, VFRAME_THREADS(2)) == VFRAME_OK);
    CHECK(vframe_convert(&n, &m, 0) == VFRAME_OK);
    CHECK(vframe_convert(&m, &b, 0) == VFRAME_OK);
    CHECK(vframe_mirror(&a, &a, 0) == VFRAME_OK);
    CHECK(memcmp(back, planar, sizeof planar) == 0);
    n.stride[1] = 5;
    CHECK(vframe_flip(&n, &n, 0) == VFRAME_EINVAL);
    CHECK(vframe_convert(&n, &a, 0) == VFRAME_EINVAL);
    CHECK(memcmp(back, planar, sizeof planar) == 0);
}

/* The count is clamped to 1..64 and reads back as set. */
static void check_thread_count(void) {
    CHECK(GetThreadCount() == 2);
    CHECK(SetThreadCount(0) == 1 && GetThreadCount() == 1);
    CHECK(SetThreadCount(1000) == 64 && GetThreadCount() == 64);
    CHECK(SetThreadCount(3) == 3 && GetThreadCount() == 3);
}

int main(void) {
    int angles[3] = {90, 180, 270};
    int i, flag;
    check_records();
    check_version();
    for (flag = 0; flag <= 1; ++flag) {
        check_resize(flag);
        for (i = 0; i < 3; ++i) check_rotate(angles[i], flag);
    }
    check_thread_count();
    for (i = 0; i < 3; ++i) check_rotate(angles[i], 1);
    check_resize(1);
    check_flips();
    check_image_calls();
    check_interleaved_calls();
    if (failures == 0) printf("C entry points: ok\n");
    return failures == 0 ? 0 : 1;
}
