#!/usr/bin/env bash
# Quality of the area resize: PSNR of Y, U and V, each plane on its own, of
# `vframe resize --interp area` against FFmpeg's scale=...:flags=area and
# against a double-precision box reference, on FFmpeg's testsrc2 at 1920x1080
# shrunk to 960x540, 640x360, 854x480, 853x480 and 427x240 (the last two of
# odd width, whose chroma planes are (W+1)/2 wide); the bilinear resize
# alongside. Figures are "Y / U / V" in dB, from FFmpeg's psnr filter over
# every frame.
#   bench/area_quality.sh [frames=10]
# 99.00 dB stands for identical bytes.
# Environment: QUALITY_BUILD (build folder, default build-quality).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
frames=${1:-10}
build=${QUALITY_BUILD:-build-quality}
scripts/deps.sh >&2

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVFRAME_BUILD_TESTS=OFF \
  -DVFRAME_BUILD_BENCHMARKS=OFF -DVFRAME_BUILD_TOOL=ON >&2
cmake --build "$build" --target vframe_tool -j 6 >&2
vframe=$(find "$build" -type f -name vframe -perm -u+x | head -n 1)
work="$build/area_quality"
mkdir -p "$work"
ref="$work/area_reference"
c++ -O2 -std=c++17 -o "$ref" bench/area_reference.cpp

src="$work/testsrc2_1920x1080.yuv"
ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "$frames" \
  -pix_fmt yuv420p -f rawvideo "$src"

# "Y / U / V dB" of two raw I420 files of size $1: FFmpeg's psnr filter, its
# whole-stream figures (inf, identical bytes, as 99.00).
planes_psnr() {
  ffmpeg -hide_banner -nostdin -v info -f rawvideo -pix_fmt yuv420p -s "$1" -i "$2" \
    -f rawvideo -pix_fmt yuv420p -s "$1" -i "$3" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
    awk '/PSNR y:/ {
      for (i = 1; i <= NF; ++i) {
        split($i, kv, ":")
        if (kv[1] == "y" || kv[1] == "u" || kv[1] == "v")
          v[kv[1]] = (kv[2] == "inf") ? "99.00" : sprintf("%.2f", kv[2])
      }
      printf "%s / %s / %s dB", v["y"], v["u"], v["v"]
    }'
}

echo "| destination | area vs box reference (Y / U / V) | area vs FFmpeg area | bilinear vs box reference | FFmpeg area vs box reference |"
echo "|---|---|---|---|---|"
for to in 960x540 640x360 854x480 853x480 427x240; do
  w=${to%x*} h=${to#*x}
  rm -f "$work/area_$to.yuv" "$work/bilinear_$to.yuv"
  "$vframe" resize "$src" "$work/area_$to.yuv" -s 1920x1080 --to "$to" --interp area -q
  "$vframe" resize "$src" "$work/bilinear_$to.yuv" -s 1920x1080 --to "$to" --interp bilinear -q
  ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 -i "$src" \
    -vf "scale=$w:$h:flags=area" -f rawvideo -pix_fmt yuv420p "$work/ffmpeg_$to.yuv"
  "$ref" box "$src" 1920 1080 "$work/box_$to.yuv" "$w" "$h"
  pair() { planes_psnr "$to" "$1" "$2"; }
  echo "| $to | $(pair "$work/area_$to.yuv" "$work/box_$to.yuv") | $(pair "$work/area_$to.yuv" "$work/ffmpeg_$to.yuv") |" \
       "$(pair "$work/bilinear_$to.yuv" "$work/box_$to.yuv") | $(pair "$work/ffmpeg_$to.yuv" "$work/box_$to.yuv") |"
done
