#!/usr/bin/env bash
# Runs every comparison row (bench/compare/<row>.sh) and prints one table: our figure, the public
# tool's figure on the same work in the same run, the ratio, the target and the load average when
# the row ended. Each row script prints one line "row|ours|tool|unit|ratio|target|load" a row
# (higher is better on both sides); what it prints on stderr is kept in its log. Both sides of every row run on BENCH_CPUS.
#
#   bench/compare.sh                  every row, from this tree's bench build (build/bench)
#   BENCH_BUILD=1 bench/compare.sh    builds the rows' programs first, on the other cores
#   bench/compare.sh inflate pdf      only the rows named
#   BENCH_BIN=/old/build/bench/bench bench/compare.sh
#                                     our side from another build (e.g. an older commit: "before")
#   BENCH_CPUS=6,7                    the cores both sides run on (default 6,7)
#   BENCH_RUNS=3                      runs per side and row; rows give the median
set -uo pipefail
cd "$(dirname "$0")/.."

export BENCH_CPUS=${BENCH_CPUS:-6,7}
export BENCH_RUNS=${BENCH_RUNS:-3}

rows=()
if (($# > 0)); then
    for name in "$@"; do rows+=("bench/compare/$name.sh"); done
else
    for script in bench/compare/*.sh; do rows+=("$script"); done
fi

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)  cores: $BENCH_CPUS  runs per side: $BENCH_RUNS" \
    "${BENCH_BIN:+ ours from: $BENCH_BIN}"
# Each row's stderr (its notes and figures beside the row) stays in its log, failed or not.
logs=$(mktemp -d /tmp/compare.XXXXXX)
lines=()
for script in "${rows[@]}"; do
    name=$(basename "$script" .sh)
    log="$logs/$name.log"
    if ! out=$(bash "$script" 2>"$log") || ! grep -qE '^[A-Za-z0-9_]+\|' <<<"$out"; then
        lines+=("$name|-|-|-|-|failed (see $log)")
        continue
    fi
    while IFS= read -r line; do
        lines+=("$line")
    done < <(grep -E '^[A-Za-z0-9_]+\|' <<<"$out")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)  logs: $logs"

printf '%-24s %12s %12s %-14s %7s %7s %-4s  %s\n' row ours tool unit ratio target met load
for line in "${lines[@]}"; do
    IFS='|' read -r row ours tool unit ratio target load <<<"$line"
    met=$(awk -v r="$ratio" -v t="$target" 'BEGIN { if (r + 0 == r && t + 0 == t) print (r >= t ? "yes" : "no"); else print "-" }')
    printf '%-24s %12s %12s %-14s %7s %7s %-4s  %s\n' "$row" "$ours" "$tool" "$unit" "$ratio" "$target" "$met" "${load:--}"
done
