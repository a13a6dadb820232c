#!/usr/bin/env bash
# Inflating 64 MB of gzip'd resource text: the engine's whole-buffer inflate (bench_InflateBench)
# next to `gzip -dc` of the same file to /dev/null, less gzip's process start-up (the same command
# on an empty gzip file, timed alike): ours is timed inside its program. MB of output a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_InflateBench

file=$(mktemp --suffix=.gz)
empty=$(mktemp --suffix=.gz)
trap 'rm -f "$file" "$empty"' EXIT
gzip -c </dev/null >"$empty"
result=$(LUMORA_INFLATE_FILE="$file" pinned "$bin/bench_InflateBench" --benchmark_format=json \
    --benchmark_repetitions="$BENCH_RUNS")
ours=$(echo "$result" | jq '[.benchmarks[] | select(.run_type == "iteration") | .bytes_per_second / 1e6] | sort | .[length / 2 | floor]')
size=$(gzip -l "$file" | awk 'NR == 2 { print $2 }')
times=() startups=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    times+=("$(seconds pinned gzip -dc "$file")")
    for ((j = 0; j < 5; j++)); do
        startups+=("$(seconds pinned gzip -dc "$empty")")
    done
done
tool=$(echo "$size / ($(median "${times[@]}") - $(median "${startups[@]}")) / 1000000" | bc -l)
row inflate "$ours" "$tool" "MB/s" 1.0
