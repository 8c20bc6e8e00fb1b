"""Type stubs of vframe's extension module."""

from typing import List, Literal, Optional, Sequence, Tuple

import numpy as np
import numpy.typing as npt

Plane = npt.NDArray[np.uint8]
Format = Literal["i420", "yv12"]
Filter = Literal["auto", "nearest", "bilinear", "cubic", "bicubic", "area"]
Grid = Literal["centre", "center", "corner"]

__version__: str

class Frame:
    """A 4:2:0 frame of three uint8 planes held where the caller has them."""

    def __init__(self, y: Plane, u: Plane, v: Plane, format: Format = "i420") -> None: ...
    @property
    def planes(self) -> Tuple[Plane, Plane, Plane]: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def size(self) -> Tuple[int, int]: ...
    @property
    def format(self) -> Format: ...
    @staticmethod
    def empty(format: Format, width: int, height: int) -> Frame: ...
    @staticmethod
    def from_yuv420p(array: Plane) -> Frame: ...

def resize(
    frame: Frame,
    size: Optional[Tuple[int, int]],
    filter: Filter = "auto",
    grid: Grid = "centre",
    crop: Optional[Tuple[int, int, int, int]] = None,
    threads: int = 1,
    out: Optional[Frame] = None,
) -> Frame: ...
def resize_many(
    frames: Sequence[Frame],
    size: Optional[Tuple[int, int]],
    filter: Filter = "auto",
    grid: Grid = "centre",
    crop: Optional[Tuple[int, int, int, int]] = None,
    threads: int = 0,
    out: Optional[Sequence[Frame]] = None,
) -> List[Frame]: ...
def rotate(
    frame: Frame, degrees: Literal[90, 180, 270], threads: int = 1, out: Optional[Frame] = None
) -> Frame: ...
def mirror(frame: Frame, threads: int = 1, out: Optional[Frame] = None) -> Frame: ...
def flip(frame: Frame, threads: int = 1, out: Optional[Frame] = None) -> Frame: ...
