#!/usr/bin/env bash
# Builds vframe with its tests and runs them all, through a preset of
# CMakePresets.json (release: the folder build).
#   scripts/test.sh [preset=release] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/deps.sh"
preset=${1:-release}
shift || true
jobs=$(nproc)
cmake --preset "$preset" "$@"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"
