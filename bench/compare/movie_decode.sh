#!/usr/bin/env bash
# Decoding a 1280x720, 10 s MPEG-4 clip to BGRA frames: the movie player's decoder
# (bench_MoviePlayerDecode, timed inside the program) next to `ffmpeg -benchmark -i … -pix_fmt bgra
# -f null -` doing the same work on the same file (its own real time, from after opening the input:
# no process start-up on either side). Frames a second. LUMORA_BENCH_DECODE_ONLY=1 drops the
# conversion from ffmpeg's side (its decoder alone, less work than ours).
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_MoviePlayerDecode

file=$(mktemp --suffix=.mp4)
trap 'rm -f "$file"' EXIT
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=duration=10:size=1280x720:rate=30" -c:v mpeg4 -q:v 4 "$file"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$file")
convert=(-pix_fmt bgra)
[ "${LUMORA_BENCH_DECODE_ONLY:-0}" = 1 ] && convert=()
ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(LUMORA_MOVIE_FILE="$file" pinned "$bin/bench_MoviePlayerDecode" --benchmark_format=json \
        --benchmark_filter=BM_DecodeOnce | jq '.benchmarks[0]["frames/s"]')")
    rtime=$(pinned ffmpeg -nostdin -benchmark -i "$file" "${convert[@]}" -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p')
    tool+=("$(echo "$frames / $rtime" | bc -l)")
done
row movie_decode "$(median "${ours[@]}")" "$(median "${tool[@]}")" "frames/s" 1.0
