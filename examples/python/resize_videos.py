#!/usr/bin/env python3
"""Resizes (or turns) every video of a folder into another folder on a Dask
cluster, one task per file, with vframe doing the pixels.

    resize_videos.py IN_DIR OUT_DIR --to WxH|W:H [--interp auto|area|nearest|bilinear|cubic|bicubic]
                     [--grid centre|corner] [--crop X,Y,W,H] [--threads N|auto]
                     [--workers N | --scheduler tcp://HOST:8786]
    resize_videos.py IN_DIR OUT_DIR --angle 90|180|270 [--threads N|auto] [...]

Every .y4m file of IN_DIR (4:2:0, read and written by vframe.y4m) and, where
PyAV is installed, every other file FFmpeg can decode (its first video
stream, re-encoded with the input's codec where FFmpeg has an encoder for it;
audio is left out) goes to OUT_DIR under the same name. The options and their
defaults are the vframe tool's: --interp auto (area when both sides shrink,
else bilinear), --grid centre, --threads 1 (bands of one frame; the cluster
runs the files side by side), --to W:H with -1 or -2 for a side derived from
the display shape (the Y4M A tag), --angle counter-clockwise. A Y4M output has
the tool's bytes: its header as the tool writes it (the rate 25:1 when the
input states none, the sample aspect scaled or turned, interlaced input made
progressive by a resize or a quarter turn, the field order exchanged by a half
turn of even height).

The cluster: by default a LocalCluster of N worker processes (--workers N,
one per processor by default, at most one per file) on this machine; with
--scheduler the tasks go to a running dask scheduler, whose workers must see
IN_DIR and OUT_DIR under the same paths (a shared file system) and have vframe
installed. Dask's progress bar shows the tasks; a summary of frames and
seconds per file follows.

Files are safe as with the tool: each output is written under a temporary
name beside it (a dot name ending in .part) and renamed into place when its
file is done, keeping the mode of a file it replaces (a symlink stays; the
file it leads to is replaced). A failed task removes its temporary file and
leaves any earlier output as it was.

Exit status: 0 every file written, 1 a file failed, 2 a usage error.
"""

import argparse
import copy
import logging
import os
import stat
import sys
import time
import uuid
from contextlib import contextmanager

import vframe
from vframe import y4m

MAX_SIDE = 16384
INTERPS = ("auto", "area", "nearest", "bilinear", "cubic", "bicubic")


class UsageError(Exception):
    pass


# ---- the size a --to stands for (the tool's rule) ------------------------------


def parse_to(text):
    """'WxH' (both given) or 'W:H' where one side may be -1 (derived from the
    display shape) or -2 (the same, to an even number)."""
    sep = "x" if "x" in text else ":" if ":" in text else None
    parts = text.split(sep) if sep else []
    try:
        w, h = (int(p) for p in parts)
    except ValueError:
        raise UsageError(f"--to: expected WxH or W:H, got '{text}'")
    if sep == "x" and (w < 1 or h < 1):
        raise UsageError(f"--to: both sides of WxH must be positive, got '{text}'")
    if sep == ":":
        if w in (-1, -2) and h in (-1, -2):
            raise UsageError(f"--to {text}: only one side may be -1 or -2")
        for v in (w, h):
            if v == 0 or v < -2:
                raise UsageError(f"--to {text}: a side is positive, -1 or -2")
    for v in (w, h):
        if v > MAX_SIDE:
            raise UsageError(f"--to {text}: a side exceeds the limit of {MAX_SIDE}")
    return w, h


def resolve_size(to, region, aspect):
    """The destination size for --to given the source region (width, height)
    and its sample aspect n:d ("0:0": square): a derived side is the given one
    times the display shape, to the nearest multiple of 1 or 2, halves up."""
    w, h = to
    if w > 0 and h > 0:
        return to
    n, _, d = aspect.partition(":")
    n, d = int(n or 0), int(d or 0)
    if n == 0 or d == 0:
        n = d = 1
    display_w, display_h = region[0] * n, region[1] * d
    derive_width = w < 0
    step = 2 if (w if derive_width else h) == -2 else 1
    given = h if derive_width else w
    along = display_w if derive_width else display_h
    across = (display_h if derive_width else display_w) * step
    derived = (2 * given * along + across) // (2 * across) * step
    side = "width" if derive_width else "height"
    if derived > MAX_SIDE:
        raise ValueError(f"--to {w}:{h}: the display shape of the {region[0]}x{region[1]} "
                         f"region makes the {side} exceed the limit of {MAX_SIDE}")
    size = (derived, given) if derive_width else (given, derived)
    if derived < 2:
        raise ValueError(f"--to {w}:{h}: the display shape of the {region[0]}x{region[1]} "
                         f"region gives {size[0]}x{size[1]}; the destination must be at least 2x2")
    return size


