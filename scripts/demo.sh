#!/usr/bin/env bash
# Builds the vframe tool and runs it on its built-in moving test picture
# (the input named testsrc): turns it by 90 degrees counter-clockwise and
# writes every frame as a PNG under out/.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/deps.sh"
cmake --preset release >/dev/null
cmake --build --preset release --target vframe_tool -j "$(nproc)"
mkdir -p out
build/tools/vframe/vframe rotate testsrc out/rotated%03d.png --angle 90
