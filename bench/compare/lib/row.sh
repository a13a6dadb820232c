# Shared by the comparison rows of bench/compare.sh (sourced, never run).
#   bench_programs TARGET...   builds our bench programs when BENCH_BUILD=1 (on the cores outside
#                              BENCH_CPUS) and sets $bin to their folder (BENCH_BIN when given) and
#                              $tool_bin to this tree's (programs that time only the public side)
#   pinned CMD...              runs CMD on the bench cores, niced like the rest and without the
#                              right to raise its threads above that, as the owner of
#                              its whole process tree (bench/lib/own_tree.pl: what it leaves
#                              behind is waited for and counts as its own); with BENCH_CPU_LOG
#                              set, appends the tree's CPU seconds ("user system") there
#   seconds CMD...             wall-clock seconds of CMD (its output thrown away)
#   median N...                the median of the numbers given
#   row NAME OURS TOOL UNIT TARGET
#                              prints the row's one line, the figures as given and the ratio
#                              OURS / TOOL unrounded, with the load average at its end
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."
source bench/lib/cores.sh

BENCH_RUNS=${BENCH_RUNS:-3}
own_tree=$PWD/bench/lib/own_tree.pl

bench_programs() {
    build_bench_targets "$@"
    tool_bin=$PWD/build/bench/bench
    bin=${BENCH_BIN:-$tool_bin}
}

# Both sides get the say over scheduling a plain user has: a browser run by root would otherwise
# raise its own threads above the rest on the cores (its I/O threads to -8), which no user's does.
pinned() {
    "$own_tree" ${BENCH_CPU_LOG:+-o "$BENCH_CPU_LOG"} setpriv --bounding-set -sys_nice --inh-caps -sys_nice \
        taskset -c "$BENCH_CPUS" nice "$@"
}

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() {
    local ratio load
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.12g", a / b }')
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    printf '%s|%s|%s|%s|%s|%s|%s\n' "$1" "$2" "$3" "$4" "$ratio" "$5" "$load"
    echo "$1: ours $2, tool $3 $4 (ratio $ratio, target $5), load $load" >&2
}