# ---- one file: what runs on a worker ---------------------------------------------


@contextmanager
def replacing(path):
    """A temporary file beside path (the file a symlink leads to), given by
    name; renamed onto it when the block ends well, removed when it fails."""
    target = os.path.realpath(path)
    folder, name = os.path.split(target)
    stem, ext = os.path.splitext(name)
    while True:
        temp = os.path.join(folder, f".{stem}.{uuid.uuid4().hex[:8]}.part{ext}")
        try:
            os.close(os.open(temp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666))
            break
        except FileExistsError:
            continue
    try:
        yield temp
        try:
            os.chmod(temp, stat.S_IMODE(os.stat(target).st_mode))
        except FileNotFoundError:
            pass  # a new file: the mode the umask gave
        os.replace(temp, target)
    except BaseException:
        try:
            os.unlink(temp)
        except FileNotFoundError:
            pass
        raise


def region_of(job, size):
    """The source region a resize reads: the crop, else the frame."""
    crop = job["crop"]
    return (crop[2], crop[3]) if crop else size


def plan(job, size, aspect):
    """(output size, the call that fills an out frame) for frames of size
    with the sample aspect n:d."""
    threads = job["threads"]
    if job["angle"]:
        angle = job["angle"]
        out_size = (size[1], size[0]) if angle != 180 else size
        return out_size, lambda f, o: vframe.rotate(f, angle, threads=threads, out=o)
    out_size = resolve_size(job["to"], region_of(job, size), aspect)
    return out_size, lambda f, o: vframe.resize(f, out_size, filter=job["interp"],
                                                grid=job["grid"], crop=job["crop"],
                                                threads=threads, out=o)


def y4m_file(src, dst, job):
    """Y4M in, Y4M out: (frames, output size, warnings)."""
    warnings = []
    with open(src, "rb") as f:
        reader = y4m.Reader(f, src, reuse=True)
        hin = reader.header
        size = (hin.width, hin.height)
        crop = job["crop"]
        if crop and (crop[0] + crop[2] > hin.width or crop[1] + crop[3] > hin.height):
            raise ValueError(f"{src}: --crop {','.join(map(str, crop))} is not inside the "
                             f"{hin.width}x{hin.height} frame")
        out_size, call = plan(job, size, hin.aspect)
        swaps = job["angle"] in (90, 270)
        hout = copy.deepcopy(hin)
        hout.width, hout.height = out_size
        if hout.aspect != "0:0":
            if not job["angle"]:
                hout.aspect = y4m.scaled_aspect(hout.aspect, region_of(job, size), out_size)
            elif swaps:
                hout.aspect = y4m.swap_ratio(hout.aspect)
        if not hout.rate:
            hout.rate = y4m.DEFAULT_RATE
        # Resampling rows or turning them into columns mixes the two fields.
        mixes = not job["angle"] or swaps
        if mixes and hout.interlace in "tbm":
            what = ("mixes interlaced and progressive frames" if hout.interlace == "m"
                    else "is interlaced")
            warnings.append(f"the input {what}; its fields do not survive "
                            f"{'a resize' if not job['angle'] else 'a quarter turn'}, so the "
                            "output is marked progressive")
            hout.interlace = "p"
        # A half turn puts row r at h - 1 - r: with an even height the top
        # field's rows become the bottom field's.
        reverses = job["angle"] == 180 and hin.height % 2 == 0
        if reverses:
            hout.interlace = y4m.swap_field_order(hout.interlace)
        labels = hout.interlace == "m"
        out = vframe.Frame.empty("i420", *out_size)
        with replacing(dst) as temp, open(temp, "wb") as o:
            writer = y4m.Writer(o, hout)
            for frame, label in reader:
                if labels and reverses:
                    label = y4m.swap_field_order(label)
                writer.write(call(frame, out), label if labels else "")
            if writer.frames == 0:
                if reader.truncated:
                    raise ValueError(f"{src}: frame {reader.truncated[0]} is truncated: "
                                     f"{reader.truncated[1]}; there is no whole frame to write")
                raise ValueError(f"{src}: no frames")
        if reader.truncated:
            n = writer.frames
            warnings.append(f"frame {reader.truncated[0]} is truncated: {reader.truncated[1]}; "
                            + ("the whole frame before it is written" if n == 1
                               else f"the {n} whole frames before it are written"))
        return writer.frames, out_size, warnings


