#!/usr/bin/env bash
# The Black Jack player's screen built with its 53 card textures (bench_JackClientScreenBench,
# headless Mesa, the texture cache emptied each round) next to stb_image decoding the same 53 PNGs
# and uploading each as a texture on the same kind of context (BM_StbImageAndUpload53Cards, from
# this tree's build). Both are timed inside their program. Sets of 53 pictures a second; no target.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_JackClientScreenBench

sets() { jq '[.benchmarks[] | select(.run_type == "iteration") | 1e3 / .real_time] | .[]'; }
ours=$(LP_NUM_THREADS=2 pinned "$bin/bench_JackClientScreenBench" --benchmark_format=json \
    --benchmark_filter=BM_JackClientScreenWith53Cards --benchmark_repetitions="$BENCH_RUNS" | sets)
tool=$(LP_NUM_THREADS=2 pinned "$tool_bin/bench_JackClientScreenBench" --benchmark_format=json \
    --benchmark_filter=BM_StbImageAndUpload53Cards --benchmark_repetitions="$BENCH_RUNS" | sets)
row jack_screen "$(median $ours)" "$(median $tool)" "sets/s" -
