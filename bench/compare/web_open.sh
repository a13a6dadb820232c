#!/usr/bin/env bash
# Opening a web page, the browser already running: from presenting the Web tile's browser screen
# to the first picture of the page in the window (bench_WebOpenBench, median of 20 openings, a page
# of its own each, the app at rest before each) next to a bare DevTools client's navigate to the
# first screencast frame showing the same page on a new page of the same size, made and at rest a
# second before the timing (bench/devtools_open.py, median of 20), on the same cores, alternating.
# The client holds each document request until it has looked at it and lets it go at once
# (--pause-documents), as our web view must for its delegate's say over every document: both sides
# do the same work. That hold is Chromium's cost, not ours: it takes a client without it about 6 %.
# Openings a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_WebOpenBench

ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(LUMORA_BUNDLE=resources pinned "$bin/bench_WebOpenBench" --benchmark_format=json \
        --benchmark_filter=BM_WebTileToFirstPicture |
        jq '.benchmarks[0].opens_per_second')")
    tool+=("$(pinned python3 bench/devtools_open.py --pause-documents 20 | awk '{ print 1 / $1 }')")
done
row web_open "$(median "${ours[@]}")" "$(median "${tool[@]}")" "opens/s" 0.9
