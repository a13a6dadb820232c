#!/usr/bin/env bash
# Thumbnails per second over 1,000 camera-size JPEGs (4032x3024, hard links of one picture so that
# every tool reads the same bytes from the page cache): ours (bench_media_thumbnails) next to
# vipsthumbnail and to djpeg -scale 1/8 on the same folder. Then synthetic 1280x720 camera frames
# encoded as JPEG at quality 0.7: ours (bench_media_camera_jpeg, frames per second and the
# 99th-percentile time of one frame) next to ffmpeg's MJPEG encoder on the same frames.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_media_camera_jpeg bench_media_thumbnails)
source bench/lib/side_by_side.sh

count=${PHOTOS:-1000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/vips"
/usr/bin/convert -size 4032x3024 -seed 7 plasma:fractal -quality 90 "$work/photo.jpg"
for ((i = 0; i < count; i++)); do
    ln "$work/photo.jpg" "$work/photos/IMG_$i.jpg"
done
cat "$work/photos"/* >/dev/null

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }

ours=$(LUMORA_BENCH_PHOTOS="$work/photos" "$bin/bench_media_thumbnails" --benchmark_format=json \
    --benchmark_min_time=1 | jq '.benchmarks[0].items_per_second')
vips=$(seconds vipsthumbnail "$work/photos"/*.jpg --size 150x150 -o "$work/vips/%s.jpg")
djpeg=$(seconds bash -c "for f in '$work/photos'/*.jpg; do djpeg -scale 1/8 \"\$f\" >/dev/null; done")
printf 'thumbnails/s  ours %.1f  vipsthumbnail %.1f  djpeg -scale 1/8 %.1f\n' "$ours" \
    "$(echo "$count / $vips" | bc -l)" "$(echo "$count / $djpeg" | bc -l)"

result=$(LUMORA_BENCH_FRAMES="$work/frames.raw" "$bin/bench_media_camera_jpeg" --benchmark_format=json \
    --benchmark_min_time=2)
fps=$(echo "$result" | jq '.benchmarks[0].items_per_second')
p99=$(echo "$result" | jq '.benchmarks[0].p99_ms')
# The same 25 frames twenty times over, so that ffmpeg's start-up weighs little.
for ((i = 0; i < 20; i++)); do cat "$work/frames.raw"; done >"$work/frames-many.raw"
frames=$(($(stat -c %s "$work/frames-many.raw") / (1280 * 720 * 4)))
ffmpeg_s=$(seconds ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 1280x720 -i "$work/frames-many.raw" -q:v 5 \
    -f mjpeg "$work/out.mjpeg")
printf 'camera frames to JPEG  ours %.1f fps (p99 %.2f ms)  ffmpeg mjpeg %.1f fps over %d frames\n' "$fps" "$p99" \
    "$(echo "$frames / $ffmpeg_s" | bc -l)" "$frames"
