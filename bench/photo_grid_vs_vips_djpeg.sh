#!/usr/bin/env bash
# Opening the photo grid on an album of 1,000 camera-size JPEGs (4032x3024, hard links of one
# picture, read from the page cache) until every visible thumbnail is set, with an empty thumbnail
# cache: ours (bench_photo_grid_open) next to vipsthumbnail and djpeg -scale 1/8 over the same
# visible files, and next to bench_media_thumbnails on those files (one thread, no grid: the floor).
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_media_thumbnails bench_photo_grid_open)
source bench/lib/side_by_side.sh

count=${PHOTOS:-1000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/visible" "$work/vips"
/usr/bin/convert -size 4032x3024 -seed 7 plasma:fractal -quality 90 "$work/photo.jpg"
for ((i = 0; i < count; i++)); do
    ln "$work/photo.jpg" "$work/photos/IMG_$(printf %04d "$i").jpg"
done
cat "$work/photos"/* >/dev/null

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }

result=$(LUMORA_BENCH_PHOTOS="$work/photos" LUMORA_BENCH_VISIBLE="$work/visible.txt" \
    "$bin/bench_photo_grid_open" --benchmark_format=json)
ours=$(echo "$result" | jq '.benchmarks[0].real_time')
shown=$(echo "$result" | jq '.benchmarks[0].visible')
mapfile -t files <"$work/visible.txt"
for f in "${files[@]}"; do ln "$f" "$work/visible/$(basename "$f")"; done
vips=$(seconds vipsthumbnail "${files[@]}" --size 150x150 -o "$work/vips/%s.jpg")
djpeg=$(seconds bash -c 'for f in "$@"; do djpeg -scale 1/8 "$f" >/dev/null; done' _ "${files[@]}")
floor=$(LUMORA_BENCH_PHOTOS="$work/visible" "$bin/bench_media_thumbnails" --benchmark_format=json \
    --benchmark_min_time=1 | jq '.benchmarks[0].real_time')
printf 'visible thumbnails %d, ms: grid %.1f  vipsthumbnail %.1f  djpeg -scale 1/8 %.1f  bench_media_thumbnails %.1f\n' \
    "$shown" "$ours" "$(echo "$vips * 1000" | bc -l)" "$(echo "$djpeg * 1000" | bc -l)" "$floor"
