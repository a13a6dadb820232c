#!/usr/bin/env bash
# Decodes the same 1280x720, 10 s MPEG-4 clip to BGRA with the movie player's decoder and with
# ffmpeg, in one run.
# Needs the bench preset built: cmake --preset bench && cmake --build build/bench
set -euo pipefail
cd "$(dirname "$0")/.."
file=$(mktemp --suffix=.mp4)
trap 'rm -f "$file"' EXIT
ffmpeg -v error -y -f lavfi -i "testsrc=duration=10:size=1280x720:rate=30" -c:v mpeg4 -q:v 4 "$file"
bench=build/bench/bench/bench_MoviePlayerDecode
LUMORA_MOVIE_FILE="$file" "$bench" --benchmark_filter=BM_DecodeMovie720p10s --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
ffmpeg -benchmark -i "$file" -f rawvideo -pix_fmt bgra -y /dev/null 2>&1 | grep -E "bench:|frame="
hyperfine --warmup 2 --runs 10 \
    -n player "LUMORA_MOVIE_FILE=$file $bench --benchmark_filter=BM_DecodeOnce" \
    -n ffmpeg "ffmpeg -v quiet -i $file -f rawvideo -pix_fmt bgra -y /dev/null"
