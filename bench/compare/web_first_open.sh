#!/usr/bin/env bash
# The app's first web page: from presenting the Web tile's browser screen, no browser running, to
# the first picture of the page in the window (bench_WebOpenBench's BM_FirstOpening, median of 7,
# the browser closed after each) next to a bare DevTools client's first opening, timed from starting
# its browser to the first screencast frame showing the same page on a new page of the same size
# (bench/devtools_open.py --first, median of 7), on the same cores, alternating. The browser's start
# is counted on both sides. The client holds each document request as our web view does for its
# delegate (--pause-documents; bench/compare/web_open.sh says why). Openings a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_WebOpenBench bench_browser_command

ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(LUMORA_BUNDLE=resources pinned "$bin/bench_WebOpenBench" --benchmark_format=json \
        --benchmark_filter=BM_FirstOpening | jq '.benchmarks[0].opens_per_second')")
    tool+=("$(pinned python3 bench/devtools_open.py --pause-documents --first 7 | awk '{ print 1 / $1 }')")
done
row web_first_open "$(median "${ours[@]}")" "$(median "${tool[@]}")" "opens/s" 0.9
