/* The plane calls on frames that keep their own strides, in C: a 40x24 frame
 * whose three planes were allocated apart with padded rows (as a decoder
 * hands them), a crop with an odd origin scaled to 11x7, the result turned by
 * 90 degrees into a buffer of vframe_image_wrap, mirrored and flipped in
 * place, the two grids on a 16-sample ramp, a call on four threads, and the
 * codes of three refused calls. Checks every plane, and that no padding byte
 * was touched; exits 1 on a mismatch. */
#include <vframe/vframe_image.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PAD 0xEE /* what the padding of every row holds, before and after */

static int ok = 1;

static void expect(int cond, const char* what) {
    if (!cond) {
        printf("WRONG: %s\n", what);
        ok = 0;
    }
}

static int chroma(int n) { return (n + 1) / 2; }

/* Plane p's width and height. */
static int plane_w(const vframe_image* im, int p) { return p ? chroma(im->width) : im->width; }
static int plane_h(const vframe_image* im, int p) { return p ? chroma(im->height) : im->height; }

static uint8_t* at(const vframe_image* im, int p, int x, int y) {
    return im->plane[p] + y * im->stride[p] + x;
}

/* Three planes allocated apart, each with the stride given (at least its row),
 * every byte set to PAD. */
static void alloc_image(vframe_image* im, int w, int h, ptrdiff_t sy, ptrdiff_t su, ptrdiff_t sv) {
    int p;
    im->format = VFRAME_I420;
    im->width = w;
    im->height = h;
    im->stride[0] = sy;
    im->stride[1] = su;
    im->stride[2] = sv;
    for (p = 0; p < 3; ++p) {
        size_t bytes = (size_t)(im->stride[p] * plane_h(im, p));
        im->plane[p] = malloc(bytes);
        if (!im->plane[p]) exit(2);
        memset(im->plane[p], PAD, bytes);
    }
}

static void free_image(vframe_image* im) {
    int p;
    for (p = 0; p < 3; ++p) free(im->plane[p]);
}

/* The bytes past each row's width still hold PAD. */
static int padding_kept(const vframe_image* im) {
    int p, x, y, kept = 1;
    for (p = 0; p < 3; ++p)
        for (y = 0; y < plane_h(im, p); ++y)
            for (x = plane_w(im, p); x < im->stride[p]; ++x) kept &= *at(im, p, x, y) == PAD;
    return kept;
}

static int same_samples(const vframe_image* a, const vframe_image* b) {
    int p, y, same = 1;
    for (p = 0; p < 3; ++p)
        for (y = 0; y < plane_h(a, p); ++y)
            same &= memcmp(at(a, p, 0, y), at(b, p, 0, y), (size_t)plane_w(a, p)) == 0;
    return same;
}

/* The 11x7 result: Y 5 * (4 + 3 * x) + 2 + 3 * y (x and y counted from the
 * right and the bottom once turned around), U 90 and V 200. */
static int is_ramp(const vframe_image* im, int turned_around) {
    int p, x, y, same = 1;
    for (y = 0; y < 7; ++y)
        for (x = 0; x < 11; ++x) {
            const int i = turned_around ? 10 - x : x, j = turned_around ? 6 - y : y;
            same &= *at(im, 0, x, y) == 5 * (4 + 3 * i) + 2 + 3 * j;
        }
    for (p = 1; p < 3; ++p)
        for (y = 0; y < 4; ++y)
            for (x = 0; x < 6; ++x) same &= *at(im, p, x, y) == (p == 1 ? 90 : 200);
    return same;
}

static void print_y(const char* title, const vframe_image* im) {
    int x, y;
    printf("%s, %dx%d:\n", title, im->width, im->height);
    for (y = 0; y < im->height; ++y) {
        for (x = 0; x < im->width; ++x) printf(" %3d", *at(im, 0, x, y));
        printf("\n");
    }
}

/* A 16x4 ramp 0, 10, .., 150 in every row, shrunk to 8x2 in both grids. */
static void grids(void) {
    uint8_t frame[16 * 4 + 2 * 8 * 2], out[8 * 2 + 2 * 4 * 1];
    vframe_image src, dst;
    int x, code;

    code = vframe_image_wrap(&src, VFRAME_I420, 16, 4, frame, 16);
    code |= vframe_image_wrap(&dst, VFRAME_I420, 8, 2, out, 8);
    expect(code == VFRAME_OK, "wrapping the ramp");
    for (x = 0; x < 16 * 4; ++x) frame[x] = (uint8_t)(10 * (x % 16));
    memset(frame + 16 * 4, 128, 2 * 8 * 2);

    code = vframe_scale(&src, NULL, &dst, VFRAME_FILTER_BILINEAR, 0);
    expect(code == VFRAME_OK, "centre grid");
    printf("16 -> 8, centre grid:");
    for (x = 0; x < 8; ++x) printf(" %d", out[x]);
    printf("\n");
    for (x = 0; x < 8; ++x)
        expect(out[x] == 20 * x + 5 && out[8 + x] == out[x], "centre grid: the mean of two");
    code = vframe_scale(&src, NULL, &dst, VFRAME_FILTER_BILINEAR, VFRAME_GRID_CORNER);
    expect(code == VFRAME_OK, "corner grid");
    printf("16 -> 8, corner grid:");
    for (x = 0; x < 8; ++x) printf(" %d", out[x]);
    printf("\n");
    for (x = 0; x < 8; ++x)
        expect(out[x] == 20 * x && out[8 + x] == out[x], "corner grid: every other sample");
}

