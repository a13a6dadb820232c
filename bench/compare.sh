#!/usr/bin/env bash
# Runs the comparison rows (bench/compare/<row>.sh) and prints one table: our figure, the public
# tool's figure on the same work in the same run, the ratio, the target, whether it is met, and how
# busy the bench cores were with other work meanwhile. Each row script prints one line
# "row|ours|tool|unit|ratio|target|load" a row (higher is better on both sides); what it prints on
# stderr is kept in its log. Both sides of every row run on BENCH_CPUS; this script's own work runs
# on the other cores.
#
# A row is judged on its ratio as computed, never on a rounded form; the table cuts ratios to three
# decimals (it does not round them), so a ratio of 0.8998 reads 0.899 and misses a target of 0.9.
#
# Before each row (or pair) the script takes BENCH_LOCK, so that two measurements on one machine
# never overlap, then waits until the bench cores are quiet (bench/lib/busy.sh: at most BENCH_QUIET
# percent busy for BENCH_QUIET_SECONDS seconds in a row, waiting at most BENCH_QUIET_WAIT seconds).
# "others" is the share of the bench cores' time spent in programs other than the row's own
# measured commands while the row ran (the cores' user time less theirs, each command's whole
# process tree counted as its own, what it leaves running too); a row is quiet when that stays
# within BENCH_QUIET. "kernel" is the kernel's time on the cores not charged to those
# commands: kernel threads (a memory monitor, deferred network work, the row's own loopback
# traffic among it) and other programs' system calls.
#
#   bench/compare.sh                  every row, from this tree's bench build (build/bench)
#   BENCH_BUILD=1 bench/compare.sh    builds the rows' programs first, on the other cores
#   bench/compare.sh inflate pdf      only the rows named (a name with a "/" is a row script's path)
#   bench/compare.sh --pairs ROW N    N quiet pairs of the row: each runs both sides once, back to
#                                     back (BENCH_RUNS=1), after waiting for quiet cores; prints each
#                                     pair's figures, ratio and the cores' other work, then the median
#                                     ratio of the quiet pairs (a pair whose others exceed BENCH_QUIET
#                                     is run again, up to 2N pairs in all)
#   BENCH_BIN=/old/build/bench/bench bench/compare.sh
#                                     our side from another build (e.g. an older commit: "before")
#   BENCH_CPUS=6,7                    the cores both sides run on (default 6,7)
#   BENCH_RUNS=3                      runs per side and row; rows give the median
#   BENCH_LOCK=/tmp/bench-cores.lock  the lock file (empty: no lock)
#   BENCH_LOGS=build/bench/compare-logs
#                                     where the rows' logs are kept (each run replaces a row's log)
set -uo pipefail
cd "$(dirname "$0")/.."
source bench/lib/cores.sh
source bench/lib/busy.sh

export BENCH_RUNS=${BENCH_RUNS:-3}
BENCH_LOCK=${BENCH_LOCK-/tmp/bench-cores.lock}
logs=${BENCH_LOGS:-build/bench/compare-logs}

# This script's own bookkeeping (and the rows' jq and awk) stays off the bench cores.
others_cores=$(build_cores)
if [ -z "${BENCH_COMPARE_PLACED:-}" ] && [ -n "$others_cores" ]; then
    BENCH_COMPARE_PLACED=1 exec taskset -c "$others_cores" bash "$0" "$@"
fi

