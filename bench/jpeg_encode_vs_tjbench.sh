#!/usr/bin/env bash
# Encodes the same 1280x720 and 1920x1080 frames as JPEG at quality 70 (4:2:0, BGRX pixels) with
# our encoder (bench_jpeg_encode) and with libjpeg-turbo's own tjbench, alternating the two for a
# few rounds, and prints the best time per frame of each and their ratio. Then, as a figure less
# exposed to other load on the machine, the medians of ours and of a direct TurboJPEG call in the
# same process, their repetitions interleaved at random.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_jpeg_encode)
source bench/lib/side_by_side.sh

rounds=${ROUNDS:-3}
pin=()  # the whole script runs pinned
seconds=${SECONDS_PER_RUN:-2}
bench=$bin/bench_jpeg_encode

frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
for size in 1280x720 1920x1080; do
    /usr/bin/convert -size "$size" -seed 7 plasma:fractal -blur 0x1 -depth 8 "$frames/frame-$size.ppm"
done

declare -A ours theirs
for ((round = 1; round <= rounds; round++)); do
    for size in 1280x720 1920x1080; do
        w=${size%x*}
        h=${size#*x}
        # tjbench reports compression speed in megapixels per second (seventh column).
        mpps=$("${pin[@]}" tjbench "$frames/frame-$size.ppm" 70 -bgrx -subsamp 420 -componly -nowrite -quiet \
            -benchtime "$seconds" -warmup 0.5 | awk '$1 == "BGRX" { print $7 }')
        t=$(awk -v w="$w" -v h="$h" -v r="$mpps" 'BEGIN { printf "%.4f", w * h / 1e6 / r * 1000 }')
        if [ -z "${theirs[$size]:-}" ] || awk -v a="$t" -v b="${theirs[$size]}" 'BEGIN { exit !(a < b) }'; then
            theirs[$size]=$t
        fi
        t=$(LUMORA_BENCH_FRAMES=$frames "${pin[@]}" "$bench" --benchmark_filter="^EncodeJPEG/$w/$h\$" \
            --benchmark_min_time="$seconds" --benchmark_format=csv 2>/dev/null |
            awk -F, '/^"EncodeJPEG/ { printf "%.4f", $3 }')
        if [ -z "${ours[$size]:-}" ] || awk -v a="$t" -v b="${ours[$size]}" 'BEGIN { exit !(a < b) }'; then
            ours[$size]=$t
        fi
    done
done

printf '%-10s %12s %12s %8s\n' frame "ours (ms)" "tjbench (ms)" ratio
for size in 1280x720 1920x1080; do
    printf '%-10s %12s %12s %8s\n' "$size" "${ours[$size]}" "${theirs[$size]}" \
        "$(awk -v a="${ours[$size]}" -v b="${theirs[$size]}" 'BEGIN { printf "%.3f", a / b }')"
done

echo
LUMORA_BENCH_FRAMES=$frames "${pin[@]}" "$bench" --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"/ { gsub(/"|_median/, "", $1); split($1, n, "/"); t[n[1], n[2] "x" n[3]] = $3 }
        END {
            printf "%-10s %12s %12s %8s\n", "frame", "ours (ms)", "direct (ms)", "ratio"
            split("1280x720 1920x1080", sizes, " ")
            for (i = 1; i <= 2; i++) {
                s = sizes[i]
                printf "%-10s %12.4f %12.4f %8.3f\n", s, t["EncodeJPEG", s], t["TurboJPEGDirect", s],
                    t["EncodeJPEG", s] / t["TurboJPEGDirect", s]
            }
        }'