def av_planes(av_frame, np):
    """A PyAV yuv420p frame's planes as vframe sees them: rows of line_size
    bytes, width samples each, where the decoder put them."""
    return vframe.Frame(*(np.frombuffer(p, np.uint8).reshape(p.height, p.line_size)[:, :p.width]
                          for p in av_frame.planes))


def av_file(src, dst, job):
    """Any file FFmpeg decodes, through PyAV: (frames, output size, warnings),
    or None when it is not a video."""
    import av
    import numpy as np

    try:
        inp = av.open(src)
    except av.AVError:
        return None
    with inp:
        if not inp.streams.video:
            return None
        vin = inp.streams.video[0]
        size = (vin.codec_context.width, vin.codec_context.height)
        sar = vin.codec_context.sample_aspect_ratio
        out_size, call = plan(job, size, f"{sar.numerator}:{sar.denominator}" if sar else "0:0")
        rate = vin.average_rate or 25
        frames = 0
        with replacing(dst) as temp:
            with av.open(temp, "w") as out:
                vout = None
                for codec in (vin.codec_context.name, "libx264", "mpeg4"):
                    try:
                        vout = out.add_stream(codec, rate=rate)
                        break
                    except Exception:
                        continue
                if vout is None:
                    raise ValueError(f"{dst}: no encoder for its container")
                vout.width, vout.height = out_size
                vout.pix_fmt = "yuv420p"
                for decoded in inp.decode(vin):
                    if decoded.format.name != "yuv420p":
                        decoded = decoded.reformat(format="yuv420p")
                    encoded = av.VideoFrame(out_size[0], out_size[1], "yuv420p")
                    call(av_planes(decoded, np), av_planes(encoded, np))
                    encoded.pts = frames
                    frames += 1
                    for packet in vout.encode(encoded):
                        out.mux(packet)
                for packet in vout.encode():
                    out.mux(packet)
            if frames == 0:
                raise ValueError(f"{src}: no frames")
        return frames, out_size, []


def process_file(src, dst, job):
    """One task: the record of one file for the summary."""
    start = time.perf_counter()
    if src.endswith(".y4m"):
        done = y4m_file(src, dst, job)
    else:
        done = av_file(src, dst, job)
    seconds = time.perf_counter() - start
    if done is None:
        return {"frames": 0, "seconds": seconds, "result": "skipped: not a video FFmpeg decodes"}
    frames, size, warnings = done
    return {"frames": frames, "seconds": seconds, "result": f"written {size[0]}x{size[1]}",
            "warnings": warnings}


# ---- the client ------------------------------------------------------------------


def parse_args(argv):
    p = argparse.ArgumentParser(
        description="Resize (or turn) every video of a folder on a Dask cluster.")
    p.add_argument("in_dir")
    p.add_argument("out_dir")
    what = p.add_mutually_exclusive_group(required=True)
    what.add_argument("--to", help="WxH, or W:H with -1 or -2 for a derived side")
    what.add_argument("--angle", type=int, choices=(90, 180, 270),
                      help="turn counter-clockwise by this many degrees")
    p.add_argument("--interp", default="auto", choices=INTERPS)
    p.add_argument("--grid", default="centre", choices=("centre", "corner"))
    p.add_argument("--crop", help="X,Y,W,H: the region to resize")
    p.add_argument("--threads", default="1", help="threads per frame, N or auto (default 1)")
    where = p.add_mutually_exclusive_group()
    where.add_argument("--workers", type=int, help="worker processes of the local cluster "
                       "(default: one per processor, at most one per file)")
    where.add_argument("--scheduler", help="the address of a running dask scheduler, "
                       "tcp://HOST:8786")
    args = p.parse_args(argv)
    try:
        job = {"to": parse_to(args.to) if args.to else None, "angle": args.angle or 0,
               "interp": args.interp, "grid": args.grid, "crop": None}
        if args.crop:
            if args.angle:
                raise UsageError("--crop applies to a resize only")
            try:
                crop = tuple(int(v) for v in args.crop.split(","))
            except ValueError:
                crop = ()
            if len(crop) != 4:
                raise UsageError(f"--crop: expected X,Y,WIDTH,HEIGHT, got '{args.crop}'")
            if crop[0] < 0 or crop[1] < 0 or crop[2] < 2 or crop[3] < 2:
                raise UsageError(f"--crop: the region must be at least 2x2 at a place in the "
                                 f"frame, got '{args.crop}'")
            job["crop"] = crop
        if args.threads == "auto":
            job["threads"] = min(8, len(os.sched_getaffinity(0)))
        elif args.threads.isdigit() and 1 <= int(args.threads) <= 64:
            job["threads"] = int(args.threads)
        else:
            raise UsageError(f"--threads: expected 1..64 or auto, got '{args.threads}'")
        if args.workers is not None and args.workers < 1:
            raise UsageError("--workers: at least 1")
        for d in (args.in_dir, args.out_dir):
            if not os.path.isdir(d):
                raise UsageError(f"{d} is not a folder")
        if os.path.samefile(args.in_dir, args.out_dir):
            raise UsageError("IN_DIR and OUT_DIR are the same folder; the outputs would "
                             "replace the inputs")
    except UsageError as e:
        p.error(str(e))
    return args, job


