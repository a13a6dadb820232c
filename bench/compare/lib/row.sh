# Shared by the comparison rows of bench/compare.sh (sourced, never run).
#   bench_programs TARGET...   builds our bench programs (unless BENCH_BIN names another build)
#                              and sets $bin to their folder
#   pinned CMD...              runs CMD on the bench cores, niced like the rest
#   seconds CMD...             wall-clock seconds of CMD (its output thrown away)
#   median N...                the median of the numbers given
#   row NAME OURS TOOL UNIT TARGET
#                              prints the row's one line, the ratio being OURS / TOOL
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."

BENCH_CPUS=${BENCH_CPUS:-6,7}
BENCH_RUNS=${BENCH_RUNS:-3}

bench_programs() {
    if [ -n "${BENCH_BIN:-}" ]; then
        bin=$BENCH_BIN
        return
    fi
    if [ ! -f build/bench/build.ninja ]; then
        cmake --preset bench >/dev/null
    fi
    taskset -c 2-7 nice cmake --build build/bench -j2 $(printf -- '--target %s ' "$@") >&2
    bin=$PWD/build/bench/bench
}

pinned() { taskset -c "$BENCH_CPUS" nice "$@"; }

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() {
    local ratio
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
    printf '%s|%.4g|%.4g|%s|%s|%s\n' "$1" "$2" "$3" "$4" "$ratio" "$5"
    echo "$1: ours $2, tool $3 $4 (ratio $ratio, target $5), load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
}
