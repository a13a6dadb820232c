#!/usr/bin/env bash
# The Black Jack player's screen built with its 53 card textures (bench_JackClientScreenBench,
# headless Mesa, the texture cache emptied each round) next to `convert` decoding the same 53
# PNGs to raw RGBA in one process. Sets of 53 pictures a second; no target.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_JackClientScreenBench

cards=(resources/res_tavro/data_lumo/ui_bj/bj_image/*.png)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
result=$(LP_NUM_THREADS=2 pinned "$bin/bench_JackClientScreenBench" --benchmark_format=json \
    --benchmark_repetitions="$BENCH_RUNS")
ours=$(echo "$result" | jq '[.benchmarks[] | select(.run_type == "iteration") | 1e3 / .real_time] | .[]')
tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    s=$(seconds pinned /usr/bin/convert "${cards[@]}" -depth 8 RGBA:"$out/cards.rgba")
    tool+=("$(echo "1 / $s" | bc -l)")
done
row jack_screen "$(median $ours)" "$(median "${tool[@]}")" "sets/s" -
