# The warm web opening rows (sourced after row.sh): from presenting the Web tile's browser screen,
# the browser already running, to the first picture of the page in the window (bench_WebOpenBench,
# median of 20 openings, a page of its own each, the app at rest before each) next to a bare
# DevTools client's navigate to the first screencast frame showing the same page on a new page of
# the same size, made and at rest a second before the timing (bench/devtools_open.py, median of
# 20), on the same cores, alternating. Openings a second.
#   web_open_row NAME [CLIENT_OPTION...]   prints row NAME against the client run with those options
bench_programs bench_WebOpenBench bench_browser_command

web_open_row() {
    local name=$1 ours=() tool=() i
    shift
    for ((i = 0; i < BENCH_RUNS; i++)); do
        ours+=("$(LUMORA_BUNDLE=resources pinned "$bin/bench_WebOpenBench" --benchmark_format=json \
            --benchmark_filter=BM_WebTileToFirstPicture |
            jq '.benchmarks[0].opens_per_second')")
        tool+=("$(pinned python3 bench/devtools_open.py "$@" 20 | awk '{ print 1 / $1 }')")
    done
    row "$name" "$(median "${ours[@]}")" "$(median "${tool[@]}")" "opens/s" 0.9
}
