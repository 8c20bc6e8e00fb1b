"""vframe: resize, right-angle turns, mirror and flip of 4:2:0 video frames
held as numpy arrays, on libvframe's kernels (see help(vframe._vframe) for
frames, threads and errors; vframe.y4m reads and writes Y4M streams)."""

from ._vframe import Frame, __version__, flip, mirror, resize, resize_many, rotate

__all__ = ["Frame", "resize", "resize_many", "rotate", "mirror", "flip", "__version__"]