pairs=0
if [ "${1:-}" = --pairs ]; then
    if (($# != 3)) || ! [[ "$3" =~ ^[1-9][0-9]*$ ]]; then
        echo "usage: bench/compare.sh --pairs ROW N" >&2
        exit 2
    fi
    pairs=$3
    set -- "$2"
fi

script_of() { [[ "$1" == */* ]] && echo "$1" || echo "bench/compare/$1.sh"; }
rows=()
if (($# > 0)); then
    for name in "$@"; do rows+=("$(script_of "$name")"); done
else
    for script in bench/compare/*.sh; do rows+=("$script"); done
fi
for script in "${rows[@]}"; do
    [ -f "$script" ] || { echo "no such row: $script" >&2; exit 2; }
done

mkdir -p "$logs"
work=$(mktemp -d "${TMPDIR:-/tmp}/compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The rows' programs are built before any row is timed, not while the lock is held.
programs_of() {
    local lib
    sed -n 's/^ *bench_programs //p' "$1"
    for lib in $(sed -n 's|^source .*lib/\([a-z_]*\.sh\).*|\1|p' "$1"); do
        [ ! -f "bench/compare/lib/$lib" ] || sed -n 's/^ *bench_programs //p' "bench/compare/lib/$lib"
    done
}
if [ "${BENCH_BUILD:-0}" = 1 ]; then
    targets=$(for script in "${rows[@]}"; do programs_of "$script"; done | tr ' ' '\n' | sort -u)
    [ -z "$targets" ] || build_bench_targets $targets || exit 1
fi
export BENCH_BUILD=0

# The ratio cut (not rounded) to three decimals, and the verdict on the ratio itself.
shown() { awk -v r="$1" 'BEGIN { if (r + 0 == r) printf "%.3f", int(r * 1000 + 1e-9) / 1000; else print r }'; }
verdict() {
    awk -v r="$1" -v t="$2" 'BEGIN { if (r + 0 == r && t + 0 == t) print (r >= t ? "yes" : "no"); else print "-" }'
}
figure() { awk -v v="$1" 'BEGIN { if (v + 0 == v) printf "%.4g", v; else print v }'; }

# Runs one row script under the lock once the cores are quiet. Sets row_lines (the row's lines),
# row_status, row_waited (seconds waited for quiet, "!" when they never were), row_others and
# row_kernel.
measure() {
    local script=$1 log=$2 cpu=$work/cpu lock before after ours
    : >"$cpu"
    if [ -n "$BENCH_LOCK" ]; then
        exec {lock}>>"$BENCH_LOCK"
        flock "$lock"
    fi
    row_waited=$(wait_quiet)
    before=$(core_ticks)
    row_lines=$(BENCH_CPU_LOG=$cpu bash "$script" 2>"$log")
    row_status=$?
    after=$(core_ticks)
    [ -z "$BENCH_LOCK" ] || exec {lock}>&-
    row_lines=$(grep -E '^[A-Za-z0-9_]+\|' <<<"$row_lines")
    # User and system seconds of the row's measured commands (bench/compare/lib/row.sh's pinned).
    ours=$(awk 'NF == 2 && $1 + 0 == $1 { u += $1; s += $2 } END { print u + 0, s + 0 }' "$cpu")
    read -r row_others row_kernel < <(awk -v a="$before" -v b="$after" -v ours="$ours" -v hz="$(getconf CLK_TCK)" '
        function share(t) { return all > 0 && t > 0 ? 100 * t / all : 0 }
        BEGIN {
            split(a, x, " "); split(b, y, " "); split(ours, o, " ")
            all = y[3] - x[3]
            printf "%.1f %.1f\n", share(y[1] - x[1] - o[1] * hz), share(y[2] - x[2] - o[2] * hz) }')
}

waited() { [[ "$1" == *! ]] && echo "${1%!}s, never quiet" || echo "${1}s"; }
quiet_enough() { [[ "$row_waited" != *! ]] && awk -v o="$row_others" -v q="$BENCH_QUIET" 'BEGIN { exit !(o <= q) }'; }

echo "cores: $BENCH_CPUS  runs per side: $BENCH_RUNS  quiet: at most $BENCH_QUIET % busy" \
    "${BENCH_BIN:+ ours from: $BENCH_BIN}  logs: $logs"

if ((pairs > 0)); then
    script=${rows[0]}
    name=$(basename "$script" .sh)
    declare -A ratios=() targets=()
    order=()
    quiet=0
    for ((try = 1; quiet < pairs && try <= 2 * pairs; try++)); do
        BENCH_RUNS=1 measure "$script" "$logs/$name.pair$try.log"
        if ((row_status != 0)) || [ -z "$row_lines" ]; then
            echo "pair $try: failed (see $logs/$name.pair$try.log)"
            continue
        fi
        mark=quiet
        quiet_enough || mark="not quiet"
        while IFS='|' read -r row ours tool unit ratio target _; do
            printf 'pair %-2d %-22s ours %8s  tool %8s %-10s ratio %s  cores %s: others %4s %%, kernel %4s %%,' \
                "$try" "$row" "$(figure "$ours")" "$(figure "$tool")" "$unit" "$(shown "$ratio")" "$BENCH_CPUS" \
                "$row_others" "$row_kernel"
            echo " waited $(waited "$row_waited") ($mark)"
            [ -n "${targets[$row]+set}" ] || order+=("$row")
            targets[$row]=$target
            [ "$mark" = quiet ] && ratios[$row]+=" $ratio"
        done <<<"$row_lines"
        [ "$mark" = quiet ] && quiet=$((quiet + 1))
    done
    for row in "${order[@]}"; do
        values=(${ratios[$row]:-})
        if ((${#values[@]} == 0)); then
            echo "$row: no quiet pair"
            continue
        fi
        read -r median low high < <(printf '%s\n' "${values[@]}" | sort -g | awk '{ v[NR] = $1 }
            END { print ((NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }')
        echo "$row: median ratio of ${#values[@]} quiet pairs $(shown "$median") ($(shown "$low")–$(shown "$high")),"\
            "target ${targets[$row]}, met: $(verdict "$median" "${targets[$row]}")"
    done
    ((quiet == pairs))
    exit
fi

lines=()
for script in "${rows[@]}"; do
    name=$(basename "$script" .sh)
    log="$logs/$name.log"
    measure "$script" "$log"
    if ((row_status != 0)) || [ -z "$row_lines" ]; then
        lines+=("$name|-|-|-|-|failed (see $log)||$row_others|$row_kernel|$row_waited")
        continue
    fi
    while IFS='|' read -r row ours tool unit ratio target _; do
        lines+=("$row|$ours|$tool|$unit|$ratio|$target|$(verdict "$ratio" "$target")|$row_others|$row_kernel|$row_waited")
    done <<<"$row_lines"
done

printf '%-24s %10s %10s %-12s %6s %6s %-4s %7s %7s  %s\n' row ours tool unit ratio target met others kernel waited
for line in "${lines[@]}"; do
    IFS='|' read -r row ours tool unit ratio target met others kernel waited <<<"$line"
    printf '%-24s %10s %10s %-12s %6s %6s %-4s %6s%% %6s%%  %s\n' "$row" "$(figure "$ours")" "$(figure "$tool")" \
        "$unit" "$(shown "$ratio")" "$target" "${met:--}" "$others" "$kernel" "$(waited "$waited")"
done
