#!/usr/bin/env bash
# Cached hits of the web-page proxy against a plain data response of the same 64 KB from the
# platform HTTP server, each under `ab -n 5000 -c 32` on loopback, three runs each, in one run of
# bench_JsProxyBench. Prints requests/s and p99 latency (ms) of each run.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_JsProxyBench)
source bench/lib/side_by_side.sh

$bin/bench_JsProxyBench --benchmark_counters_tabular=true
