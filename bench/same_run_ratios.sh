#!/usr/bin/env bash
# Same-run ratios within one build of the benchmark program: runs it for a
# number of rounds on the processors given, the repetitions of all picked rows
# interleaved at random, and prints every row's median (microseconds) and its
# range over the rounds, then for every row of a task beside "vframe" (or
# "vframe_4t" beside "vframe_4t" and so on) its median over that row's, taken
# in each round and summarised as the median and range over the rounds.
#   bench/same_run_ratios.sh BENCH [rounds] [filter]
# rounds defaults to 5, filter (a --benchmark_filter) to the plane-call rows
# (Image_). BENCH_CPU: the processors to pin to (a taskset list, default the
# last one allowed); BENCH_REPS: repetitions per row and round (default 5).
#   BENCH_CPU=14 bench/same_run_ratios.sh build-bench/bench/vframe_bench 5 '^Image_.*/(vframe|vframe_image-\w+)/'
#   BENCH_CPU=11-14 bench/same_run_ratios.sh build-bench/bench/vframe_bench 5 '_4t'
set -euo pipefail
bench=$1
rounds=${2:-5}
filter=${3:-'^Image_'}
cpu=${BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
reps=${BENCH_REPS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/vframe-ratios-XXXXXX")
trap 'rm -rf "$work"' EXIT
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds on processors $cpu" >&2
  taskset -c "$cpu" "$bench" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_format=json \
    "--benchmark_filter=$filter" >"$work/round.$r.json"
done
python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

def medians(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            name = b["run_name"].replace("/real_time", "")
            out[name] = b["real_time"] * SCALE[b["time_unit"]]
    return out

runs = [medians(f"{work}/round.{r}.json") for r in range(1, rounds + 1)]
names = sorted(n for n in runs[0] if all(n in t for t in runs))

def entry_of(impl):
    for suffix in ("_mt", "_4t", "_8t", "_16t"):
        if impl.endswith(suffix):
            return "vframe" + suffix
    return "vframe"

def span(xs, fmt):
    return (fmt + " (" + fmt + "-" + fmt + ")") % (statistics.median(xs), min(xs), max(xs))

print("| row | median us (range over %d rounds) |" % rounds)
print("|---|---|")
for n in names:
    print("| %s | %s |" % (n, span([t[n] for t in runs], "%.1f")))
print()
print("| task | row / entry point | median ratio (range over rounds) | within 5% |")
print("|---|---|---|---|")
for n in names:
    task, impl = n.split("/")[:2]
    base = task + "/" + entry_of(impl)
    if impl == entry_of(impl) or base not in names:
        continue
    ratios = [t[n] / t[base] for t in runs]
    m = statistics.median(ratios)
    print("| %s | %s / %s | %s | %s |" % (task, impl, entry_of(impl), span(ratios, "%.3f"),
                                         "yes" if m <= 1.05 else "no"))
PY
