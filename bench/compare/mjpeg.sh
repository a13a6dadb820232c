#!/usr/bin/env bash
# 1280x720 JPEG frames to one copying `ffmpeg -f mpjpeg -i … -f null -` client over loopback: from our
# MJPEG server (bench_MJpegServerStream's OurServer) and from ffmpeg's own MPJPEG muxer serving the
# same frames, interleaved in one run. Each side is timed from starting the client to its exit, so
# the client's start-up counts on both. Frames a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_MJpegServerStream

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=30 -frames:v 60 -q:v 3 -start_number 0 \
    "$frames/frame%03d.jpg"
result=$(LUMORA_BENCH_FRAMES=$frames pinned "$bin/bench_MJpegServerStream" --benchmark_format=json \
    --benchmark_filter='/decode:0' --benchmark_repetitions="$BENCH_RUNS" --benchmark_enable_random_interleaving=true)
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | .[\"frames/s\"]] | .[]"; }
row mjpeg "$(median $(side OurServer))" "$(median $(side FfmpegMuxer))" "frames/s" 0.9
