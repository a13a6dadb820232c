#!/usr/bin/env bash
# The 3D test scene at 1280 x 720, plain, with shadow maps and with water: timed by
# bench_HolloScenePassBench (CPU and wall time per frame), then each variant traced with apitrace
# for 20 and for 60 frames and replayed by eglretrace in benchmark mode. The differences over 40
# frames leave out start-up, for the replay time and for the draw calls per frame apitrace dump
# counts. The replay needs a display: it runs under xvfb-run.
#
#   bench/hollo_scene_pass_vs_apitrace.sh [build/bench]
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_HolloScenePassBench)
source bench/lib/side_by_side.sh
build=${1:-build/bench}
program="$build/bench/bench_HolloScenePassBench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LP_NUM_THREADS=2

"$program" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

replay() {
    xvfb-run -a -s "-screen 0 1280x720x24" eglretrace -b "$1" 2>&1 | awk '/Rendered/ {print $5}'
}
draws() {
    apitrace dump --call-nos=no "$1" | grep -c '^glDraw'
}

for mode in plain shadow water; do
    for frames in 20 60; do
        LUMORA_BENCH_MODE=$mode LUMORA_BENCH_FRAMES=$frames apitrace trace --api egl -o "$work/$mode-$frames.trace" \
            "$program" >/dev/null 2>&1
    done
    short=$(replay "$work/$mode-20.trace")
    long=$(replay "$work/$mode-60.trace")
    shortDraws=$(draws "$work/$mode-20.trace")
    longDraws=$(draws "$work/$mode-60.trace")
    awk -v m="$mode" -v a="$short" -v b="$long" -v c="$shortDraws" -v d="$longDraws" \
        'BEGIN { printf "%s: replay %.2f ms per frame, %.1f draw calls per frame\n", m, (b - a) / 40 * 1000, (d - c) / 40 }'
done
