#!/usr/bin/env bash
# Two builds of the benchmark program, run in alternation on one processor:
# prints each row's median (microseconds) and range over the rounds for both,
# and the newer over the older median. Same-run ratios, for "did this change
# move anything" questions.
#   bench/ab_rows.sh OLD_BENCH NEW_BENCH [rounds] [filter]
# rounds defaults to 3; filter is a --benchmark_filter (default: vframe's and
# the imaging library's default-path rows). BENCH_CPU pins (default: the last
# processor allowed).
set -euo pipefail
old=$1
new=$2
rounds=${3:-3}
filter=${4:-'/(vframe|zt)/'}
cpu=${BENCH_CPU:-$(python3 -c 'import os; print(max(os.sched_getaffinity(0)))')}
work=$(mktemp -d "${TMPDIR:-/tmp}/vframe-ab-XXXXXX")
trap 'rm -rf "$work"' EXIT
common=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json
        "--benchmark_filter=$filter")
for ((r = 1; r <= rounds; r++)); do
  echo "round $r of $rounds" >&2
  taskset -c "$cpu" "$old" "${common[@]}" >"$work/old.$r.json"
  taskset -c "$cpu" "$new" "${common[@]}" >"$work/new.$r.json"
done
python3 - "$work" "$rounds" <<'PY'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
def medians(path):
    out = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
            out[b["run_name"]] = b["real_time"] * scale
    return out
old = [medians(f"{work}/old.{r}.json") for r in range(1, rounds + 1)]
new = [medians(f"{work}/new.{r}.json") for r in range(1, rounds + 1)]
names = [n for n in old[0] if all(n in t for t in old + new)]
print("| row | old median (range) | new median (range) | new / old |")
print("|---|---|---|---|")
for n in names:
    o = [t[n] for t in old]
    w = [t[n] for t in new]
    mo, mw = statistics.median(o), statistics.median(w)
    print(f"| {n} | {mo:.1f} ({min(o):.1f}-{max(o):.1f}) | {mw:.1f} ({min(w):.1f}-{max(w):.1f}) | {mw / mo:.2f} |")
PY
