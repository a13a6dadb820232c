#!/usr/bin/env bash
# The label bench's 2,000-character text in DejaVu Sans at 24 points: the engine preparing its
# outlined glyphs and laying it out, and re-laying it, next to hb-view shaping and rendering the
# same text at the same size to a PNG (one line, no outline), timed by hyperfine.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_LabelLayoutBench)
source bench/lib/side_by_side.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
LUMORA_LABEL_TEXT_OUT="$dir/text.txt" $bin/bench_LabelLayoutBench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
hyperfine --warmup 2 --runs 20 \
    "hb-view --font-size=24 --output-format=png --output-file=$dir/text.png --text-file=$dir/text.txt \
/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
