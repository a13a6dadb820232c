# Shared by the side-by-side scripts and the comparison rows (sourced, never run).
#   BENCH_CPUS     the cores both sides of a measurement run on (default 6,7)
#   BENCH_BUILD=1  build the bench programs first; otherwise the existing build is used as it is
#   build_cores               the cores not in BENCH_CPUS, for building
#   build_bench_targets T...  builds the targets of the bench preset on those cores, when asked
BENCH_CPUS=${BENCH_CPUS:-6,7}
export BENCH_CPUS

build_cores() {
    local all=() cpu
    for ((cpu = 0; cpu < $(nproc --all); cpu++)); do
        [[ ",$BENCH_CPUS," == *",$cpu,"* ]] || all+=("$cpu")
    done
    local IFS=,
    echo "${all[*]}"
}

build_bench_targets() {
    [ "${BENCH_BUILD:-0}" = 1 ] || return 0
    if [ ! -f build/bench/build.ninja ]; then
        cmake --preset bench >/dev/null
    fi
    taskset -c "$(build_cores)" nice cmake --build build/bench ${LUMORA_JOBS:+-j "$LUMORA_JOBS"} \
        $(printf -- '--target %s ' "$@") >&2
}
