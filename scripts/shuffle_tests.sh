#!/usr/bin/env bash
# Runs every GoogleTest program of a build once in shuffled order, twice over,
# so that no test leans on the order of the others or on running first:
#   scripts/shuffle_tests.sh [build-dir] [extra gtest arguments...]
# The programs are the ones CTest runs test by test (with --gtest_filter),
# each run from its test folder, with no standard input (a program that
# starts a reader of it, FFmpeg for one, would take the list being read
# here). GTEST_SHUFFLE_SEED fixes the order.
set -euo pipefail
build=${1:-build}
shift || true
seed=${GTEST_SHUFFLE_SEED:-0}
failed=()
while IFS=$'\t' read -r program dir; do
  echo "== $program"
  if ! (cd "$dir" && "$program" --gtest_shuffle --gtest_repeat=2 --gtest_random_seed="$seed" \
        --gtest_brief=1 "$@" </dev/null); then
    failed+=("$program")
  fi
done < <(ctest --test-dir "$build" -N -V | awk '
  / Test command: / && /--gtest_filter=/ { sub(/^.* Test command: /, ""); sub(/ .*/, ""); program = $0; next }
  / Working Directory: / && program != "" {
    sub(/^.* Working Directory: /, "");
    if (!(program in seen)) { seen[program] = 1; printf "%s\t%s\n", program, $0 }
    program = ""
  }')
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed under --gtest_shuffle --gtest_repeat=2: ${failed[*]}" >&2
  exit 1
fi
