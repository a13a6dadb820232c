#!/usr/bin/env bash
# 1 MB ranges at random offsets of a 1 GB file over one kept-alive curl connection: our HttpServer
# (bench_HttpFileServingBench) next to nginx serving the same file on the same cores, the runs of
# the two sides interleaved at random in one run. The file is on disk and read through once before
# either side is timed, so neither pays for its write-back. GB a second, the median of each side.
source "$(dirname "$0")/lib/row.sh"
source bench/nginx_loopback.sh
bench_programs bench_HttpFileServingBench

work=$(mktemp -d)
trap 'stop_nginx; rm -rf "$work"' EXIT
mkdir -p "$work/files"
head -c 1G /dev/urandom >"$work/files/big.bin"
sync "$work/files/big.bin"
cat "$work/files/big.bin" >/dev/null
NGINX_LAUNCH="taskset -c $BENCH_CPUS nice" start_nginx "$work/files" "$work/nginx"
result=$(LUMORA_BENCH_FILE_DIR="$work/files" LUMORA_BENCH_NGINX_PORT=$nginx_port pinned \
    "$bin/bench_HttpFileServingBench" --benchmark_format=json --benchmark_filter=RandomRanges \
    --benchmark_repetitions="$BENCH_RUNS" --benchmark_enable_random_interleaving=true)
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | .bytes_per_second / 1e9] | .[]"; }
echo "runs, ours: $(side RandomRangesOurs | xargs)  nginx: $(side RandomRangesNginx | xargs)" >&2
row file_serving "$(median $(side RandomRangesOurs))" "$(median $(side RandomRangesNginx))" "GB/s" 0.9
