#!/usr/bin/env bash
# Live frames of an animating page in a 1280x720 web view, from Chromium's JPEG screencast with
# each frame acknowledged and taken in, decoded only when drawn or cast, and no window drawing it
# (bench_WebViewBench's BM_LiveFramesPerSecond/1280/720/0; /1280/720 in builds before the undrawn case)
# next to a bare DevTools screencast client (bench/devtools_screencast.py: acknowledges, decodes
# nothing) on the same cores, alternating. Both start Chromium with the same flags, start the
# screencast once the page has loaded and count frames after the same second of warm-up (builds
# before that count from the first frame). Frames a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_WebViewBench bench_browser_command

ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(pinned "$bin/bench_WebViewBench" --benchmark_format=json --benchmark_filter='Live.*/1280/720(/0)?/it' |
        jq '.benchmarks[0].frames_per_second')")
    tool+=("$(pinned python3 bench/devtools_screencast.py 3 | awk '{ print $1 }')")
done
row web_cast "$(median "${ours[@]}")" "$(median "${tool[@]}")" "frames/s" 0.9