int main(void) {
    vframe_image src, small, again, bad;
    vframe_image turned;
    uint8_t* buffer;
    const vframe_rect crop = {3, 1, 33, 21}; /* odd origin and size */
    const vframe_rect outside = {8, 4, 33, 21};
    int p, x, y, code;

    /* The source: Y 5 * x + y, U and V flat; strides of its own per plane,
     * as GstVideoFrame or AVFrame give them. */
    alloc_image(&src, 40, 24, 64, 32, 48);
    for (y = 0; y < 24; ++y)
        for (x = 0; x < 40; ++x) *at(&src, 0, x, y) = (uint8_t)(5 * x + y);
    for (y = 0; y < 12; ++y) {
        memset(at(&src, 1, 0, y), 90, 20);
        memset(at(&src, 2, 0, y), 200, 20);
    }

    /* The crop's Y is columns 3..35, rows 1..21; its chroma is columns 1..17,
     * rows 0..10 (x / 2, (width + 1) / 2). 33x21 to 11x7 is 3:1 both ways. */
    alloc_image(&small, 11, 7, 16, 8, 24);
    code = vframe_scale(&src, &crop, &small, VFRAME_FILTER_AREA, 0);
    printf("scale 33x21 at (3,1) to 11x7, area: %s\n", vframe_strerror(code));
    expect(code == VFRAME_OK, "the scale");
    print_y("scaled Y", &small);
    /* Area at 3:1 is the mean of 3x3 samples: the source at the middle one,
     * column 3 + 3 * i + 1 and row 1 + 3 * j + 1. */
    expect(is_ramp(&small, 0), "the scaled planes");
    expect(padding_kept(&small), "the padding of the scaled frame");

    /* The same call on up to 4 threads: the same bytes. */
    alloc_image(&again, 11, 7, 11, 6, 6);
    code = vframe_scale(&src, &crop, &again, VFRAME_FILTER_AREA, VFRAME_THREADS(4));
    expect(code == VFRAME_OK && same_samples(&small, &again), "four threads, the same bytes");

    /* A 90-degree turn into one contiguous buffer: 7x11, Y rows 8 bytes apart,
     * chroma rows (8 + 1) / 2 = 4 bytes apart. */
    buffer = malloc(8 * 11 + 2 * 4 * 6);
    if (!buffer) return 2;
    code = vframe_image_wrap(&turned, VFRAME_I420, 7, 11, buffer, 8);
    expect(code == VFRAME_OK, "wrapping the buffer");
    code = vframe_rotate(&small, &turned, 90, 0);
    printf("rotate 90: %s\n", vframe_strerror(code));
    expect(code == VFRAME_OK, "the turn");
    /* Counter-clockwise: row y, column x of the turn is row x, column w - 1 - y. */
    for (p = 0; p < 3; ++p)
        for (y = 0; y < plane_h(&turned, p); ++y)
            for (x = 0; x < plane_w(&turned, p); ++x)
                expect(*at(&turned, p, x, y) == *at(&small, p, plane_w(&small, p) - 1 - y, x),
                       "the turned planes");

    /* Mirror and flip in place: the same image as source and destination. */
    code = vframe_mirror(&small, &small, 0);
    code |= vframe_flip(&small, &small, 0);
    expect(code == VFRAME_OK && is_ramp(&small, 1), "mirror and flip in place");
    print_y("mirrored and flipped in place", &small);
    expect(padding_kept(&small), "the padding after mirror and flip");

    grids();

    /* Refused calls: a code, and nothing written. */
    code = vframe_scale(&src, &outside, &again, VFRAME_FILTER_AREA, 0);
    printf("a crop outside the source: %d, %s\n", code, vframe_strerror(code));
    expect(code == VFRAME_ERANGE, "a crop outside");
    code = vframe_scale(&small, NULL, &small, VFRAME_FILTER_BILINEAR, 0);
    printf("a destination on its source: %d, %s\n", code, vframe_strerror(code));
    expect(code == VFRAME_EOVERLAP, "an overlap");
    bad = again;
    bad.stride[1] = 5; /* below the chroma row of 6 */
    code = vframe_mirror(&bad, &small, 0);
    printf("a stride shorter than its row: %d, %s\n", code, vframe_strerror(code));
    expect(code == VFRAME_EINVAL, "a short stride");
    expect(is_ramp(&again, 0) && is_ramp(&small, 1) && padding_kept(&small),
           "nothing written on errors");

    free(buffer);
    free_image(&again);
    free_image(&small);
    free_image(&src);
    printf("%s\n", ok ? "ok" : "WRONG");
    return ok ? 0 : 1;
}
