#!/usr/bin/env bash
# The page drawn in a window: frames a second that the app's window (on an X server of its own,
# started by the program on the same cores) shows of an animating page in a 1280x720 live web view,
# each a newer picture of the page (bench_WebViewBench's BM_PageDrawnInAWindow), next to the frames
# a second a bare DevTools screencast client takes in of the same page at the same size
# (bench/devtools_screencast.py: acknowledges each frame, decodes and draws nothing), on the same
# cores, alternating. Both start
# Chromium with the same flags, start the screencast once the page has loaded and count frames after
# the same second of warm-up. Frames a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_WebViewBench bench_browser_command

ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(pinned "$bin/bench_WebViewBench" --benchmark_format=json --benchmark_filter=BM_PageDrawnInAWindow |
        jq '.benchmarks[0].frames_per_second')")
    tool+=("$(pinned python3 bench/devtools_screencast.py 3 | awk '{ print $1 }')")
done
row web_window "$(median "${ours[@]}")" "$(median "${tool[@]}")" "frames/s" 0.9
