#!/usr/bin/env bash
# Runs every GoogleTest program of a build once in shuffled order, twice over,
# so that no test leans on the order of the others or on running first:
#   scripts/shuffle_tests.sh [build-dir] [extra gtest arguments...]
# The programs are the ones CTest knows, each run from its test folder.
set -euo pipefail
build=${1:-build}
shift || true
failed=()
while IFS=$'\t' read -r program dir; do
  echo "== $program"
  if ! (cd "$dir" && "$program" --gtest_shuffle --gtest_repeat=2 --gtest_brief=1 "$@"); then
    failed+=("$program")
  fi
done < <(ctest --test-dir "$build" --show-only=json-v1 | jq -r '
  [.tests[] | select(any(.command[]; startswith("--gtest_filter")))
   | [.command[0], ((.properties // [])[] | select(.name == "WORKING_DIRECTORY") | .value)]]
  | unique_by(.[0])[] | @tsv')
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed under --gtest_shuffle --gtest_repeat=2: ${failed[*]}" >&2
  exit 1
fi
