#!/usr/bin/env bash
# Builds the benchmark program in Release, runs it pinned to one processor and
# prints a Markdown table of medians (microseconds) with the ratios of vframe
# to the fastest peer (libyuv, OpenCV, swscale; point sampling, "-point", left
# out) and to a memcpy of what it reads in the same condition: a cold task
# ("..._cold", frames out of cache) over the cold copy of its source size and
# kind (YV12_Copy_<size>_cold; ARGB_, Y_ and NV12_Chroma_Copy_ for bitmaps,
# single planes and chroma pairs), a warm one over the warm copy. A task's vframe is
# its "vframe" row, else its "vframe_image-centre" row (the geometry rows).
# Where a task has plane-call rows (vframe_image-*), their medians over the
# entry point's ("vframe", or "vframe_4t" for "..._4t"); where it has
# libyuv-point, the corner grid's row over it. A cold task follows its warm one.
#   bench/run_bench.sh [benchmark arguments...]   e.g. --benchmark_filter=Image_
# A --benchmark_filter picks rows; every pass runs the picked rows of its own,
# and the one-processor pass adds the copies (..._Copy_...) for the memcpy
# column unless BENCH_COPIES=0.
# Environment: BENCH_CPU (processor to pin to, default the last one allowed),
# BENCH_CPU_PAIR (two processors for the two-thread rows, default the last two),
# BENCH_CPU_FOUR (four processors for the four-thread rows, default the last
# four), BENCH_CPU_EIGHT (eight processors for the eight-thread rows and OpenCV
# on all of them, default the last eight), BENCH_BUILD (build folder, default
# build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BENCH_BUILD:-build-bench}

# Peers for comparison, from the distribution, only where missing.
missing=()
for pkg in libyuv-dev libopencv-dev libswscale-dev libavutil-dev libbenchmark-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >&2
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >&2
  fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVFRAME_BUILD_TESTS=OFF \
  -DVFRAME_BUILD_TOOL=OFF -DVFRAME_BUILD_BENCHMARKS=ON >&2
cmake --build "$build" --target vframe_bench -j "$(nproc)" >&2

if [ -z "${BENCH_CPU:-}" ]; then
  BENCH_CPU=$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')
fi
# Two-thread rows (impl vframe_mt) need a second processor: they run in a
# second pass pinned to BENCH_CPU and its neighbour.
if [ -z "${BENCH_CPU_PAIR:-}" ]; then
  BENCH_CPU_PAIR=$(python3 -c 'import os; c=sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-2:])))')
fi
# Four-thread rows (impl suffix _4t) run in a pass of their own on four.
if [ -z "${BENCH_CPU_FOUR:-}" ]; then
  BENCH_CPU_FOUR=$(python3 -c 'import os; c=sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-4:])))')
fi
# Eight-thread rows (impl suffix _8t) and OpenCV with its own threading
# (opencv_all) run in a pass pinned to eight processors.
if [ -z "${BENCH_CPU_EIGHT:-}" ]; then
  BENCH_CPU_EIGHT=$(python3 -c 'import os; c=sorted(os.sched_getaffinity(0)); print(",".join(map(str, c[-8:])))')
fi
# Sixteen-thread rows (impl suffix _16t) run on every processor.
if [ -z "${BENCH_CPU_ALL:-}" ]; then
  BENCH_CPU_ALL=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
fi
bench="$build/bench/vframe_bench"
echo "running on processor $BENCH_CPU (two-thread rows on $BENCH_CPU_PAIR, four-thread rows on $BENCH_CPU_FOUR, eight-thread rows on $BENCH_CPU_EIGHT, sixteen-thread rows on $BENCH_CPU_ALL); results in $build/bench_results*.json" >&2

# The caller's --benchmark_filter, if any, is taken out of the arguments: each
# pass runs the rows that both it and the pass's own filter pick.
user_filter=""
args=()
for a in "$@"; do
  case $a in
    --benchmark_filter=*) user_filter=${a#--benchmark_filter=} ;;
    *) args+=("$a") ;;
  esac
done
# Prints the filter of a pass (its own filter $1, narrowed to the caller's):
# the names both pick, anchored; nothing when no row is picked by both.
pass_filter() {
  if [ -z "$user_filter" ]; then
    echo "$1"
    return
  fi
  local picked
  picked=$(LC_ALL=C comm -12 \
             <("$bench" --benchmark_list_tests --benchmark_filter="$1" 2>/dev/null | LC_ALL=C sort) \
             <("$bench" --benchmark_list_tests --benchmark_filter="$user_filter" 2>/dev/null |
               LC_ALL=C sort) |
           sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd '|')
  [ -n "$picked" ] && echo "^($picked)\$"
  return 0
}
common=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true
        --benchmark_format=json --benchmark_out_format=json)
