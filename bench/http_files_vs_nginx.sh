#!/usr/bin/env bash
# Serves one 1 GB file from our HttpServer and from nginx (Debian's package, started here on
# loopback with a private configuration) in the same run, fetches 1 MB ranges at random offsets
# from each, and prints both throughputs and their ratio. Then wrk's load against our server with
# its resident memory before and after. Throughputs are per wall-clock second, best of two runs each.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_HttpFileServingBench)
source bench/lib/side_by_side.sh

bench=$bin/bench_HttpFileServingBench

source bench/nginx_loopback.sh
work=$(mktemp -d)
cleanup() {
    stop_nginx
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/files"
head -c 1G /dev/urandom >"$work/files/big.bin"
head -c 1M /dev/urandom >"$work/files/1mb.bin"
sync "$work/files"/*.bin
cat "$work/files"/*.bin >/dev/null
start_nginx "$work/files" "$work/nginx"
port=$nginx_port

LUMORA_BENCH_FILE_DIR="$work/files" LUMORA_BENCH_NGINX_PORT=$port "$bench" --benchmark_format=json \
    --benchmark_repetitions=2 --benchmark_enable_random_interleaving=true >"$work/result.json" 2>"$work/wrk.txt"
cat "$work/wrk.txt"
python3 - "$work/result.json" <<'REPORT'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
best = {}
for run in runs:
    if run["run_type"] != "iteration":
        continue
    name = run["name"].split("/")[0]
    if name.startswith("RandomRanges"):
        best[name] = max(best.get(name, 0), run["bytes_per_second"])
    else:
        print(f"our server resident memory around wrk: {run['rss_before_kb']:.0f} KB before, {run['rss_after_kb']:.0f} KB after")
ours, nginx = best["RandomRangesOurs"], best["RandomRangesNginx"]
print(f"random 1 MB ranges of a 1 GB file: ours {ours / 1e9:.2f} GB/s, nginx {nginx / 1e9:.2f} GB/s, "
      f"ratio ours/nginx {ours / nginx:.2f}")
REPORT
