"""YUV4MPEG2 (Y4M) streams of 4:2:0 frames, read into and written from
vframe.Frame, by the rules of the vframe tool.

A stream is a header line, "YUV4MPEG2" and space-separated tags (W width,
H height, F rate n:d, I interlacing p/t/b/m/?, A sample aspect n:d, C chroma
layout, X free-form), then frames, each a "FRAME" line (which may carry
parameters) and the Y, U and V planes packed. Only 4:2:0 layouts are taken:
C420jpeg, C420mpeg2, C420paldv, C420 or no C tag; an XYSCSS= tag (420JPEG,
420MPEG2, 420PALDV, 420) names the layout when no C tag does. A stream cut
short inside its last frame is read up to the cut: the whole frames before it
are given and Reader.truncated tells the frame and the bytes missing.

Header.line() writes tags in the tool's order, W H F I A C X, so a stream
read and written again with the header the tool would give has the tool's
bytes.
"""

from dataclasses import dataclass, field
from math import gcd
from typing import BinaryIO, Iterator, List, Optional, Tuple

import numpy as np

from ._vframe import Frame

SIGNATURE = "YUV4MPEG2"
FRAME_MARKER = b"FRAME"
#: The rate Y4M output states when the input gives none (FFmpeg's assumption).
DEFAULT_RATE = "25:1"
#: The longest header line taken, newline included.
MAX_LINE = 4096
MAX_SIDE = 16384
_LAYOUTS = ("420jpeg", "420mpeg2", "420paldv", "420")
_SUBSAMPLING = "YSCSS="


class Y4mError(ValueError):
    """A stream that is not Y4M 4:2:0 or is damaged; the text names the source."""


@dataclass
class Header:
    width: int
    height: int
    rate: str = ""  # F tag, "" when the stream states none
    interlace: str = "p"  # I tag: p, t, b, m or ?
    aspect: str = "0:0"  # A tag
    chroma: str = "420jpeg"  # C tag value (or the XYSCSS layout)
    has_chroma_tag: bool = False
    extras: List[str] = field(default_factory=list)  # X tag values, without the X

    def line(self) -> bytes:
        """The header line, newline included: W H [F] I A C, then the X tags."""
        parts = [SIGNATURE, f"W{self.width}", f"H{self.height}"]
        if self.rate:
            parts.append(f"F{self.rate}")
        parts += [f"I{self.interlace}", f"A{self.aspect}", f"C{self.chroma}"]
        parts += [f"X{x}" for x in self.extras]
        return (" ".join(parts) + "\n").encode("latin-1")

    @property
    def frame_bytes(self) -> int:
        cw, ch = (self.width + 1) // 2, (self.height + 1) // 2
        return self.width * self.height + 2 * cw * ch


def _is_ratio(value: str) -> bool:
    n, colon, d = value.partition(":")
    return bool(colon) and all(p.isdigit() and p.isascii() and len(p) <= 9 for p in (n, d))


