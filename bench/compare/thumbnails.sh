#!/usr/bin/env bash
# 150x150 aspect-fill thumbnails of 20 camera-size JPEGs: ours (bench_media_thumbnails, one
# thread, the photo grid's own call) next to `vipsthumbnail --size 150x150` of the same files.
# Thumbnails a second.
source "$(dirname "$0")/lib/row.sh"
source "$(dirname "$0")/lib/photos.sh"
bench_programs bench_media_thumbnails

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(LUMORA_BENCH_PHOTOS="$photos" pinned "$bin/bench_media_thumbnails" --benchmark_format=json \
        --benchmark_min_time=1 | jq '.benchmarks[0].items_per_second')")
    s=$(seconds pinned vipsthumbnail "$photos"/*.jpg --size 150x150 -o "$out/%s.jpg")
    tool+=("$(echo "20 / $s" | bc -l)")
done
row thumbnails "$(median "${ours[@]}")" "$(median "${tool[@]}")" "thumbnails/s" 1.0
