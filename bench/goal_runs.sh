#!/usr/bin/env bash
# The 4K and thread goals, run several times: each round runs the rows they
# need in the three passes bench/run_bench.sh uses (one processor, a pair,
# eight), and every ratio is taken within one round. Prints each goal's ratio
# as the median and range over the rounds.
#   bench/goal_runs.sh [rounds]    (default 3; build folder BENCH_BUILD, default
#   build-bench, made by bench/run_bench.sh; BENCH_CPU, BENCH_CPU_PAIR and
#   BENCH_CPU_EIGHT as there)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
bench=${BENCH_BUILD:-build-bench}/bench/vframe_bench
[ -x "$bench" ] || { echo "run bench/run_bench.sh first: $bench is missing" >&2; exit 2; }
cpu=${BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
pair=${BENCH_CPU_PAIR:-$(python3 -c 'import os; c=sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-2:])))')}
eight=${BENCH_CPU_EIGHT:-$(python3 -c 'import os; c=sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-8:])))')}
work=$(mktemp -d "${TMPDIR:-/tmp}/vframe-goals-XXXXXX")
trap 'rm -rf "$work"' EXIT

one='^YV12_(Resize_(1080to720|360to240|2160to1080|1080to2160|2160to1440|4320to2160)_Linear/(vframe|libyuv|opencv|swscale)/'
one+='|Copy_(1080|4K|8K)/memcpy/|Rotate90_4K/(vframe|libyuv)/'
one+='|(Resize_1080to720_Linear|Rotate90_1080|Rotate180_1080)_Dispatch/vframe/'
one+='|(Resize_4Kto1080_Linear|Rotate90_4K)_Threads/vframe/)'
two='^YV12_((Resize_1080to720_Linear|Rotate90_1080|Rotate180_1080)_Dispatch|(Resize_4Kto1080_Linear|Rotate90_4K)_Threads)/vframe_mt/'
many='^YV12_(Resize_4Kto1080_Linear|Rotate90_4K)_Threads/(vframe_8t|opencv_all)/'
common=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json)
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds" >&2
  taskset -c "$cpu" "$bench" "${common[@]}" --benchmark_filter="$one" >"$work/$r.1.json"
  taskset -c "$pair" "$bench" "${common[@]}" --benchmark_filter="$two" >"$work/$r.2.json"
  taskset -c "$eight" "$bench" "${common[@]}" --benchmark_filter="$many" >"$work/$r.8.json"
done

python3 - "$work" "$rounds" "$cpu" "$pair" "$eight" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
def medians(r):
    m = {}
    for p in ("1", "2", "8"):
        for b in json.load(open(f"{work}/{r}.{p}.json"))["benchmarks"]:
            if b.get("aggregate_name") == "median":
                m["/".join(b["run_name"].split("/")[:2])] = b["real_time"] * TO_US[b["time_unit"]]
    return m
runs = [medians(r) for r in range(1, rounds + 1)]
def fastest(m, task):
    return min(m[f"{task}/{p}"] for p in ("libyuv", "opencv", "swscale") if f"{task}/{p}" in m)
R = "YV12_Resize_"
goals = [
    ("1080p to 720p linear, 1 thread / fastest single-threaded peer", "<= 0.20",
     lambda m: m[R + "1080to720_Linear/vframe"] / fastest(m, R + "1080to720_Linear")),
    ("640x360 to 426x240 linear, 1 thread (us)", "0.8x the figure before",
     lambda m: m[R + "360to240_Linear/vframe"]),
    ("4K to 1080p linear / libyuv I420Scale", "<= 0.75",
     lambda m: m[R + "2160to1080_Linear/vframe"] / m[R + "2160to1080_Linear/libyuv"]),
    ("1080p to 4K linear / libyuv I420Scale", "<= 0.75",
     lambda m: m[R + "1080to2160_Linear/vframe"] / m[R + "1080to2160_Linear/libyuv"]),
    ("4K to 1440p linear / memcpy of the 4K frame", "<= 2.5",
     lambda m: m[R + "2160to1440_Linear/vframe"] / m["YV12_Copy_4K/memcpy"]),
    ("8K to 4K linear / memcpy of the 8K frame", "(no goal)",
     lambda m: m[R + "4320to2160_Linear/vframe"] / m["YV12_Copy_8K/memcpy"]),
    ("8K to 4K linear / libyuv I420Scale", "(no goal)",
     lambda m: m[R + "4320to2160_Linear/vframe"] / m[R + "4320to2160_Linear/libyuv"]),
    ("4K rotate 90 / memcpy of the 4K frame", "<= 2.0",
     lambda m: m["YV12_Rotate90_4K/vframe"] / m["YV12_Copy_4K/memcpy"]),
    ("4K rotate 90 / libyuv I420Rotate", "<= 0.5",
     lambda m: m["YV12_Rotate90_4K/vframe"] / m["YV12_Rotate90_4K/libyuv"]),
]
for task, label in (("Resize_1080to720_Linear_Dispatch", "1080p resize"),
                    ("Rotate90_1080_Dispatch", "1080p rotate 90"),
                    ("Rotate180_1080_Dispatch", "1080p rotate 180"),
                    ("Resize_4Kto1080_Linear_Threads", "4K to 1080p resize"),
                    ("Rotate90_4K_Threads", "4K rotate 90")):
    goal = ">= 1.8" if "resize" in label else ">= 1.5"
    goals.append((f"{label}: one band / two bands", goal,
                  lambda m, t=task: m[f"YV12_{t}/vframe"] / m[f"YV12_{t}/vframe_mt"]))
for task, label in (("Resize_4Kto1080_Linear_Threads", "4K to 1080p resize"),
                    ("Rotate90_4K_Threads", "4K rotate 90")):
    goals.append((f"{label}: one thread / eight threads", ">= 5",
                  lambda m, t=task: m[f"YV12_{t}/vframe"] / m[f"YV12_{t}/vframe_8t"]))
goals.append(("4K to 1080p, eight threads / OpenCV cv::resize on all cores", "<= 0.5",
              lambda m: m["YV12_Resize_4Kto1080_Linear_Threads/vframe_8t"] /
              m["YV12_Resize_4Kto1080_Linear_Threads/opencv_all"]))
print(f"{rounds} rounds; one thread on processor {sys.argv[3]}, two on {sys.argv[4]}, eight on "
      f"{sys.argv[5]}; each ratio within one round, median (range) over the rounds\n")
print("| goal | target | figure | memcpy 4K (us) |")
print("|---|---|---|---|")
copies = [m["YV12_Copy_4K/memcpy"] for m in runs]
for i, (name, target, f) in enumerate(goals):
    v = [f(m) for m in runs]
    extra = f"{statistics.median(copies):.0f} ({min(copies):.0f}-{max(copies):.0f})" if i == 0 else ""
    print(f"| {name} | {target} | {statistics.median(v):.2f} ({min(v):.2f}-{max(v):.2f}) | {extra} |")
PY
