"""The package's calls give the C calls' bytes, for any plane strides, into
the caller's arrays and on any thread count."""

import numpy as np
import pytest

import vframe
from conftest import (assert_planes_equal, c_scale, padding_intact, random_planes, shapes,
                      strided)

# (source size, destination size, crop): odd sizes, 1x1 and a crop of odd origin and size.
SIZES = [
    ((1, 1), (1, 1), None),
    ((2, 2), (3, 3), None),
    ((3, 3), (2, 2), None),
    ((5, 5), (3, 7), None),
    ((64, 48), (32, 24), None),
    ((33, 17), (64, 35), None),
    ((853, 480), (427, 241), None),
    ((64, 48), (21, 13), (3, 5, 41, 29)),
]
IDS = [f"{s[0]}x{s[1]}-{d[0]}x{d[1]}" + ("-crop" if c else "") for s, d, c in SIZES]


@pytest.mark.parametrize("grid", ["centre", "corner"])
@pytest.mark.parametrize("filter", ["auto", "nearest", "bilinear", "cubic", "area"])
@pytest.mark.parametrize("src_size,dst_size,crop", SIZES, ids=IDS)
def test_resize_gives_the_c_bytes(rng, src_size, dst_size, crop, filter, grid):
    planes = random_planes(rng, *src_size)
    got = vframe.resize(vframe.Frame(*planes), dst_size, filter=filter, grid=grid, crop=crop)
    assert got.size == dst_size
    assert_planes_equal(got.planes, c_scale(planes, dst_size, filter, grid, crop))


@pytest.mark.parametrize("pad", [1, 13])
def test_strided_source_and_out_give_the_packed_bytes_and_keep_the_padding(rng, pad):
    planes = random_planes(rng, 853, 480)
    src, src_wide = strided(planes, pad)
    out, out_wide = strided([np.zeros(s, np.uint8) for s in shapes(427, 241)], pad)
    before = [a.copy() for a in src_wide]
    target = vframe.Frame(*out)
    result = vframe.resize(vframe.Frame(*src), (427, 241), filter="cubic", crop=(1, 3, 851, 475),
                           out=target)
    assert result is target
    assert all(a is b for a, b in zip(result.planes, out))
    assert_planes_equal(out, c_scale(planes, (427, 241), "cubic", crop=(1, 3, 851, 475)))
    assert padding_intact(out_wide, pad)
    assert all(np.array_equal(a, b) for a, b in zip(src_wide, before))


def test_threads_and_resize_many_give_the_single_thread_bytes(rng):
    frames = [vframe.Frame(*random_planes(rng, w, h)) for w, h in
              [(853, 480), (640, 361), (99, 3), (1, 1), (1280, 720)]]
    one = [vframe.resize(f, (427, 241), filter="bilinear") for f in frames]
    for threads in (2, 7, 0):
        for f, want in zip(frames, one):
            assert_planes_equal(vframe.resize(f, (427, 241), filter="bilinear",
                                              threads=threads).planes, want.planes)
    for threads in (0, 1, 3, 16):
        batch = vframe.resize_many(frames, (427, 241), filter="bilinear", threads=threads)
        for got, want in zip(batch, one):
            assert_planes_equal(got.planes, want.planes)
    outs = [vframe.Frame.empty("i420", 427, 241) for _ in frames]
    assert vframe.resize_many(frames, None, filter="bilinear", out=outs) == outs
    for got, want in zip(outs, one):
        assert_planes_equal(got.planes, want.planes)


@pytest.mark.parametrize("size", [(1, 1), (2, 3), (33, 17), (64, 48)])
def test_turns_mirror_and_flip_move_every_plane_as_numpy_does(rng, size):
    planes = random_planes(rng, *size)
    f = vframe.Frame(*planes)
    for degrees in (90, 180, 270):
        for threads in (1, 4):
            got = vframe.rotate(f, degrees, threads=threads)
            assert_planes_equal(got.planes, [np.rot90(p, degrees // 90) for p in planes])
    assert_planes_equal(vframe.mirror(f).planes, [p[:, ::-1] for p in planes])
    assert_planes_equal(vframe.flip(f).planes, [p[::-1] for p in planes])
    # In place, on strided planes.
    views, wide = strided(planes, 5)
    g = vframe.Frame(*views)
    assert vframe.mirror(g, out=g) is g
    assert_planes_equal(views, [p[:, ::-1] for p in planes])
    vframe.flip(g, out=g, threads=3)
    assert_planes_equal(views, [p[::-1, ::-1] for p in planes])
    assert padding_intact(wide, 5)


def test_rotate_into_strided_out(rng):
    planes = random_planes(rng, 33, 17)
    out, wide = strided([np.zeros(s, np.uint8) for s in shapes(17, 33)], 3)
    vframe.rotate(vframe.Frame(*planes), 270, out=vframe.Frame(*out))
    assert_planes_equal(out, [np.rot90(p, 3) for p in planes])
    assert padding_intact(wide, 3)
