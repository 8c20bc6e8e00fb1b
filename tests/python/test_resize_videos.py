"""The Dask example on a LocalCluster of 2 workers writes the tool's bytes for
every file, and a file that fails leaves no partial output."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "python" / "resize_videos.py"
TOOL = os.environ.get("VFRAME_TOOL")

# name: (header line, width, height, FRAME lines, bytes cut from the end)
INPUTS = {
    "a.y4m": ("YUV4MPEG2 W64 H48 F30000:1001 Ip A1:1 C420jpeg", 64, 48, ["FRAME"] * 3, 0),
    "b.y4m": ("YUV4MPEG2 W33 H17 It C420mpeg2", 33, 17, ["FRAME"] * 2, 0),
    "c.y4m": ("YUV4MPEG2 W20 H30 F25:1 Ib A4:3 XYSCSS=420JPEG XCOLORRANGE=FULL", 20, 30,
              ["FRAME"] * 3, 100),
    "d.y4m": ("YUV4MPEG2 W18 H10 F24:1 Im A10:11 C420paldv", 18, 10,
              ["FRAME Itpp", "FRAME Ibpp XFOO", "FRAME I1pp"], 0),
}


def write_input(path, header, width, height, frames, cut, rng):
    cw, ch = (width + 1) // 2, (height + 1) // 2
    data = bytearray((header + "\n").encode())
    for marker in frames:
        data += (marker + "\n").encode()
        data += rng.integers(0, 256, width * height + 2 * cw * ch, dtype=np.uint8).tobytes()
    path.write_bytes(bytes(data[:len(data) - cut]))


@pytest.fixture(scope="module")
def inputs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("in")
    rng = np.random.default_rng(4)
    for name, geometry in INPUTS.items():
        write_input(folder / name, *geometry, rng)
    # Fails in its second frame, after the first was written.
    write_input(folder / "broken.y4m", "YUV4MPEG2 W16 H8", 16, 8, ["FRAME", "FRAMX"], 0, rng)
    return folder


@pytest.mark.skipif(not TOOL, reason="VFRAME_TOOL (the built vframe tool) not set")
@pytest.mark.parametrize("command,args", [("resize", ["--to", "40:-2"]),
                                          ("rotate", ["--angle", "90"]),
                                          ("rotate", ["--angle", "180"])])
def test_outputs_equal_the_tools_and_a_failure_leaves_no_file(inputs, tmp_path, command, args):
    out = tmp_path / "out"
    out.mkdir()
    (out / "broken.y4m").write_bytes(b"earlier output")
    run = subprocess.run([sys.executable, str(EXAMPLE), str(inputs), str(out), *args,
                          "--workers", "2"], capture_output=True, text=True, timeout=300)
    assert run.returncode == 1, run.stdout + run.stderr
    assert "on 2 workers" in run.stdout
    assert "4 of 5 files written, 1 failed" in run.stdout
    assert "broken.y4m: frame 2: expected a FRAME header" in run.stdout
    assert sorted(os.listdir(out)) == sorted([*INPUTS, "broken.y4m"])
    assert (out / "broken.y4m").read_bytes() == b"earlier output"
    tool_out = tmp_path / "tool"
    tool_out.mkdir()
    for name in INPUTS:
        subprocess.run([TOOL, command, str(inputs / name), str(tool_out / name), *args, "-q"],
                       check=True, capture_output=True)
        assert (out / name).read_bytes() == (tool_out / name).read_bytes(), name
