#!/usr/bin/env bash
# Streams the same 1280x720 JPEG frames to one ffmpeg MPJPEG client from our MJPEG server and from
# ffmpeg's own MPJPEG muxer (-f mpjpeg -listen 1), in the same run, and prints frames/s and MB/s of
# each and their ratio (medians of the repetitions).
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_MJpegServerStream)
source bench/lib/side_by_side.sh

bench=$bin/bench_MJpegServerStream

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 -frames:v 60 -q:v 3 -start_number 0 \
    "$frames/frame%03d.jpg"
echo "frames: $(ls "$frames" | wc -l), $(du -sk "$frames" | cut -f1) KB"

LUMORA_BENCH_FRAMES=$frames "$bench" --benchmark_repetitions="${REPETITIONS:-5}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
        /_median"/ { split($1, n, "/"); gsub(/"/, "", n[1]); k = n[1] " " n[2]
            fps[k] = $col["\"frames/s\""]; mbs[k] = $col["\"MB/s\""] }
        END {
            printf "%-14s %-8s %10s %10s\n", "client", "server", "frames/s", "MB/s"
            split("decode:0 decode:1", modes, " ")
            for (m = 1; m <= 2; m++) {
                mode = modes[m] == "decode:0" ? "copy" : "decode"
                o = "OurServer " modes[m]; f = "FfmpegMuxer " modes[m]
                printf "%-14s %-8s %10.1f %10.1f\n", mode, "ours", fps[o], mbs[o]
                printf "%-14s %-8s %10.1f %10.1f\n", mode, "ffmpeg", fps[f], mbs[f]
                printf "%-14s %-8s %10.3f %10.3f\n", mode, "ratio", fps[o] / fps[f], mbs[o] / mbs[f]
            }
        }'
