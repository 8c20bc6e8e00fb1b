#!/usr/bin/env python3
"""Speed of the Python package against the C calls, OpenCV and itself:

  overhead   a 64x64 frame resized to 32x32 (bilinear) and mirrored, per call,
             from Python (out= given) and from C; the difference is the binding's
  1080p      1920x1080 to 1280x720 bilinear, one thread: Python, C, and
             cv2.resize(INTER_LINEAR) on the same three planes (cv2 on one thread)
  threads    frames per second of that resize from one and from two Python
             threads (the interpreter lock is released during the call)
  dask       examples/python/resize_videos.py --to 1280x720 over 16 files of
             1080p on a local cluster of 1 and of 4 workers (the example's own
             time, cluster start excluded, and the whole run)

Each figure is the median of the repetitions with its range. The C figures
come from a small C program built here against the same library.

  bench/python_bench.py [--build build] [--repeat 15] [--cpus 13,14] [--frames 30]
                        [--only overhead,1080p,threads,dask] [--dir FOLDER]

--build is the CMake build folder whose python/ and include/ are used; --cpus
pins every part but the Dask one (the two-thread part needs two processors);
the Dask files go to --dir, else /dev/shm when it exists, and the Dask part runs
--repeat / 3 rounds after an untimed one.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]

C_TIMER = r"""
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <vframe/vframe_image.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}
static int cmp(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}
static void make(vframe_image* im, int w, int h) {
    size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    uint8_t* buf = malloc((size_t)w * h + 2 * cw * ch);
    for (size_t i = 0; i < (size_t)w * h + 2 * cw * ch; ++i) buf[i] = (uint8_t)(i * 7 + i / 13);
    vframe_image_wrap(im, VFRAME_I420, w, h, buf, w);
}
/* op (scale|mirror) sw sh dw dh filter calls repeats: microseconds per call,
   one line per repetition. */
