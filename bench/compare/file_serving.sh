#!/usr/bin/env bash
# 1 MB ranges at random offsets of a 1 GB file over one kept-alive curl connection: our HttpServer
# (bench_HttpFileServingBench) next to nginx serving the same file on the same cores, alternating
# in one run. GB a second, the median of the runs of each side.
source "$(dirname "$0")/lib/row.sh"
source bench/nginx_loopback.sh
bench_programs bench_HttpFileServingBench

work=$(mktemp -d)
trap 'stop_nginx; rm -rf "$work"' EXIT
mkdir -p "$work/files"
head -c 1G /dev/urandom >"$work/files/big.bin"
NGINX_LAUNCH="taskset -c $BENCH_CPUS nice" start_nginx "$work/files" "$work/nginx"
result=$(LUMORA_BENCH_FILE_DIR="$work/files" LUMORA_BENCH_NGINX_PORT=$nginx_port pinned \
    "$bin/bench_HttpFileServingBench" --benchmark_format=json --benchmark_filter=RandomRanges \
    --benchmark_repetitions="$BENCH_RUNS")
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | .bytes_per_second / 1e9] | .[]"; }
row file_serving "$(median $(side RandomRangesOurs))" "$(median $(side RandomRangesNginx))" "GB/s" 0.9
