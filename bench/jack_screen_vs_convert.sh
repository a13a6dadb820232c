#!/usr/bin/env bash
# Builds the Black Jack player's screen with its 53 card textures (bench_JackClientScreenBench)
# and has ImageMagick decode the same 53 PNGs to raw RGBA in one process, both in the same run on
# the same CPU. Prints the best time of each over a few rounds and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${ROUNDS:-3}
pin=(taskset -c "${BENCH_CPU:-$(($(nproc) - 1))}")
scripts/setup.sh
scripts/build.sh bench >/dev/null
bench=build/bench/bench/bench_JackClientScreenBench
cards=(resources/res_tavro/data_lumo/ui_bj/bj_image/*.png)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ours=""
theirs=""
for ((round = 1; round <= rounds; round++)); do
    t=$(LUMORA_BUNDLE=$PWD/resources "${pin[@]}" "$bench" --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_JackClientScreen/ { printf "%.2f", $3 }')
    if [ -z "$ours" ] || awk -v a="$t" -v b="$ours" 'BEGIN { exit !(a < b) }'; then ours=$t; fi
    start=$(date +%s.%N)
    "${pin[@]}" /usr/bin/convert "${cards[@]}" -depth 8 RGBA:"$work/cards.rgba"
    t=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", (e - s) * 1000 }')
    if [ -z "$theirs" ] || awk -v a="$t" -v b="$theirs" 'BEGIN { exit !(a < b) }'; then theirs=$t; fi
done

printf '%-34s %10s\n' "player screen + 53 cards (ms)" "$ours"
printf '%-34s %10s\n' "convert 53 PNGs to RGBA (ms)" "$theirs"
printf '%-34s %10s\n' "ratio" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