int main(int argc, char** argv) {
    if (argc != 9) return 2;
    int sw = atoi(argv[2]), sh = atoi(argv[3]), dw = atoi(argv[4]), dh = atoi(argv[5]);
    int filter = atoi(argv[6]), calls = atoi(argv[7]), repeats = atoi(argv[8]);
    int scale = strcmp(argv[1], "scale") == 0;
    vframe_image s, d;
    make(&s, sw, sh);
    make(&d, dw, dh);
    for (int r = 0; r < repeats; ++r) {
        double t0 = now();
        for (int i = 0; i < calls; ++i) {
            int rc = scale ? vframe_scale(&s, NULL, &d, filter, 0) : vframe_mirror(&s, &s, 0);
            if (rc) return 1;
        }
        printf("%.4f\n", (now() - t0) / calls * 1e6);
    }
    return 0;
}
"""


def summary(values, unit="us", digits=2):
    m = statistics.median(values)
    return f"{m:.{digits}f} {unit} [{min(values):.{digits}f}..{max(values):.{digits}f}]"


def per_call(fn, calls, repeats):
    """Microseconds per call of fn, one figure per repetition."""
    out = []
    for _ in range(repeats):
        t0 = time.perf_counter()
        for _ in range(calls):
            fn()
        out.append((time.perf_counter() - t0) / calls * 1e6)
    return out


class CTimer:
    def __init__(self, build, workdir):
        lib = next(line.split()[-1] for line in open("/proc/self/maps")
                   if "/libvframe.so" in line)
        self.exe = os.path.join(workdir, "c_timer")
        src = os.path.join(workdir, "c_timer.c")
        Path(src).write_text(C_TIMER)
        subprocess.run(["cc", "-O2", "-std=c99", "-D_POSIX_C_SOURCE=199309L",
                        f"-I{build}/include", src, "-o", self.exe, lib,
                        f"-Wl,-rpath,{os.path.dirname(lib)}"], check=True)

    def run(self, op, src, dst, filter, calls, repeats):
        done = subprocess.run([self.exe, op, *map(str, src), *map(str, dst), str(filter),
                               str(calls), str(repeats)], check=True, capture_output=True,
                              text=True)
        return [float(v) for v in done.stdout.split()]


def planes(np, w, h, seed):
    rng = np.random.default_rng(seed)
    return [rng.integers(0, 256, s, dtype=np.uint8)
            for s in [(h, w), ((h + 1) // 2, (w + 1) // 2), ((h + 1) // 2, (w + 1) // 2)]]


def bench_overhead(vframe, np, ctimer, repeats):
    f = vframe.Frame(*planes(np, 64, 64, 1))
    o = vframe.Frame.empty("i420", 32, 32)
    py = per_call(lambda: vframe.resize(f, (32, 32), filter="bilinear", out=o), 20000, repeats)
    c = ctimer.run("scale", (64, 64), (32, 32), 2, 20000, repeats)
    print(f"overhead  resize 64x64->32x32 bilinear  python {summary(py)}  C {summary(c)}  "
          f"difference {statistics.median(py) - statistics.median(c):.2f} us")
    py = per_call(lambda: vframe.mirror(f, out=f), 20000, repeats)
    c = ctimer.run("mirror", (64, 64), (64, 64), 0, 20000, repeats)
    print(f"overhead  mirror 64x64 in place         python {summary(py)}  C {summary(c)}  "
          f"difference {statistics.median(py) - statistics.median(c):.2f} us")


def bench_1080p(vframe, np, ctimer, repeats):
    src = planes(np, 1920, 1080, 2)
    f = vframe.Frame(*src)
    o = vframe.Frame.empty("i420", 1280, 720)
    py = per_call(lambda: vframe.resize(f, (1280, 720), filter="bilinear", out=o), 50, repeats)
    c = ctimer.run("scale", (1920, 1080), (1280, 720), 2, 50, repeats)
    line = (f"1080p     1920x1080->1280x720 bilinear  python {summary(py)}  C {summary(c)}  "
            f"python/C {statistics.median(py) / statistics.median(c):.3f}")
    try:
        import cv2
    except ImportError:
        print(line + "  (cv2 not installed: python3-opencv)")
        return
    cv2.setNumThreads(1)
    dst = [np.empty(p.shape, np.uint8) for p in o.planes]

    def cv():
        cv2.resize(src[0], (1280, 720), dst=dst[0], interpolation=cv2.INTER_LINEAR)
        cv2.resize(src[1], (640, 360), dst=dst[1], interpolation=cv2.INTER_LINEAR)
        cv2.resize(src[2], (640, 360), dst=dst[2], interpolation=cv2.INTER_LINEAR)

    ocv = per_call(cv, 50, repeats)
    print(line + f"  cv2 {summary(ocv)}  python/cv2 "
          f"{statistics.median(py) / statistics.median(ocv):.3f}")


def bench_threads(vframe, np, repeats):
    frames = [vframe.Frame(*planes(np, 1920, 1080, 3 + i)) for i in range(2)]
    outs = [vframe.Frame.empty("i420", 1280, 720) for _ in range(2)]
    calls = 100

    def loop(i):
        for _ in range(calls):
            vframe.resize(frames[i], (1280, 720), filter="bilinear", out=outs[i])

    one, two = [], []
    for _ in range(repeats):
        t0 = time.perf_counter()
        loop(0)
        one.append(calls / (time.perf_counter() - t0))
        ts = [threading.Thread(target=loop, args=(i,)) for i in range(2)]
        t0 = time.perf_counter()
        for t in ts:
            t.start()
        for t in ts:
            t.join()
        two.append(2 * calls / (time.perf_counter() - t0))
    print(f"threads   1080p->720p bilinear frames/s  one thread {summary(one, 'fps', 0)}  "
          f"two threads {summary(two, 'fps', 0)}  ratio "
          f"{statistics.median(two) / statistics.median(one):.2f}")


def bench_dask(np, build, repeats, frames, folder):
    from vframe import y4m, Frame

    work = tempfile.mkdtemp(prefix="vframe-dask-bench-", dir=folder)
    try:
        src, dst = os.path.join(work, "in"), os.path.join(work, "out")
        os.mkdir(src)
        os.mkdir(dst)
        first = os.path.join(src, "clip00.y4m")
        with open(first, "wb") as f:
            w = y4m.Writer(f, y4m.Header(1920, 1080, rate="25:1", aspect="1:1"))
            for i in range(frames):
                w.write(Frame(*planes(np, 1920, 1080, 100 + i)))
        for i in range(1, 16):
            shutil.copyfile(first, os.path.join(src, f"clip{i:02d}.y4m"))
        env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))
        results = {1: ([], []), 4: ([], [])}
        for r in range(repeats + 1):  # the first round warms the caches, untimed
            for workers in (1, 4):
                t0 = time.perf_counter()
                done = subprocess.run([sys.executable, str(ROOT / "examples/python/resize_videos.py"),
                                       src, dst, "--to", "1280x720", "--workers", str(workers)],
                                      env=env, capture_output=True, text=True, check=True)
                whole = time.perf_counter() - t0
                m = re.search(r"(\d+) frames in ([\d.]+) s on (\d+) workers", done.stdout)
                assert m and int(m.group(1)) == 16 * frames and int(m.group(3)) == workers
                if r:
                    results[workers][0].append(float(m.group(2)))
                    results[workers][1].append(whole)
        for workers in (1, 4):
            own, whole = results[workers]
            print(f"dask      16 files x {frames} frames 1080p->720p, {workers} worker"
                  f"{'s' if workers > 1 else ' '}  run {summary(own, 's', 3)}  "
                  f"whole {summary(whole, 's', 2)}")
        print(f"dask      4 workers against 1: run "
              f"{statistics.median(results[1][0]) / statistics.median(results[4][0]):.2f}x, "
              f"whole {statistics.median(results[1][1]) / statistics.median(results[4][1]):.2f}x")
    finally:
        shutil.rmtree(work)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=str(ROOT / "build"))
    p.add_argument("--repeat", type=int, default=15)
    p.add_argument("--cpus", help="processors to pin the single-process parts to, e.g. 13,14")
    p.add_argument("--frames", type=int, default=30, help="frames per file of the Dask part")
    p.add_argument("--only", default="overhead,1080p,threads,dask")
    p.add_argument("--dir", help="folder of the Dask part's files (default /dev/shm, else /tmp)")
    args = p.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(build, "python"))
    import numpy as np
    import vframe

    parts = args.only.split(",")
    print(f"vframe {vframe.__version__} from {vframe._vframe.__file__}")
    allowed = os.sched_getaffinity(0)
    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})
    with tempfile.TemporaryDirectory() as workdir:
        ctimer = CTimer(build, workdir) if {"overhead", "1080p"} & set(parts) else None
        if "overhead" in parts:
            bench_overhead(vframe, np, ctimer, args.repeat)
        if "1080p" in parts:
            bench_1080p(vframe, np, ctimer, args.repeat)
        if "threads" in parts:
            bench_threads(vframe, np, args.repeat)
    os.sched_setaffinity(0, allowed)
    if "dask" in parts:
        folder = args.dir or ("/dev/shm" if os.path.isdir("/dev/shm") else None)
        bench_dask(np, build, max(1, args.repeat // 3), args.frames, folder)


if __name__ == "__main__":
    main()
