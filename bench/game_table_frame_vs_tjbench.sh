#!/usr/bin/env bash
# The host table's TV frame step by step (bench_GameTableFrameBench: draw, read-back, flip,
# conversion, JPEG at 0.7), and in the same run libjpeg-turbo's tjbench at quality 70 and
# ffmpeg's MJPEG encoder on the same 1280 x 720 frame (RGBA). Needs root (the game runs in a network
# namespace of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_GameTableFrameBench)
source bench/lib/side_by_side.sh

pin=()  # the whole script runs pinned

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMORA_HOME="$work/home" LUMORA_BUNDLE="$PWD/resources" LP_NUM_THREADS=2 ALSOFT_DRIVERS=null

# The game prints its own lines on standard output: the figures go to a file.
TABLE_FRAME_PPM="$work/frame.ppm" "${pin[@]}" "$bin/bench_GameTableFrameBench" --benchmark_out="$work/ours.json" --benchmark_out_format=json \
    >/dev/null 2>&1
jq -r '.benchmarks[0] | "table frame 1280x720  draw \(.draw_ms * 100 | round / 100)  read-back \(.readback_ms * 100 | round / 100)  flip \(.flip_ms * 100 | round / 100)  conversion \(.convert_ms * 100 | round / 100)  JPEG 0.7 \(.jpeg_ms * 100 | round / 100)  whole \(.frame_ms * 100 | round / 100) ms  (\(.jpeg_bytes) bytes)"' \
    "$work/ours.json"

# The public encoders get the same table frame.
mpps=$("${pin[@]}" tjbench "$work/frame.ppm" 70 -rgbx -subsamp 420 -componly -nowrite -quiet \
    -benchtime 2 -warmup 0.5 | awk '$1 == "RGBX" { print $7 }')
awk -v r="$mpps" 'BEGIN { printf "tjbench 1280x720 q70  %.2f ms a frame\n", 1280 * 720 / 1e6 / r * 1000 }'

frames=300
/usr/bin/convert "$work/frame.ppm" -depth 8 rgba:"$work/frame.rgba"
for _ in $(seq $frames); do cat "$work/frame.rgba"; done >"$work/frames.rgba"
start=$(date +%s.%N)
"${pin[@]}" ffmpeg -loglevel error -f rawvideo -pix_fmt rgba -s 1280x720 -i - -c:v mjpeg -f null - <"$work/frames.rgba"
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n=$frames 'BEGIN { printf "ffmpeg mjpeg 1280x720  %.2f ms a frame (start-up included)\n", (e - s) * 1000 / n }'
