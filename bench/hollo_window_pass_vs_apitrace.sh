#!/usr/bin/env bash
# The 300-quad window pass twice: timed by bench_HolloWindowPassBench (main-thread CPU and wall time
# per pass), then traced with apitrace and replayed by eglretrace in benchmark mode, which gives the
# GL work alone on the same Mesa. The pass is traced for 100 and for 300 frames; the difference over
# 200 frames leaves out start-up, both for the replay time and for the GL calls per quad that
# apitrace dump counts. The replay needs a display: it runs under xvfb-run.
#
#   bench/hollo_window_pass_vs_apitrace.sh [build/bench]
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_HolloWindowPassBench)
source bench/lib/side_by_side.sh
build=${1:-build/bench}
program="$build/bench/bench_HolloWindowPassBench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LP_NUM_THREADS=2
quads=300

"$program" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

for frames in 100 300; do
    LUMORA_BENCH_FRAMES=$frames apitrace trace --api egl -o "$work/$frames.trace" "$program" >/dev/null 2>&1
done

replay() {
    xvfb-run -a -s "-screen 0 1280x720x24" eglretrace -b "$1" 2>&1 | awk '/Rendered/ {print $5}'
}
calls() {
    apitrace dump --call-nos=no "$1" | grep -c '^gl'
}

short=$(replay "$work/100.trace")
long=$(replay "$work/300.trace")
awk -v a="$short" -v b="$long" -v q="$quads" \
    'BEGIN { printf "replay %.2f ms per pass, %.2f us per quad (100 passes %.2f s, 300 passes %.2f s)\n", (b - a) / 200 * 1000, (b - a) / 200 / q * 1e6, a, b }'

shortCalls=$(calls "$work/100.trace")
longCalls=$(calls "$work/300.trace")
awk -v a="$shortCalls" -v b="$longCalls" -v q="$quads" \
    'BEGIN { printf "GL calls: %.1f per pass, %.2f per quad\n", (b - a) / 200, (b - a) / 200 / q }'
echo "the calls of one quad (from the one before it to its draw):"
apitrace dump --call-nos=no "$work/100.trace" | grep '^gl' |
    awk '{ buf = buf "  " $0 "\n" } /^glDrawArrays/ { quad = buf; buf = "" } END { printf "%s", quad }'
