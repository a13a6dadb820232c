#!/usr/bin/env bash
# Decodes the same 10 s stereo Ogg Vorbis file with the sound engine's converting reader and with
# ffmpeg, timed by hyperfine in one run.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_OggDecodeBench)
source bench/lib/side_by_side.sh
file=$(mktemp --suffix=.ogg)
trap 'rm -f "$file"' EXIT
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" -f lavfi \
    -i "sine=frequency=660:sample_rate=44100:duration=10" -filter_complex "[0][1]amerge=inputs=2" \
    -c:a libvorbis "$file"
bench=$bin/bench_OggDecodeBench
LUMORA_OGG_FILE="$file" "$bench" --benchmark_filter=BM_DecodeOggVorbis10s --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
hyperfine --warmup 2 --runs 20 \
    -n engine "LUMORA_OGG_FILE=$file $bench --benchmark_filter=BM_DecodeOnce" \
    -n ffmpeg "ffmpeg -v quiet -i $file -f s16le -y /dev/null"
