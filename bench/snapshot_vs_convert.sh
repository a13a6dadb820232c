#!/usr/bin/env bash
# Takes a picture of a 1024x768 screen with twenty labels over a 12-megapixel photo at fit zoom and
# encodes it as JPEG at 0.7 (bench_SnapshotTree), and has ImageMagick scale the same photo to
# 1024x768 and write it at quality 70 from the same decoded-in-memory start (a binary PPM), both
# in the same run on the same CPU. Prints the best time of each over a few rounds and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_SnapshotTree)
source bench/lib/side_by_side.sh

rounds=${ROUNDS:-3}
pin=()  # the whole script runs pinned
bench=$bin/bench_SnapshotTree

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/convert -size 4000x3000 -seed 7 plasma:fractal -blur 0x1 -depth 8 "$work/photo.ppm"

ours=""
theirs=""
for ((round = 1; round <= rounds; round++)); do
    t=$(LUMORA_BENCH_PHOTO=$work/photo.ppm "${pin[@]}" "$bench" --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"SnapshotAndEncode/ { printf "%.2f", $3 }')
    if [ -z "$ours" ] || awk -v a="$t" -v b="$ours" 'BEGIN { exit !(a < b) }'; then ours=$t; fi
    start=$(date +%s.%N)
    "${pin[@]}" /usr/bin/convert "$work/photo.ppm" -resize 1024x768 -quality 70 "$work/out.jpg"
    t=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", (e - s) * 1000 }')
    if [ -z "$theirs" ] || awk -v a="$t" -v b="$theirs" 'BEGIN { exit !(a < b) }'; then theirs=$t; fi
done

printf '%-28s %10s\n' "snapshot + JPEG (ms)" "$ours"
printf '%-28s %10s\n' "convert -resize (ms)" "$theirs"
printf '%-28s %10s\n' "ratio" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
