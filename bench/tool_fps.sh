#!/usr/bin/env bash
# Frames per second of the vframe tool beside FFmpeg doing the same work on one
# thread, file to file and through pipes, and the peak memory of each run.
#   bench/tool_fps.sh [build-dir] [frames]
# Needs ffmpeg and GNU time (Debian packages ffmpeg and time). Each figure is
# the median of five runs; the input is a 1920x1080 Y4M clip made by FFmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
frames=${2:-300}
vframe=$build/tools/vframe/vframe
[ -x "$vframe" ] || { echo "build the tool first: $vframe is missing" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (apt-get install ffmpeg)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vframe-fps-XXXXXX")
trap 'rm -rf "$work"' EXIT

make_clip() {  # frames path
  ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v "$1" \
    -pix_fmt yuv420p "$2"
}
make_clip "$frames" "$work/in.y4m"
make_clip 30 "$work/in30.y4m"

ff=(ffmpeg -nostdin -v error -y -threads 1 -filter_threads 1)

# run KEY LABEL COUNT COMMAND...: median seconds and peak resident memory of
# five runs; the frames per second are kept in fps[KEY] for the ratios. Each run
# starts with no output file and no dirty pages waiting to be written back, so
# that neither tool pays for the other's writes.
declare -A fps
run() {
  local key=$1 label=$2 count=$3
  shift 3
  local results=()
  for _ in 1 2 3 4 5; do
    rm -f "$out"
    sync
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
    results+=("$(tail -1 "$work/time")")
  done
  local seconds kib
  read -r seconds kib < <(printf '%s\n' "${results[@]}" | sort -n | sed -n 3p)
  fps[$key]=$(awk -v n="$count" -v s="$seconds" 'BEGIN { printf "%.1f", (s > 0 ? n / s : 0) }')
  printf '%-50s %8s fps %7.2f s %7.1f MiB peak\n' "$label" "${fps[$key]}" "$seconds" \
    "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
}

ratio() {  # LABEL KEY-A KEY-B
  awk -v l="$1" -v a="${fps[$2]}" -v b="${fps[$3]}" \
    'BEGIN { printf "%-50s %8.2fx\n", l, (b > 0 ? a / b : 0) }'
}

in=$work/in.y4m
out=$work/out.y4m
echo "== $frames frames of 1920x1080 4:2:0, $(nproc) processors, median of 5 runs"
echo "-- rotate by 90 degrees counter-clockwise"
run rot_file "vframe rotate --angle 90 (file)" "$frames" "$vframe" rotate "$in" "$out" --angle 90 -q
run rot_file2 "vframe rotate --angle 90 --threads 2 (file)" "$frames" \
  "$vframe" rotate "$in" "$out" --angle 90 --threads 2 -q
run rot_ff "ffmpeg -vf transpose=2 (file)" "$frames" "${ff[@]}" -i "$in" -vf transpose=2 "$out"
run rot_pipe "vframe rotate --angle 90 (pipe)" "$frames" bash -c \
  "cat '$in' | '$vframe' rotate - - --angle 90 -q | cat > '$out'"
run rot_ffpipe "ffmpeg -vf transpose=2 (pipe)" "$frames" bash -c \
  "cat '$in' | ${ff[*]} -f yuv4mpegpipe -i - -vf transpose=2 -f yuv4mpegpipe - | cat > '$out'"
echo "-- resize to 1280x720, bilinear"
run rs_file "vframe resize --to 1280x720 (file)" "$frames" \
  "$vframe" resize "$in" "$out" --to 1280x720 -q
run rs_file2 "vframe resize --to 1280x720 --threads 2 (file)" "$frames" \
  "$vframe" resize "$in" "$out" --to 1280x720 --threads 2 -q
run rs_ff "ffmpeg -vf scale=1280:720:flags=bilinear (file)" "$frames" \
  "${ff[@]}" -i "$in" -vf scale=1280:720:flags=bilinear "$out"
run rs_pipe "vframe resize --to 1280x720 (pipe)" "$frames" bash -c \
  "cat '$in' | '$vframe' resize - - --to 1280x720 -q | cat > '$out'"
run rs_ffpipe "ffmpeg -vf scale=1280:720:flags=bilinear (pipe)" "$frames" bash -c \
  "cat '$in' | ${ff[*]} -f yuv4mpegpipe -i - -vf scale=1280:720:flags=bilinear -f yuv4mpegpipe - | cat > '$out'"
echo "-- vframe against FFmpeg (goal: 2x or more)"
ratio "rotate, file to file" rot_file rot_ff
ratio "rotate, through pipes" rot_pipe rot_ffpipe
ratio "resize, file to file" rs_file rs_ff
ratio "resize, through pipes" rs_pipe rs_ffpipe
echo "-- peak memory against the clip length (must not grow with the frame count)"
run m1 "vframe rotate --angle 90, 30 frames" 30 "$vframe" rotate "$work/in30.y4m" "$out" --angle 90 -q
run m2 "vframe rotate --angle 90, $frames frames" "$frames" "$vframe" rotate "$in" "$out" --angle 90 -q
run m3 "vframe resize --to 1280x720, 30 frames" 30 \
  "$vframe" resize "$work/in30.y4m" "$out" --to 1280x720 -q
run m4 "vframe resize --to 1280x720, $frames frames" "$frames" \
  "$vframe" resize "$in" "$out" --to 1280x720 -q
