#!/usr/bin/env bash
# Inflating 64 MB of gzip'd resource text: the engine's whole-buffer inflate (bench_InflateBench)
# next to `gzip -dc` of the same file to /dev/null. MB of output a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_InflateBench

file=$(mktemp --suffix=.gz)
trap 'rm -f "$file"' EXIT
result=$(LUMORA_INFLATE_FILE="$file" pinned "$bin/bench_InflateBench" --benchmark_format=json \
    --benchmark_repetitions="$BENCH_RUNS")
ours=$(echo "$result" | jq '[.benchmarks[] | select(.run_type == "iteration") | .bytes_per_second / 1e6] | sort | .[length / 2 | floor]')
size=$(gzip -l "$file" | awk 'NR == 2 { print $2 }')
times=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    times+=("$(seconds pinned bash -c "gzip -dc '$file' >/dev/null")")
done
tool=$(echo "$size / $(median "${times[@]}") / 1000000" | bc -l)
row inflate "$ours" "$tool" "MB/s" 1.0
