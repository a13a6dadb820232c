#!/usr/bin/env bash
# The clipping-panel frames twice: timed by bench_ClippingPanels (main-thread CPU and wall time per
# frame), then traced with apitrace and replayed by eglretrace in benchmark mode, which gives the GL
# work alone on the same Mesa. Each kind is traced for 100 and for 300 frames; the difference over
# 200 frames leaves out the replay's start-up. The replay needs a display: it runs under xvfb-run.
#
#   bench/clipping_panels_vs_retrace.sh [build/bench]
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_ClippingPanels)
source bench/lib/side_by_side.sh
build=${1:-build/bench}
program="$build/bench/bench_ClippingPanels"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LP_NUM_THREADS=2

"$program" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

replay() {
    xvfb-run -a -s "-screen 0 1280x720x24" eglretrace -b "$1" 2>&1 | awk '/Rendered/ {print $5}'
}

for kind in 0 1 2; do
    for frames in 100 300; do
        LUMORA_BENCH_FRAMES=$frames LUMORA_BENCH_CLIPPING=$kind \
            apitrace trace --api egl -o "$work/$kind-$frames.trace" "$program" >/dev/null 2>&1
    done
    short=$(replay "$work/$kind-100.trace")
    long=$(replay "$work/$kind-300.trace")
    name=$(echo "stencil scissor none" | cut -d' ' -f$((kind + 1)))
    awk -v n="$name" -v a="$short" -v b="$long" \
        'BEGIN { printf "replay %-8s %.2f ms per frame (100 frames %.2f s, 300 frames %.2f s)\n", n, (b - a) / 200 * 1000, a, b }'
done
