#!/usr/bin/env bash
# Inflates the same 64 MB gzip file with the engine (from the 256 KB hint) and with `gzip -dc`.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_InflateBench)
source bench/lib/side_by_side.sh
file=$(mktemp --suffix=.gz)
trap 'rm -f "$file"' EXIT
LUMORA_INFLATE_FILE="$file" $bin/bench_InflateBench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
hyperfine --warmup 1 --runs 10 "gzip -dc $file > /dev/null"
