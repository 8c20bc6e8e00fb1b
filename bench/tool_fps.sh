#!/usr/bin/env bash
# Frames per second of the vframe tool beside FFmpeg doing the same work on one
# thread, file to file and through pipes, and the peak memory of each run.
#   bench/tool_fps.sh [build-dir] [frames]
# Needs ffmpeg and GNU time (Debian packages ffmpeg and time). Each figure is
# the median of three runs; the input is a 1920x1080 Y4M clip made by FFmpeg.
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

# run LABEL COUNT COMMAND...: median seconds and peak resident memory of five
# runs. Each run starts with no output file and no dirty pages waiting to be
# written back, so that neither tool pays for the other's writes.
run() {
  local label=$1 count=$2
  shift 2
  local results=()
  for _ in 1 2 3 4 5; do
    rm -f "$out"
    sync
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
    results+=("$(tail -1 "$work/time")")
  done
  printf '%s\n' "${results[@]}" | sort -n | sed -n 3p | {
    read -r seconds kib
    awk -v l="$label" -v n="$count" -v s="$seconds" -v k="$kib" \
      'BEGIN { printf "%-44s %8.1f fps %8.2f s %8.1f MiB peak\n", l, (s > 0 ? n / s : 0), s, k / 1024 }'
  }
}

in=$work/in.y4m
out=$work/out.y4m
echo "== $frames frames of 1920x1080 4:2:0, $(nproc) processors"
printf '%-44s %12s %10s %18s\n' "task" "speed" "time" "memory"
echo "-- rotate by 90 degrees counter-clockwise"
run "vframe rotate --angle 90 (file)" "$frames" "$vframe" rotate "$in" "$out" --angle 90 -q
run "vframe rotate --angle 90 --threads 2 (file)" "$frames" \
  "$vframe" rotate "$in" "$out" --angle 90 --threads 2 -q
run "ffmpeg -vf transpose=2 (file)" "$frames" "${ff[@]}" -i "$in" -vf transpose=2 "$out"
run "vframe rotate --angle 90 (pipe)" "$frames" bash -c \
  "cat '$in' | '$vframe' rotate - - --angle 90 -q | cat > '$out'"
run "ffmpeg -vf transpose=2 (pipe)" "$frames" bash -c \
  "cat '$in' | ${ff[*]} -f yuv4mpegpipe -i - -vf transpose=2 -f yuv4mpegpipe - | cat > '$out'"
echo "-- resize to 1280x720, bilinear"
run "vframe resize --to 1280x720 (file)" "$frames" "$vframe" resize "$in" "$out" --to 1280x720 -q
run "vframe resize --to 1280x720 --threads 2 (file)" "$frames" \
  "$vframe" resize "$in" "$out" --to 1280x720 --threads 2 -q
run "ffmpeg -vf scale=1280:720:flags=bilinear (file)" "$frames" \
  "${ff[@]}" -i "$in" -vf scale=1280:720:flags=bilinear "$out"
run "vframe resize --to 1280x720 (pipe)" "$frames" bash -c \
  "cat '$in' | '$vframe' resize - - --to 1280x720 -q | cat > '$out'"
run "ffmpeg -vf scale=1280:720:flags=bilinear (pipe)" "$frames" bash -c \
  "cat '$in' | ${ff[*]} -f yuv4mpegpipe -i - -vf scale=1280:720:flags=bilinear -f yuv4mpegpipe - | cat > '$out'"
echo "-- peak memory against the clip length (must not grow with the frame count)"
run "vframe rotate --angle 90, 30 frames" 30 "$vframe" rotate "$work/in30.y4m" "$out" --angle 90 -q
run "vframe rotate --angle 90, $frames frames" "$frames" "$vframe" rotate "$in" "$out" --angle 90 -q
run "vframe resize --to 1280x720, 30 frames" 30 \
  "$vframe" resize "$work/in30.y4m" "$out" --to 1280x720 -q
run "vframe resize --to 1280x720, $frames frames" "$frames" \
  "$vframe" resize "$in" "$out" --to 1280x720 -q
