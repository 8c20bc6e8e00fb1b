"""Helpers of the Python package's tests: random frames, strided copies of
them, and the C call itself through ctypes, on the libvframe the package
loaded."""

import ctypes

import numpy as np
import pytest

import vframe

FILTERS = {"auto": 0, "nearest": 1, "bilinear": 2, "cubic": 3, "area": 4}
GRID_CORNER = 1


class CImage(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("plane", ctypes.c_void_p * 3), ("stride", ctypes.c_ssize_t * 3)]


class CRect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int)]


def loaded_libvframe():
    """The libvframe.so the extension module loaded (its path from the maps)."""
    with open("/proc/self/maps") as maps:
        for line in maps:
            path = line.split()[-1]
            if "/libvframe.so" in path:
                return ctypes.CDLL(path)
    raise RuntimeError("libvframe is not loaded")


_lib = loaded_libvframe()
_lib.vframe_scale.argtypes = [ctypes.POINTER(CImage), ctypes.POINTER(CRect),
                              ctypes.POINTER(CImage), ctypes.c_int, ctypes.c_uint]


def chroma(width, height):
    return (width + 1) // 2, (height + 1) // 2


def shapes(width, height):
    cw, ch = chroma(width, height)
    return [(height, width), (ch, cw), (ch, cw)]


def random_planes(rng, width, height):
    return [rng.integers(0, 256, s, dtype=np.uint8) for s in shapes(width, height)]


def strided(planes, pad, fill=0xA5):
    """Copies of planes as views of wider arrays (pad bytes after each row,
    the view starting pad bytes in), the padding filled with fill; and the
    wide arrays, to check the padding afterwards."""
    views, wide = [], []
    for p in planes:
        h, w = p.shape
        big = np.full((h, w + 2 * pad), fill, np.uint8)
        big[:, pad:pad + w] = p
        views.append(big[:, pad:pad + w])
        wide.append(big)
    return views, wide


def padding_intact(wide, pad, fill=0xA5):
    return all((a[:, :pad] == fill).all() and (a[:, a.shape[1] - pad:] == fill).all()
               for a in wide)


def c_image(planes, width, height, fmt=1):
    im = CImage()
    im.format, im.width, im.height = fmt, width, height
    for i, p in enumerate(planes):
        im.plane[i] = p.ctypes.data
        im.stride[i] = p.strides[0]
    return im


def c_scale(planes, size, filter="auto", grid="centre", crop=None, flags=0):
    """vframe_scale through ctypes on packed copies of planes: the planes it writes."""
    src = [np.ascontiguousarray(p) for p in planes]
    dst = [np.zeros(s, np.uint8) for s in shapes(*size)]
    rect = CRect(*crop) if crop else None
    rc = _lib.vframe_scale(ctypes.byref(c_image(src, src[0].shape[1], src[0].shape[0])),
                           ctypes.byref(rect) if rect else None,
                           ctypes.byref(c_image(dst, *size)), FILTERS[filter],
                           flags | (GRID_CORNER if grid == "corner" else 0))
    assert rc == 0, rc
    return dst


def assert_planes_equal(got, want):
    for name, g, w in zip("yuv", got, want):
        assert g.shape == w.shape, name
        assert np.array_equal(g, w), f"plane {name} differs"


@pytest.fixture
def rng():
    return np.random.default_rng(20270103)


@pytest.fixture
def frame(rng):
    return vframe.Frame(*random_planes(rng, 33, 17))
