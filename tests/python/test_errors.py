"""Every refusal raises the named error, and a refused call writes nothing."""

import numpy as np
import pytest

import vframe
from conftest import random_planes, shapes

Y, U, V = (np.zeros(s, np.uint8) for s in shapes(33, 17))


def frame():
    return vframe.Frame(Y, U, V)


def out(size=(16, 8), fmt="i420"):
    return vframe.Frame.empty(fmt, *size)


def read_only_out():
    o = out()
    o.planes[2].flags.writeable = False
    return o


def reshaped_frame():
    y = np.zeros((17, 33), np.uint8)
    f = vframe.Frame(y, U, V)
    y.shape = (33, 17)
    return f


def overlapping_out():
    src = vframe.Frame.empty("i420", 33, 17)
    return lambda: vframe.resize(src, src.size, out=vframe.Frame(*src.planes))


CASES = [
    # Frames.
    (lambda: vframe.Frame([[0]], U, V), TypeError, "plane y must be a numpy array, not list"),
    (lambda: vframe.Frame(Y.astype(np.float32), U, V), TypeError, "dtype float32"),
    (lambda: vframe.Frame(Y, U.astype(np.uint16), V), TypeError, "plane u has dtype uint16"),
    (lambda: vframe.Frame(Y[..., None], U, V), ValueError, "3 dimensions"),
    (lambda: vframe.Frame(Y, U[:, :-1], V), ValueError,
     "plane u has shape (9, 16), but a 33x17 frame's chroma planes have shape (9, 17)"),
    (lambda: vframe.Frame(Y, U, V[1:]), ValueError, "plane v has shape (8, 17)"),
    (lambda: vframe.Frame(Y[:, ::2], *random_planes(np.random.default_rng(0), 17, 17)[1:]),
     ValueError, "rows are not contiguous"),
    (lambda: vframe.Frame(np.asfortranarray(Y), U, V), ValueError, "rows are not contiguous"),
    (lambda: vframe.Frame(Y[::-1], U, V), ValueError, "row stride of -33 bytes"),
    (lambda: vframe.Frame(np.lib.stride_tricks.as_strided(Y, (17, 33), (16, 1)), U, V),
     ValueError, "row stride of 16 bytes is not whole rows"),
    (lambda: vframe.Frame(Y[:0], U, V), ValueError, "plane y is empty"),
    (lambda: vframe.Frame(Y, U, V, format="nv12"), ValueError, "format must be 'i420' or"),
    (lambda: vframe.Frame.empty("i420", 16385, 2), ValueError, "16385x2 is outside 1..16384"),
    (lambda: vframe.Frame.empty("i420", 0, 2), ValueError, "outside 1..16384"),
    (lambda: vframe.Frame.empty("i420", 2.0, 2), TypeError, "width must be an integer"),
    (lambda: vframe.Frame.from_yuv420p(np.zeros((25, 33), np.uint8)), ValueError,
     "even width and height"),
    (lambda: vframe.Frame.from_yuv420p(np.zeros((72, 128), np.uint8)[:, ::2]), ValueError,
     "C-contiguous"),
    (lambda: vframe.resize(reshaped_frame(), (8, 8)), ValueError,
     "plane y has shape (33, 17); the frame was made 33x17, shape (17, 33)"),
    # Arguments.
    (lambda: vframe.resize(Y, (8, 8)), TypeError, "resize: frame must be a vframe.Frame"),
    (lambda: vframe.resize(frame(), "16x8"), TypeError, "size must be a tuple (width, height)"),
    (lambda: vframe.resize(frame(), (16,)), ValueError, "of 2 integers, got 1"),
    (lambda: vframe.resize(frame(), (16.0, 8)), TypeError, "must be an integer, not float"),
    (lambda: vframe.resize(frame(), (0, 8)), ValueError, "0x8 is outside 1..16384"),
    (lambda: vframe.resize(frame(), None), TypeError, "size is None and no out gives one"),
    (lambda: vframe.resize(frame(), (16, 8), filter="lanczos"), ValueError, "filter must be"),
    (lambda: vframe.resize(frame(), (16, 8), filter=2), TypeError, "filter must be a str"),
    (lambda: vframe.resize(frame(), (16, 8), grid="edge"), ValueError, "grid must be"),
    (lambda: vframe.resize(frame(), (16, 8), crop=(1, 1, 33, 16)), ValueError,
     "crop (1, 1, 33, 16) is not inside the 33x17 frame"),
    (lambda: vframe.resize(frame(), (16, 8), crop=(0, 0, 0, 4)), ValueError, "not inside"),
    (lambda: vframe.resize(frame(), (16, 8), crop=(-1, 0, 4, 4)), ValueError, "not inside"),
    (lambda: vframe.resize(frame(), (16, 8), threads=65), ValueError, "threads must be 0"),
    (lambda: vframe.resize(frame(), (16, 8), threads=-1), ValueError, "threads must be 0"),
    (lambda: vframe.resize(frame(), (16, 8), threads=1.5), TypeError, "threads must be an int"),
    (lambda: vframe.rotate(frame(), 45), ValueError, "degrees must be 90, 180 or 270"),
    (lambda: vframe.mirror(frame(), out=Y), TypeError, "mirror: out must be a vframe.Frame"),
    # Destinations.
    (lambda: vframe.resize(frame(), (16, 9), out=out()), ValueError,
     "out is 16x8, the call writes 16x9"),
    (lambda: vframe.rotate(frame(), 90, out=out((33, 17))), ValueError,
     "out is 33x17, the call writes 17x33"),
    (lambda: vframe.resize(frame(), (16, 8), out=out(fmt="yv12")), ValueError,
     "formats must match"),
    (lambda: vframe.resize(frame(), (16, 8), out=read_only_out()), ValueError,
     "out plane v is read-only"),
    (overlapping_out(), ValueError, "shares memory"),
    (lambda: vframe.resize_many([frame(), Y], (16, 8)), TypeError,
     "frame 1 must be a vframe.Frame"),
    (lambda: vframe.resize_many(frame(), (16, 8)), TypeError, "frames must be a sequence"),
    (lambda: vframe.resize_many([frame()] * 2, (16, 8), out=[out()]), ValueError,
     "out has 1 frames for 2 frames"),
    (lambda: vframe.resize_many([frame()] * 2, (16, 8), out=[out()] * 2), ValueError,
     "frames 0 and 1 share memory"),
]


@pytest.mark.parametrize("call,error,text", CASES, ids=[c[2][:40] for c in CASES])
def test_refusal_names_the_problem(call, error, text):
    with pytest.raises(error) as e:
        call()
    assert text in str(e.value)


def test_refused_calls_write_nothing(rng):
    src = vframe.Frame(*random_planes(rng, 33, 17))
    dst = vframe.Frame.empty("i420", 16, 8)
    for p in dst.planes:
        p[:] = 7
    attempts = [
        lambda: vframe.resize(src, (16, 8), crop=(30, 0, 4, 4), out=dst),
        lambda: vframe.resize(src, (16, 8), threads=99, out=dst),
        lambda: vframe.resize(src, (16, 8), filter="none", out=dst),
        lambda: vframe.resize_many([src, src], None, out=[dst, vframe.Frame(*dst.planes)]),
        lambda: vframe.mirror(src, out=dst),
    ]
    for attempt in attempts:
        with pytest.raises((ValueError, TypeError)):
            attempt()
        assert all((p == 7).all() for p in dst.planes)
