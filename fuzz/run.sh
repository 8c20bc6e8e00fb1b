#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs each
# for the given number of seconds, starting from the committed seeds. Prints
# the executions of every target and exits non-zero if any target found a
# fault (a crash, a sanitizer report, a leak, a timeout or running out of
# memory); the inputs are kept in build-fuzz/findings/<target>/.
#   fuzz/run.sh [seconds=60] [target...]
# FUZZ_FORK=N runs N worker processes per target that carry on past a finding;
# FUZZ_PARALLEL=1 runs the targets at the same time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
fork=${FUZZ_FORK:-0}
parallel=${FUZZ_PARALLEL:-0}
scripts/deps.sh clang libclang-rt-14-dev
# The fuzz preset (CMakePresets.json): clang, libFuzzer, ASan and UBSan.
build=build-fuzz
cmake --preset fuzz >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in fuzz/fuzz_*.cpp; do targets+=("$(basename "$t" .cpp)"); done
fi
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

run_one() {
  local t=$1 work="$build/corpus/$1" found="$build/findings/$1" log="$build/$1.log"
  mkdir -p "$work" "$found"
  rm -f "$found"/crash-* "$found"/leak-* "$found"/timeout-* "$found"/oom-* "$found"/slow-unit-*
  local extra=()
  [ "$fork" -gt 0 ] && extra=(-fork="$fork" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local rc=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$found/" ${extra[@]+"${extra[@]}"} \
      "$work" "fuzz/corpus/$t" >"$log" 2>&1 || rc=$?
  # Executions: the final statistics of a single process, the last progress
  # line of a fork run.
  local runs
  runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{s += $2} END {print s + 0}' || true)
  if [ "${runs:-0}" -eq 0 ]; then
    runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  fi
  local findings
  findings=$(find "$found" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o \
    -name 'timeout-*' -o -name 'oom-*' \) | wc -l || true)
  if [ "$rc" -ne 0 ] || [ "$findings" -gt 0 ]; then
    echo "$t: FAILED after ${runs:-0} executions: exit $rc, $findings finding(s) in $found (log $log)"
    grep -E 'ERROR|runtime error|SUMMARY|fuzz_kernels:|source:|destination:' "$log" | head -20 || true
    return 1
  fi
  echo "$t: ${runs:-0} executions in ${seconds}s, no finding"
}

status=0
if [ "$parallel" = 1 ]; then
  pids=()
  for t in "${targets[@]}"; do run_one "$t" & pids+=($!); done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
else
  for t in "${targets[@]}"; do run_one "$t" || status=1; done
fi
exit $status
