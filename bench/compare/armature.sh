#!/usr/bin/env bash
# Frames of 50 armatures of 30 skins spread over three texture sheets (bench_ArmatureDrawBench's
# BM_ArmaturesOnThreeSheets: update, visit, render, glFinish; headless Mesa) next to the raw GL
# ceiling on the same 1,500 quads and context (BM_GlCeiling1500Quads: one upload, one
# glDrawElements). Frames a second, wall clock.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_ArmatureDrawBench

result=$(LP_NUM_THREADS=2 pinned "$bin/bench_ArmatureDrawBench" --benchmark_format=json \
    --benchmark_filter='BM_ArmaturesOnThreeSheets|BM_GlCeiling1500Quads' \
    --benchmark_repetitions="$((3 * BENCH_RUNS))" --benchmark_enable_random_interleaving=true)
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | 1e6 / .real_time] | .[]"; }
row armature "$(median $(side BM_ArmaturesOnThreeSheets))" "$(median $(side BM_GlCeiling1500Quads))" "frames/s" 0.8
