#!/usr/bin/env bash
# One frame of 10,922 quads of one material through the renderer (bench_RendererBench's
# BM_RenderOneMaterial, headless Mesa) next to the raw GL ceiling on the same quads and context
# (BM_GLCeilingUploadAndDraw: one upload, one glDrawElements). Frames a second, wall clock.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_RendererBench

result=$(LP_NUM_THREADS=2 pinned "$bin/bench_RendererBench" --benchmark_format=json \
    --benchmark_filter='BM_RenderOneMaterial|BM_GLCeilingUploadAndDraw' \
    --benchmark_repetitions="$BENCH_RUNS" --benchmark_enable_random_interleaving=true)
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | 1e6 / .real_time] | .[]"; }
row renderer "$(median $(side BM_RenderOneMaterial))" "$(median $(side BM_GLCeilingUploadAndDraw))" "frames/s" 0.8
