# Sourced first by each bench/*_vs_*.sh script, from the repository root, after it has set
# bench_targets to the bench programs it runs: builds them only when BENCH_BUILD=1 (on the cores
# outside BENCH_CPUS), then runs the whole script again, both sides, pinned to BENCH_CPUS (default
# 6,7) and niced alike. Sets $bin, the folder of the bench programs (BENCH_BIN, else this tree's
# bench build).
source bench/lib/cores.sh
if [ -z "${BENCH_PINNED:-}" ]; then
    build_bench_targets "${bench_targets[@]}"
    echo "cores: $BENCH_CPUS  load average: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    BENCH_PINNED=1 exec taskset -c "$BENCH_CPUS" nice bash "$0" "$@"
fi
bin=${BENCH_BIN:-$PWD/build/bench/bench}
