#!/usr/bin/env bash
# The camera screen's frame road (BGRA frame in, JPEG handed to the transmitter) at 960x540 and
# 1280x720, median and 99th percentile, and the frames delivered per second from a synthetic
# 25 frames/s camera (bench_LiveCamFrameRoadBench); in the same run libjpeg-turbo's tjbench at the
# same sizes and quality 70, and the platform's JPEG encoding of camera frames
# (bench_media_camera_jpeg).
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_LiveCamFrameRoadBench bench_media_camera_jpeg)
source bench/lib/side_by_side.sh

pin=()  # the whole script runs pinned

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

LUMORA_BUNDLE=resources "${pin[@]}" "$bin/bench_LiveCamFrameRoadBench" --benchmark_format=json \
    --benchmark_min_time=2 2>/dev/null >"$work/ours.json"
jq -r '.benchmarks[] | select(.name | startswith("FrameRoad")) |
    "frame road \(.name | sub("FrameRoad/"; "") | sub("/real_time"; ""))  p50 \(.p50_ms * 100 | round / 100) ms  p99 \(.p99_ms * 100 | round / 100) ms"' \
    "$work/ours.json"
jq -r '.benchmarks[] | select(.name | startswith("DeliveredRate")) |
    "delivered at 25 frames/s, width \(.name | sub("DeliveredRate/"; "") | sub("/.*"; ""))  \(.frames_per_s) frames/s"' \
    "$work/ours.json"

for size in 960x540 1280x720; do
    /usr/bin/convert -size "$size" -seed 7 plasma:fractal -blur 0x1 -depth 8 "$work/frame-$size.ppm"
    w=${size%x*}
    h=${size#*x}
    mpps=$("${pin[@]}" tjbench "$work/frame-$size.ppm" 70 -bgrx -subsamp 420 -componly -nowrite -quiet \
        -benchtime 2 -warmup 0.5 | awk '$1 == "BGRX" { print $7 }')
    awk -v w="$w" -v h="$h" -v r="$mpps" -v s="$size" 'BEGIN { printf "tjbench %s q70  %.2f ms a frame\n", s, w * h / 1e6 / r * 1000 }'
done

"${pin[@]}" "$bin/bench_media_camera_jpeg" --benchmark_format=json --benchmark_min_time=2 2>/dev/null |
    jq -r '.benchmarks[0] | "bench_media_camera_jpeg 1280x720  \(1000 / .items_per_second * 100 | round / 100) ms a frame  p99 \(.p99_ms * 100 | round / 100) ms"'
