#!/usr/bin/env bash
# The resize goals at the geometries hosts run: runs the geometry rows
# (bench_geometries.cpp, tasks "Scale_*", warm and "_cold") and the frame
# copies for a number of rounds on one processor, the repetitions of all rows
# interleaved at random, and prints per geometry, filter and condition the
# median over the rounds of vframe_scale (centre grid) over the fastest peer
# of the same round, with its range; the goal is at most 0.8. Also vframe over
# the copy of its source frame in the same condition and, where the corner
# grid decimates, the corner grid over libyuv's point sampling.
#   bench/resize_goals.sh [rounds] [filter]
# rounds defaults to 3, filter (a --benchmark_filter over the geometry rows)
# to all of them, e.g. '^Scale_2160to' . Environment: BENCH_BUILD (build
# folder, default build-bench, made by bench/run_bench.sh), BENCH_CPU (the
# processor, default the last one allowed), BENCH_REPS (repetitions per row and
# round, default 5), BENCH_GOAL (default 0.8).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
filter=${2:-'^Scale_'}
bench=${BENCH_BUILD:-build-bench}/bench/vframe_bench
[ -x "$bench" ] || { echo "run bench/run_bench.sh first: $bench is missing" >&2; exit 2; }
cpu=${BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
reps=${BENCH_REPS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/vframe-resize-goals-XXXXXX")
trap 'rm -rf "$work"' EXIT
picked=$("$bench" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null |
         grep -c '^Scale_' || true)
[ "$picked" -gt 0 ] || { echo "no geometry row matches $filter" >&2; exit 1; }
"$bench" --benchmark_list_tests --benchmark_filter="$filter" >"$work/list" 2>/dev/null
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds on processor $cpu ($picked geometry rows)" >&2
  taskset -c "$cpu" "$bench" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_format=json \
    "--benchmark_filter=(${filter})|^YV12_Copy_(720|1080|4K)(_cold)?/memcpy/" >"$work/round.$r.json"
done

python3 - "$work" "$rounds" "$cpu" "$reps" "${BENCH_GOAL:-0.8}" <<'PY'
import collections, json, re, statistics, sys
work, rounds, cpu, reps, goal = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], float(sys.argv[5])
TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
PEERS = ("libyuv", "opencv", "swscale")
OURS = "vframe_image-centre"

def medians(r):
    m = collections.defaultdict(dict)
    for b in json.load(open(f"{work}/round.{r}.json"))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            task, impl = b["run_name"].split("/")[:2]
            m[task][impl] = b["real_time"] * TO_US[b["time_unit"]]
    return m

runs = [medians(r) for r in range(1, rounds + 1)]
tasks = [t for t in runs[0] if t.startswith("Scale_") and all(OURS in m.get(t, {}) for m in runs)]
SIZE = {"720": "720", "1080": "1080", "2160": "4K"}

def copy_of(task, m):
    g = re.match(r"Scale_(\d+)to", task)
    name = "YV12_Copy_" + SIZE.get(g.group(1), "") + ("_cold" if task.endswith("_cold") else "")
    return m.get(name, {}).get("memcpy")

def span(xs):
    return "%.2f (%.2f-%.2f)" % (statistics.median(xs), min(xs), max(xs))

def key(task):
    g = re.match(r"Scale_(\w+?)_(Linear|Area)(_cold)?$", task)
    return (g.group(1), g.group(2), bool(g.group(3)))

print(f"{rounds} rounds on processor {cpu}, {reps} repetitions a row interleaved at random; "
      f"each ratio within one round, median (range) over the rounds; goal: vframe / fastest "
      f"peer <= {goal}\n")
print("| geometry | filter | condition | vframe (us) | fastest peer | peer (us) "
      "| vframe / fastest peer | goal | vframe / memcpy of the source | corner / libyuv-point |")
print("|---|---|---|---|---|---|---|---|---|---|")
# The program's order (geometry, then filter), each cold task after its warm one.
listed = []
for line in open(f"{work}/list"):
    t = line.split("/")[0]
    if t in tasks and t not in listed:
        listed.append(t)
order = sorted(listed, key=lambda t: (listed.index(t[:-5]) if t.endswith("_cold") and t[:-5] in listed
                                      else listed.index(t), t.endswith("_cold")))
for task in order:
    ratios, names, ours, theirs, copies, points = [], [], [], [], [], []
    for m in runs:
        row = m[task]
        peers = {i: v for i, v in row.items() if i.split("-")[0] in PEERS and not i.endswith("-point")}
        if not peers:
            continue
        best = min(peers, key=peers.get)
        ratios.append(row[OURS] / peers[best])
        names.append(best)
        ours.append(row[OURS])
        theirs.append(peers[best])
        c = copy_of(task, m)
        if c:
            copies.append(row[OURS] / c)
        if "vframe_image-corner" in row and "libyuv-point" in row:
            points.append(row["vframe_image-corner"] / row["libyuv-point"])
    if not ratios:
        continue
    geometry, filt, cold = key(task)
    med = statistics.median(ratios)
    verdict = "met" if med <= goal else "missed: %.2fx the goal" % (med / goal)
    peer = collections.Counter(names).most_common(1)[0][0]
    print("| %s | %s | %s | %.1f | %s | %.1f | %s | %s | %s | %s |" % (
        geometry, filt.lower(), "cold" if cold else "warm", statistics.median(ours), peer,
        statistics.median(theirs), span(ratios), verdict, span(copies) if copies else "",
        span(points) if points else ""))
PY
