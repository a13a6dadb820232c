#!/usr/bin/env bash
# Distance fields of printable ASCII in DejaVu Sans at 50 px: the engine (rasterise plus field, and
# the field alone) against scipy's exact transform in both directions, on the same glyph bitmaps.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_DistanceFieldBench)
source bench/lib/side_by_side.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
LUMORA_DISTANCE_FIELD_DUMP="$dir" $bin/bench_DistanceFieldBench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_out="$dir/engine.json"
scipy=$(/usr/bin/python3 tests/data/fonts/scipy_distance_field.py --time "$dir")
echo "$scipy"
scipy_rate=$(echo "$scipy" | sed -E 's/.*: ([0-9]+) glyphs.*/\1/')
jq -r --argjson scipy "$scipy_rate" '.benchmarks[] | select(.aggregate_name == "median")
    | "\(.run_name): \(.["glyphs/s"] | floor) glyphs/s, \(.["glyphs/s"] / $scipy * 100 | floor / 100) x scipy"' \
    "$dir/engine.json"