def parse_header(line: str, source: str) -> Header:
    """Parses a header line (without its newline); raises Y4mError."""
    if not line.startswith(SIGNATURE + " "):
        raise Y4mError(f"{source}: not a YUV4MPEG2 stream (no 'YUV4MPEG2 ' signature)")
    if line.endswith("\r"):
        raise Y4mError(f"{source}: malformed Y4M header: it ends in CR LF; Y4M lines end in LF alone")
    width = height = None
    h = Header(0, 0)
    subsampling = ""
    for token in line[len(SIGNATURE) + 1 :].split(" "):
        if not token:
            continue
        tag, value = token[0], token[1:]
        if tag in "WH":
            if not (value.isdigit() and value.isascii()):
                raise Y4mError(f"{source}: malformed Y4M header: bad {tag} tag '{token}'")
            if tag == "W":
                width = int(value)
            else:
                height = int(value)
        elif tag == "F":
            if not _is_ratio(value):
                raise Y4mError(f"{source}: malformed Y4M header: bad frame rate '{token}'")
            h.rate = value
        elif tag == "A":
            if not _is_ratio(value):
                raise Y4mError(f"{source}: malformed Y4M header: bad aspect '{token}'")
            h.aspect = value
        elif tag == "I":
            if len(value) != 1 or value not in "ptbm?":
                raise Y4mError(f"{source}: malformed Y4M header: bad interlacing '{token}'")
            h.interlace = value
        elif tag == "C":
            if value not in _LAYOUTS:
                raise Y4mError(f"{source}: unsupported chroma layout '{token}': only 4:2:0 "
                               "(C420jpeg, C420mpeg2, C420paldv, C420) is supported")
            h.chroma, h.has_chroma_tag = value, True
        elif tag == "X":
            if value.startswith(_SUBSAMPLING):
                layout = value[len(_SUBSAMPLING) :].lower()
                if layout not in _LAYOUTS:
                    raise Y4mError(f"{source}: unsupported chroma layout '{token}': only 4:2:0 "
                                   "(C420jpeg, C420mpeg2, C420paldv, C420) is supported")
                subsampling = layout
            h.extras.append(value)
        else:
            raise Y4mError(f"{source}: malformed Y4M header: unknown tag '{token}'")
    if not h.has_chroma_tag and subsampling:
        h.chroma = subsampling
    if width is None or height is None:
        raise Y4mError(f"{source}: malformed Y4M header: no {'H' if width is not None else 'W'} tag")
    if width < 1 or height < 1:
        raise Y4mError(f"{source}: frame size {width}x{height} is empty")
    if width > MAX_SIDE or height > MAX_SIDE:
        raise Y4mError(f"{source}: frame size {width}x{height} exceeds the limit of {MAX_SIDE}")
    h.width, h.height = width, height
    return h


def _is_frame_interlace(value: str) -> bool:
    return (len(value) == 3 and value[0] in "tTbB123" and value[1] in "pi"
            and value[2] in "pi?")


def swap_field_order(interlace: str) -> str:
    """An interlacing value with top and bottom field exchanged (t/b, T/B)."""
    swap = {"t": "b", "b": "t", "T": "B", "B": "T"}
    return swap.get(interlace[:1], interlace[:1]) + interlace[1:] if interlace else interlace


def swap_ratio(ratio: str) -> str:
    """A sample aspect n:d for the frame turned a quarter: d:n."""
    n, _, d = ratio.partition(":")
    return f"{d}:{n}"


def scaled_aspect(ratio: str, source: Tuple[int, int], dest: Tuple[int, int]) -> str:
    """The sample aspect that keeps the picture's shape when a region of size
    source (width, height) becomes a frame of size dest, reduced; "0:0" stays."""
    n, _, d = ratio.partition(":")
    n, d = int(n), int(d)
    if n == 0 or d == 0:
        return ratio
    num = n * source[0] * dest[1]
    den = d * source[1] * dest[0]
    g = gcd(num, den)
    num, den = num // g, den // g
    while num > 999999999 or den > 999999999:
        num, den = (num + 1) // 2, (den + 1) // 2
    return f"{num}:{den}"


