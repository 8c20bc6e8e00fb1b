"""Frames hold the caller's arrays; empty and from_yuv420p lay out one buffer."""

import numpy as np
import pytest

import vframe
from conftest import random_planes


def test_frame_keeps_the_arrays_it_was_given(rng):
    planes = random_planes(rng, 33, 17)
    f = vframe.Frame(*planes, format="yv12")
    assert all(a is b for a, b in zip(f.planes, planes))
    assert (f.width, f.height, f.size, f.format) == (33, 17, (33, 17), "yv12")
    assert repr(f) == "<vframe.Frame yv12 33x17>"


@pytest.mark.parametrize("fmt,order", [("i420", (1, 2)), ("yv12", (2, 1))])
def test_empty_is_one_packed_buffer_in_the_formats_order(fmt, order):
    f = vframe.Frame.empty(fmt, 7, 5)
    y, u, v = f.planes
    assert (y.shape, u.shape, v.shape) == ((5, 7), (3, 4), (3, 4))
    assert y.strides == (7, 1) and u.strides == (4, 1)
    base = y.__array_interface__["data"][0]
    offsets = [p.__array_interface__["data"][0] - base for p in (u, v)]
    assert offsets == [35 + 12 * (i - 1) for i in order]
    assert y.base is u.base is v.base


def test_from_yuv420p_takes_pyavs_layout_and_gives_views(rng):
    w, h = 64, 48
    flat = rng.integers(0, 256, w * h * 3 // 2, dtype=np.uint8)
    f = vframe.Frame.from_yuv420p(flat.reshape(h * 3 // 2, w))
    y, u, v = f.planes
    assert f.size == (w, h) and f.format == "i420"
    assert np.array_equal(y.ravel(), flat[:w * h])
    assert np.array_equal(u.ravel(), flat[w * h:w * h * 5 // 4])
    assert np.array_equal(v.ravel(), flat[w * h * 5 // 4:])
    before = flat.copy()
    vframe.mirror(f, out=f)
    assert np.array_equal(flat[:w], before[:w][::-1])
    assert np.array_equal(flat[w * h:w * h + w // 2], before[w * h:w * h + w // 2][::-1])


def test_from_yuv420p_on_a_pyav_frame():
    av = pytest.importorskip("av")
    frame = av.VideoFrame(64, 48, "yuv420p")
    for i, p in enumerate(frame.planes):
        np.frombuffer(p, np.uint8)[:] = 40 * (i + 1)
    f = vframe.Frame.from_yuv420p(frame.to_ndarray())
    assert [int(p[0, 0]) for p in f.planes] == [40, 80, 120]
    assert [p.shape for p in f.planes] == [(48, 64), (24, 32), (24, 32)]
