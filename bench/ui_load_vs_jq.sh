#!/usr/bin/env bash
# Loading the UI file bench's 2,000-panel layout into widgets, as JSON, stored ".uib" and compressed
# ".uib", next to jq parsing the same JSON (jq . >/dev/null, timed by hyperfine: process start
# included) in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_UiFileLoadBench)
source bench/lib/side_by_side.sh
bench=$bin/bench_UiFileLoadBench
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --write-layout="$dir"
python3 tests/data/studio/make_uib.py "$dir/panels.json" "$dir/panels.uib"
python3 tests/data/studio/make_uib.py --compress "$dir/panels.json" "$dir/panels.z.uib"
ls -l "$dir"
LUMORA_UI_BENCH_DIR="$dir" "$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
hyperfine --warmup 3 --runs 30 "jq . $dir/panels.json >/dev/null"