class Reader:
    """Reads a Y4M stream from a binary file object; source names it in errors.
    With reuse, every read fills the same frame (one buffer for the stream)."""

    def __init__(self, stream: BinaryIO, source: str = "<stream>", reuse: bool = False):
        self._stream = stream
        self._reuse = reuse
        self._frame: Optional[Tuple[np.ndarray, Frame]] = None
        self.source = source
        self.truncated: Optional[Tuple[int, str]] = None  # (frame number, what is missing)
        self._index = 0
        line, end = self._read_line()
        if end == "eof":
            if not line:
                raise Y4mError(f"{source}: empty input, no Y4M header")
            raise Y4mError(f"{source}: malformed Y4M header: no newline after "
                           f"'{_excerpt(line)}'")
        if end == "long":
            raise Y4mError(f"{source}: malformed Y4M header: longer than {MAX_LINE} bytes")
        self.header = parse_header(line.decode("latin-1"), source)

    def _read_line(self, first: bytes = b"") -> Tuple[bytes, str]:
        line = bytearray(first)
        while True:
            c = self._stream.read(1)
            if not c:
                return bytes(line), "eof"
            if c == b"\n":
                return bytes(line), "newline"
            line += c
            if len(line) >= MAX_LINE:
                return bytes(line), "long"

    def read(self) -> Optional[Tuple[Frame, str]]:
        """The next frame, of one contiguous buffer (a new one unless reuse),
        and its FRAME line's I parameter (in a mixed, Im, stream; else "");
        None at the end."""
        first = self._stream.read(1)
        if not first:
            return None
        name = f"frame {self._index + 1}"
        if first == b"\n":
            marker, end = b"", "newline"
        else:
            marker, end = self._read_line(first)
        is_marker = marker[:5] == FRAME_MARKER and (len(marker) == 5 or marker[5:6] == b" ")
        prefix = FRAME_MARKER.startswith(marker)
        frame_bytes = self.header.frame_bytes
        if end == "eof" and (is_marker or prefix):
            self.truncated = (self._index + 1,
                              f"the end of its FRAME header and all {frame_bytes} bytes missing")
            return None
        if end == "long":
            raise Y4mError(f"{self.source}: {name}: FRAME header longer than {MAX_LINE} bytes")
        if not is_marker:
            raise Y4mError(f"{self.source}: {name}: expected a FRAME header, found "
                           f"'{_excerpt(marker)}'")
        interlace = ""
        if self.header.interlace == "m":
            for param in marker[6:].decode("latin-1").split(" "):
                if param.startswith("I"):
                    if not _is_frame_interlace(param[1:]):
                        raise Y4mError(f"{self.source}: {name}: bad interlacing '{param}' in "
                                       "its FRAME header")
                    interlace = param[1:]
        h = self.header
        cw, ch = (h.width + 1) // 2, (h.height + 1) // 2
        if self._frame is not None:
            buffer, frame = self._frame
        else:
            buffer = np.empty(frame_bytes, np.uint8)
            luma = h.width * h.height
            frame = Frame(buffer[:luma].reshape(h.height, h.width),
                          buffer[luma:luma + cw * ch].reshape(ch, cw),
                          buffer[luma + cw * ch:].reshape(ch, cw))
            if self._reuse:
                self._frame = (buffer, frame)
        got = 0
        view = memoryview(buffer)
        while got < frame_bytes:
            n = self._stream.readinto(view[got:])
            if not n:
                break
            got += n
        if got < frame_bytes:
            self.truncated = (self._index + 1,
                              f"{frame_bytes - got} of {frame_bytes} bytes missing")
            return None
        self._index += 1
        return frame, interlace

    def __iter__(self) -> Iterator[Tuple[Frame, str]]:
        while True:
            item = self.read()
            if item is None:
                return
            yield item


def _excerpt(data: bytes) -> str:
    return "".join(chr(c) if 32 <= c < 127 else "?" for c in data[:24])


class Writer:
    """Writes a Y4M stream to a binary file object: the header now, then one
    frame per write."""

    def __init__(self, stream: BinaryIO, header: Header):
        self._stream = stream
        self.header = header
        self.frames = 0
        stream.write(header.line())

    def write(self, frame: Frame, interlace: str = "") -> None:
        """Writes "FRAME" (with " I" + interlace when given) and the planes,
        rows packed, whatever the frame's strides."""
        if frame.size != (self.header.width, self.header.height):
            raise ValueError(f"frame is {frame.width}x{frame.height}, the stream "
                             f"{self.header.width}x{self.header.height}")
        self._stream.write(b"FRAME I" + interlace.encode("latin-1") + b"\n" if interlace
                           else b"FRAME\n")
        for plane in frame.planes:
            self._stream.write(np.ascontiguousarray(plane).data)  # a copy only when strided
        self.frames += 1