def worker_vframe():
    """On a worker: the vframe it imports, or why it cannot."""
    try:
        import vframe as v
    except ImportError as e:
        return f"no vframe ({e})"
    return v.__version__


def video_files(folder):
    """(name, note) of every regular, not hidden file: note is None for a file
    a task takes, else why it is left out."""
    try:
        import av  # noqa: F401
        have_av = True
    except ImportError:
        have_av = False
    files = []
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.startswith(".") or not os.path.isfile(path):
            continue
        if name.endswith(".y4m") or have_av:
            files.append((name, None))
        else:
            files.append((name, "skipped: not Y4M (PyAV, python3-av, reads other files)"))
    return files


def main(argv=None):
    args, job = parse_args(argv)
    files = video_files(args.in_dir)
    todo = [name for name, note in files if note is None]
    if not todo:
        print(f"{args.in_dir}: no video files", file=sys.stderr)
        return 1
    from dask.distributed import Client, LocalCluster, progress

    start = time.perf_counter()
    if args.scheduler:
        client = Client(args.scheduler)
        cluster = None
    else:
        workers = args.workers or min(len(os.sched_getaffinity(0)), len(todo))
        # Failed tasks are reported in the summary, not as log lines of the
        # workers or of the scheduler (which runs in this process).
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                               dashboard_address=None, silence_logs=logging.CRITICAL)
        client = Client(cluster)
    try:
        # Every worker imports vframe now: a worker without it is named before
        # any task runs, and the import is not counted in the first file's time.
        versions = client.run(worker_vframe)
        missing = {w: v for w, v in versions.items() if v.startswith("no vframe")}
        if missing:
            for w, v in missing.items():
                print(f"worker {w}: {v}", file=sys.stderr)
            return 1
        workers = len(versions)
        ready = time.perf_counter()
        in_dir, out_dir = os.path.abspath(args.in_dir), os.path.abspath(args.out_dir)
        futures = {name: client.submit(process_file, os.path.join(in_dir, name),
                                       os.path.join(out_dir, name), job, pure=False)
                   for name in todo}
        progress(list(futures.values()), interval="20ms")  # stops early if a task fails
        print()
        records = {}
        for name, note in files:
            if note is not None:
                records[name] = {"frames": 0, "seconds": 0.0, "result": note}
                continue
            try:
                records[name] = futures[name].result()
            except Exception as e:
                records[name] = {"frames": 0, "seconds": 0.0, "result": f"failed: {e}",
                                 "failed": True}
        elapsed = time.perf_counter() - ready
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    width = max(len(n) for n in records)
    print(f"{'file':<{width}}  {'frames':>6}  {'seconds':>7}  result")
    for name, r in records.items():
        print(f"{name:<{width}}  {r['frames']:>6}  {r['seconds']:>7.3f}  {r['result']}")
        for w in r.get("warnings", []):
            print(f"{'':<{width}}  warning: {w}")
    written = sum(r["result"].startswith("written") for r in records.values())
    failed = sum(bool(r.get("failed")) for r in records.values())
    frames = sum(r["frames"] for r in records.values())
    print(f"{written} of {len(records)} files written, {failed} failed, {frames} frames in "
          f"{elapsed:.2f} s on {workers} workers (cluster start {ready - start:.2f} s)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
