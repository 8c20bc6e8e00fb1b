#!/usr/bin/env bash
# vframe_scale (centre grid) against OpenCV's cv::resize on every plane:
# bilinear against INTER_LINEAR, area against INTER_AREA, on shrinks and
# growths of odd and even sizes and a crop with an odd origin. Prints the
# largest difference per plane, the share of samples that differ, and whether
# every sample is within 1 (bench/plane_quality.cpp); exits 1 if not.
#   bench/plane_quality.sh
# Environment: PLANE_QUALITY_BUILD (build folder, default build-plane-quality).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${PLANE_QUALITY_BUILD:-build-plane-quality}

# OpenCV beside the build's own packages, from the distribution, only where
# missing.
scripts/deps.sh libopencv-dev >&2

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVFRAME_BUILD_TESTS=OFF \
  -DVFRAME_BUILD_TOOL=OFF -DVFRAME_BUILD_BENCHMARKS=ON >&2
cmake --build "$build" --target plane_quality -j 6 >&2
"$build/bench/plane_quality"