jsons=()
# run_pass SUFFIX CPUS FILTER: one pass pinned to CPUS into bench_results$SUFFIX.json.
run_pass() {
  local filter
  filter=$(pass_filter "$3")
  [ -n "$filter" ] || return 0
  taskset -c "$2" "$bench" "${common[@]}" --benchmark_out="$build/bench_results$1.json" \
    --benchmark_filter="$filter" ${args[@]+"${args[@]}"} >/dev/null
  jsons+=("$build/bench_results$1.json")
}
run_pass "" "$BENCH_CPU" '-_mt|_4t|_8t|_16t|opencv_all'
# A filtered run still has the copies its memcpy column is taken from.
if [ -n "$user_filter" ] && [ "${BENCH_COPIES:-1}" != 0 ] && [ ${#jsons[@]} -gt 0 ]; then
  taskset -c "$BENCH_CPU" "$bench" "${common[@]}" --benchmark_out="$build/bench_results_copy.json" \
    --benchmark_filter='^(YV12|ARGB|Y|NV12_Chroma)_Copy_(720|1080|4K|8K)(_cold.*)?/memcpy/' ${args[@]+"${args[@]}"} >/dev/null
  jsons+=("$build/bench_results_copy.json")
fi
run_pass _mt "$BENCH_CPU_PAIR" '_mt'
run_pass _4t "$BENCH_CPU_FOUR" '_4t'
run_pass _8t "$BENCH_CPU_EIGHT" '_8t|opencv_all'
run_pass _16t "$BENCH_CPU_ALL" '_16t'
((${#jsons[@]})) || { echo "no row matches the filter" >&2; exit 1; }

python3 - "${jsons[@]}" <<'PY'
import json
import sys

PEERS = ("libyuv", "opencv", "swscale")
TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

data = {"benchmarks": []}
for path in sys.argv[1:]:
    with open(path) as f:
        data["benchmarks"] += json.load(f).get("benchmarks", [])

medians = {}   # task -> impl -> microseconds
order = []     # tasks in the program's order
for b in data.get("benchmarks", []):
    if b.get("aggregate_name") != "median":
        continue
    parts = b.get("run_name", b["name"]).split("/")
    if len(parts) < 2:
        continue
    task, impl = parts[0], parts[1]
    if task not in medians:
        medians[task] = {}
        order.append(task)
    medians[task][impl] = b["real_time"] * TO_US[b.get("time_unit", "ns")]
# Each cold task right after its warm twin.
COLD = "_cold"
warm_order = [t for t in order if not (t.endswith(COLD) and t[:-len(COLD)] in medians)]
order = []
for t in warm_order:
    order.append(t)
    if t + COLD in medians:
        order.append(t + COLD)

def rank(impl):
    base = impl.split("-")[0]
    if base.startswith("vframe"):
        return (0, impl)
    if base in PEERS:
        return (1 + PEERS.index(base), impl)
    if base == "memcpy":
        return (5, impl)
    return (4, impl)

impls = sorted({i for t in medians.values() for i in t}, key=rank)
memcpy = medians.get("YV12_Copy_1080", {}).get("memcpy")
any_copy = any("_Copy_" in t and "memcpy" in r for t, r in medians.items())

def memcpy_for(task):
    # The copy of what the task reads, in the task's condition. The family by
    # the task's prefix: a 32-bit bitmap (ARGB_), one 8-bit plane (Y_,
    # Plane8_), an NV12 chroma plane (NV12_Chroma_), else a YV12 frame. The
    # size: 8K for 8K and 4320-row sources, 4K for 4K and 2160-row sources,
    # 720 for 720-row sources, else 1080. The condition: a task named
    # ..._cold (or _cold_huge, _cold_4k: the pages of the ring) takes the copy
    # of the same suffix, and only that; a warm YV12 task without its size's
    # copy takes the 1080 copy.
    cold = task.find(COLD)
    condition = task[cold:] if cold >= 0 else ""
    if task.startswith("ARGB_"):
        family = "ARGB_Copy_"
    elif task.startswith(("Y_", "Plane8_")):
        family = "Y_Copy_"
    elif task.startswith("NV12_Chroma_"):
        family = "NV12_Chroma_Copy_"
    else:
        family = "YV12_Copy_"
    if "_8K" in task or "_4320to" in task:
        size = "8K"
    elif "_4K" in task or "_2160to" in task:
        size = "4K"
    elif "_720to" in task:
        size = "720"
    else:
        size = "1080"
    found = medians.get(family + size + condition, {}).get("memcpy")
    if found is None and not condition and family == "YV12_Copy_":
        found = memcpy
    return found

def fmt(x):
    return "" if x is None else ("%.1f" % x if x >= 10 else "%.2f" % x)

def ratio(a, b):
    return "" if a is None or not b else "%.2f" % (a / b)

# The plane calls over the entry point of the same threads: vframe_image-corner
# over vframe, vframe_image-centre_4t over vframe_4t.
def entry_of(impl):
    for suffix in ("_mt", "_4t", "_8t", "_16t"):
        if impl.endswith(suffix):
            return "vframe" + suffix
    return "vframe"

image_impls = [i for i in impls if i.split("-")[0] == "vframe_image"]
# Point sampling is another filter: it is shown, and set against the corner
# grid where that decimates, but is never the fastest peer of a bilinear row.
def is_peer(impl):
    return impl.split("-")[0] in PEERS and not impl.endswith("-point")
point = "libyuv-point" in impls and "vframe_image-corner" in impls

head = ["task"] + ["%s (us)" % i for i in impls] + ["vframe / fastest peer", "fastest peer"]
if any_copy:
    head.append("vframe / memcpy of the frame")
head += ["%s / %s" % (i, entry_of(i)) for i in image_impls]
if point:
    head.append("vframe_image-corner / libyuv-point")
print("| " + " | ".join(head) + " |")
print("|" + "---|" * len(head))
for task in order:
    row = medians[task]
    ours = row.get("vframe", row.get("vframe_image-centre"))
    if ours is None:
        mine = [i for i in impls if i.startswith("vframe") and i in row]
        ours = row[mine[0]] if mine else None
    peers = {i: v for i, v in row.items() if is_peer(i)}
    best = min(peers, key=peers.get) if peers else None
    cells = [task] + [fmt(row.get(i)) for i in impls]
    cells += [ratio(ours, peers[best]) if best else "", best or ""]
    if any_copy:
        cells.append(ratio(ours, memcpy_for(task)))
    cells += [ratio(row.get(i), row.get(entry_of(i))) for i in image_impls]
    if point:
        cells.append(ratio(row.get("vframe_image-corner"), row.get("libyuv-point")))
    print("| " + " | ".join(cells) + " |")
PY
