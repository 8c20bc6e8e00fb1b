#!/usr/bin/env bash
# Frames per second of the GStreamer elements beside GStreamer's own, on
#   videotestsrc num-buffers=600 pattern=smpte ! video/x-raw,format=FORMAT,width=1920,height=1080
#   ! ELEMENT ! fakesink
# with ELEMENT vframescale / videoscale to 1280x720 (bilinear) and vframeflip /
# videoflip turning clockwise, single-threaded, the pipeline pinned to one
# processor, FORMAT I420 and NV12 (the stock elements take NV12 as it is, as
# ours do: no conversion in any pipeline). Two measures, both per round, every round running every pipeline,
# so that ratios are taken within one round:
# - frames per second of the pipeline's time less the time of the same pipeline
#   with identity in the element's place (the source's own cost), run just
#   before it; times are processor times of the pinned pipeline;
# - frames per second of the element's own median time per frame, from
#   GStreamer's latency tracer (time from a buffer entering the element to its
#   result leaving it), which the source's cost and its noise do not reach.
# videoflip is given video-direction=90r: GStreamer 1.22 does not apply its
# deprecated method property set before the first caps, so method=clockwise
# there passes the frames through unturned.
# Prints a Markdown table of medians with the range over the rounds.
#   bench/gst_fps.sh [build-dir] [rounds]      (BENCH_CPU: processor, default the last;
#                                               GST_FPS_FORMATS: default "I420 NV12")
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-7}
plugin_dir=$build/gst
[ -f "$plugin_dir/libgstvframe.so" ] || { echo "build the plugin first: $plugin_dir/libgstvframe.so" >&2; exit 2; }
command -v gst-launch-1.0 >/dev/null || { echo "gst-launch-1.0 is missing (gstreamer1.0-tools)" >&2; exit 2; }
cpu=${BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')}
work=$(mktemp -d "${TMPDIR:-/tmp}/vframe-gst-fps-XXXXXX")
trap 'rm -rf "$work"' EXIT
export GST_PLUGIN_PATH=$plugin_dir GST_REGISTRY_1_0=$work/registry.bin

frames=600
read -r -a formats <<<"${GST_FPS_FORMATS:-I420 NV12}"
source_of() { echo "videotestsrc num-buffers=$frames pattern=smpte ! video/x-raw,format=$1,width=1920,height=1080"; }
declare -A element=(
  [identity]="identity"
  [vframescale]="vframescale method=bilinear n-threads=1 ! video/x-raw,width=1280,height=720"
  [videoscale]="videoscale method=bilinear n-threads=1 ! video/x-raw,width=1280,height=720"
  [vframeflip]="vframeflip method=clockwise n-threads=1"
  [videoflip]="videoflip video-direction=90r"
)
order=(identity vframescale videoscale vframeflip videoflip)

# seconds FORMAT PIPELINE: the processor time (user + system) of gst-launch-1.0 for
# the run. The pipeline runs on one pinned processor, so this is its wall time
# less any time other programs of this shared machine held that processor.
seconds() {
  local TIMEFORMAT='%U %S'
  # shellcheck disable=SC2046,SC2086
  { time taskset -c "$cpu" gst-launch-1.0 -q $(source_of "$1") ! $2 ! fakesink sync=false >/dev/null 2>&1; } 2>&1 |
    awk '{ printf "%.6f\n", $1 + $2 }'
}

# latency FORMAT PIPELINE NAME: the element's median time per frame (ns), latency tracer.
latency() {
  # shellcheck disable=SC2046,SC2086
  GST_TRACERS="latency(flags=element)" GST_DEBUG="GST_TRACER:7" GST_DEBUG_NO_COLOR=1 \
    taskset -c "$cpu" gst-launch-1.0 -q $(source_of "$1") ! $2 ! fakesink sync=false 2>&1 |
    python3 -c '
import re, statistics, sys
pattern = re.compile(r"element-latency, element-id=\(string\)\S+, element=\(string\)" + sys.argv[1] +
                     r"0, src=\(string\)\w+, time=\(guint64\)(\d+)")
times = [int(m.group(1)) for m in map(pattern.search, sys.stdin) if m]
print(statistics.median(times) if times else "")' "$3"
}

gst-inspect-1.0 vframescale >/dev/null || { echo "GStreamer does not find vframescale in $plugin_dir" >&2; exit 2; }
for f in "${formats[@]}"; do
  for key in "${order[@]}"; do seconds "$f" "${element[$key]}" >/dev/null; done  # warm the caches
done
for ((r = 1; r <= rounds; r++)); do
  line="$r"
  for f in "${formats[@]}"; do
    for key in "${order[@]}"; do
      [ "$key" = identity ] && continue
      # The source alone right before each element, so each difference is
      # taken between two neighbouring runs.
      base=$(seconds "$f" "${element[identity]}")
      t=$(seconds "$f" "${element[$key]}")
      ns=$(latency "$f" "${element[$key]}" "$key")
      [ -n "$t" ] && [ -n "$base" ] || { echo "the $f $key pipeline failed" >&2; exit 1; }
      [ -n "$ns" ] || { echo "no latency records for $f $key" >&2; exit 1; }
      line+=" $f:$key.identity=$base $f:$key=$t $f:$key.ns=$ns"
    done
  done
  echo "$line" >>"$work/rounds"
  echo "round $r: $line" >&2
done

python3 - "$work/rounds" "$frames" "$cpu" "${formats[@]}" <<'PY'
import statistics, sys
rows = [dict(kv.split("=") for kv in line.split()[1:]) for line in open(sys.argv[1])]
frames, cpu, formats = int(sys.argv[2]), sys.argv[3], sys.argv[4:]
def fps(row, key):  # frames per second of the element alone
    t = float(row[key]) - float(row[key + ".identity"])
    return frames / t if t > 0 else float("inf")
def cell(values, digits=0):
    m = statistics.median(values)
    return f"{m:.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"
print(f"{len(rows)} rounds, {frames} frames of 1920x1080 smpte ({', '.join(formats)}), "
      f"pinned to processor {cpu};")
print("median (range) over the rounds; the source's cost (identity) taken in the run before each\n")
print("| job | format | measure | vframe element fps | GStreamer element fps | vframe / GStreamer |")
print("|---|---|---|---|---|---|")
def own(row, key):  # frames per second of the element's median time per frame
    return 1e9 / float(row[key + ".ns"])
for job, ours, theirs in (("scale 1080p to 720p, bilinear", "vframescale", "videoscale"),
                          ("rotate clockwise", "vframeflip", "videoflip")):
    for fmt in formats:
        for measure, f in (("pipeline less identity", fps), ("element's own time", own)):
            a = [f(r, f"{fmt}:{ours}") for r in rows]
            b = [f(r, f"{fmt}:{theirs}") for r in rows]
            ratio = [x / y for x, y in zip(a, b)]
            print(f"| {job} | {fmt} | {measure} | {cell(a)} | {cell(b)} | {cell(ratio, 2)} |")
print()
for fmt in formats:
    src = [frames / float(v) for r in rows for k, v in r.items()
           if k.startswith(fmt + ":") and k.endswith(".identity")]
    print(f"source + fakesink alone (identity), {fmt}: {cell(src)} fps")
PY
