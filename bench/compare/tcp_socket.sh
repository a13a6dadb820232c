#!/usr/bin/env bash
# 64 KiB writes back to back over loopback: TcpSocket (bench_TcpSocketThroughputBench's
# TcpSocketWrites, each write a copy of the caller's buffer) next to a plain blocking send() loop of
# the same buffers into the same sink, in one run. GB a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_TcpSocketThroughputBench

result=$(pinned "$bin/bench_TcpSocketThroughputBench" --benchmark_format=json --benchmark_filter='/65536' \
    --benchmark_repetitions="$BENCH_RUNS")
side() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | .bytes_per_second / 1e9] | .[]"; }
row tcp_socket "$(median $(side TcpSocketWrites))" "$(median $(side BlockingSendLoop))" "GB/s" 0.85
