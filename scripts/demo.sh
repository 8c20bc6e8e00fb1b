#!/usr/bin/env bash
# Builds the vframe tool and runs it on its built-in moving test picture:
# turns it by 90 degrees and writes every frame as a PNG under out/.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/deps.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vframe_tool -j "$(nproc)"
build/tools/vframe/vframe rotate testsrc out/rotated%03d.png --angle 90
