#!/usr/bin/env bash
# Runs the whole test suite under valgrind memcheck: a Debug build without
# sanitizers (the memcheck preset, folder build-memcheck), every CTest test
# under memcheck, then a summary of errors and leaks. Exits non-zero on any
# memcheck error, definite or indirect leak, or failing test.
#   scripts/memcheck.sh
# JOBS sets the parallel tests (default: the processor count).
#
# Left out of the CTest run, with the reason:
#   exports.*       cmake scripts that inspect the built library with nm and
#                   readelf; no code of the project runs in them.
#   install.*       shell scripts that install, build and run consumers; the
#                   code they run is the same as the suite's.
#   pool_soak_100k  100,000 pool batches take hours under valgrind; the soak
#                   program runs below with 2,000 batches instead.
#   pool_exit_race  300 runs of the exit race, each a process of its own that
#                   valgrind would not follow; ten runs go under memcheck below,
#                   with fair scheduling (valgrind's default lets the calling
#                   threads' busy loops starve the others for tens of seconds).
#   PairPlanes.TurnsMatchTheMappingOverSizesAndPitches,
#   Nv12Calls.ConvertKeepsEverySampleBetweenEveryFormat,
#   Nv12Calls.ScaleMatchesTheI420TwinInEveryFilterAndGrid,
#   Nv12Calls.TurnsMirrorAndFlipMatchTheI420Twin
#                   sweeps of every size, format and path through kernels
#                   that the other pair and plane-call tests run under memcheck
#                   too; each takes 3 to 15 minutes under valgrind (together
#                   half an hour of processor time). ASan+UBSan runs them.
#   LargeFrames.*   16 GiB sparse frames: under valgrind each takes minutes
#                   (over four on the byte path alone) and 8 GiB, so three at
#                   once exhaust a 24 GiB machine and one at a time would take
#                   about an hour. ASan+UBSan runs them on every path.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-memcheck
jobs=${JOBS:-$(nproc)}
scripts/deps.sh valgrind

cmake --preset memcheck >/dev/null
cmake --build --preset memcheck -j "$jobs"

valgrind=$(command -v valgrind)
# nouserintercepts: a test that replaces operator new keeps its own one
# (valgrind would otherwise route it to its allocator).
# memcheck.supp: GLib's quark blocks, which it never frees by design.
options="--error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect --track-origins=yes
  --soname-synonyms=somalloc=nouserintercepts --suppressions=$(pwd)/scripts/memcheck.supp"
options=${options//$'\n'/}
log="$build/memcheck.log"
status=0
# ctest -T needs the dashboard settings file; an empty one gives the defaults.
[ -f "$build/DartConfiguration.tcl" ] || : >"$build/DartConfiguration.tcl"
# --test-dir too: in dashboard mode (-T) ctest otherwise looks in the source folder.
ctest --preset memcheck --test-dir "$build" -T memcheck -j "$jobs" --timeout 3600 \
  --overwrite MemoryCheckCommand="$valgrind" \
  --overwrite MemoryCheckCommandOptions="$options" \
  -E '^(exports\.|install\.|pool_soak_100k$|pool_exit_race$)|LargeFrames\.|^PairPlanes\.TurnsMatchTheMappingOverSizesAndPitches$|^Nv12Calls\.(ConvertKeepsEverySampleBetweenEveryFormat|ScaleMatchesTheI420TwinInEveryFilterAndGrid|TurnsMirrorAndFlipMatchTheI420Twin)$' >"$log" 2>&1 || status=1

echo "== memcheck of the pool soak (2,000 batches)"
soak_log="$build/memcheck_soak.log"
if "$valgrind" $options --log-file="$soak_log" "$build/tests/soak/test_pool_soak" 2000 >/dev/null; then
  echo "pool soak: clean"
else
  echo "pool soak: FAILED (see $soak_log)"
  status=1
fi

echo "== memcheck of the exit race (10 runs)"
race_log="$build/memcheck_exit_race.log"
race_status=0
for run in $(seq 10); do
  if ! "$valgrind" $options --fair-sched=yes --log-file="$race_log" \
      "$build/tests/pool/pool_exit_race" >/dev/null; then
    race_status=1
    break
  fi
done
if [ $race_status -eq 0 ]; then
  echo "exit race: clean"
else
  echo "exit race: FAILED in run $run (see $race_log)"
  status=1
fi

echo "== summary (full log: $log)"
sed -n '/tests passed/,$p' "$log"
# Per-test memcheck logs: count the error and leak lines valgrind wrote.
logs=$(ls "$build"/Testing/Temporary/MemoryChecker.*.log 2>/dev/null || true)
errors=0
leaks=0
if [ -n "$logs" ]; then
  errors=$(cat $logs | grep -cE '^==[0-9]+== (Invalid|Conditional|Use of uninitialised|Syscall param|Mismatched|Source and destination overlap|Argument)' || true)
  leaks=$(cat $logs | grep -cE '^==[0-9]+== .* (definitely|indirectly) lost in loss record' || true)
fi
echo "memcheck: $(echo "$logs" | grep -c . || true) test logs, $errors error reports, $leaks definite/indirect leak records"
[ -n "$logs" ] || { echo "memcheck: no test ran under valgrind"; status=1; }
[ "$errors" -eq 0 ] && [ "$leaks" -eq 0 ] || status=1
exit $status
