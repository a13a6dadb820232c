#!/usr/bin/env bash
# Builds the fuzz preset (clang; the libraries instrumented for libFuzzer's coverage, ASan and
# UBSan) and runs one fuzz target, a comma-separated list of them, or every one, for the given
# seconds each:
#   scripts/fuzz.sh [TARGET[,TARGET...]|all] [SECONDS] [libFuzzer options...]
# Each run starts from the target's checked-in seeds (fuzz/seeds/<target>) and dictionary (if any),
# keeps what it finds in build/fuzz/corpus/<target> and writes crashing, leaking, slow or
# oversized inputs to build/fuzz/findings/<target>/. Each input gets at most 10 s and 2 GiB.
# LUMORA_FUZZ_PARALLEL=N runs N targets at once; LUMORA_JOBS sets the build's jobs.
# Prints per target: executions, coverage (edges and features), crashes found.
# The targets (fuzz/CMakeLists.txt), by what they read:
#   peers and the network: discovery channel projector jsonrpc httpfield http cast txt url cloud
#                          gamemessage (game messages from other handsets)
#   stored files:          plist archive defaults picture image container bmfont sax plistvalue uib
#   2D engine files:       tilemap particle
#   editors' files:        armaturexml armaturejson armaturebinary exportjson
#   3D engine and game:    texttag animset ui2 layoutjson pvr texture3d soundlist
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
extra=("$@")

scripts/setup.sh
build=build/fuzz
cmake --preset fuzz >/dev/null  # writes the list of targets
list="$build/fuzz-targets.txt"
mapfile -t known < <(cut -d= -f1 "$list" | grep -v '^$')
if [ "$target" = all ]; then
    targets=("${known[@]}")
else
    IFS=, read -r -a targets <<<"$target"
    for name in "${targets[@]}"; do
        if ! printf '%s\n' "${known[@]}" | grep -qx "$name"; then
            echo "fuzz: unknown target $name (known: ${known[*]})" >&2
            exit 2
        fi
    done
fi
cmake --build "$build" --target "${targets[@]/%/_fuzz}" ${LUMORA_JOBS:+-j "$LUMORA_JOBS"}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LUMORA_HOME="$PWD/$build/fuzz-home" LUMORA_BUNDLE="$PWD/resources"
mkdir -p "$LUMORA_HOME"

run_target() {
    local name=$1 line program seeds
    line=$(grep "^$name=" "$list")
    program=$(cut -d= -f2 <<<"$line")
    seeds=$(cut -d= -f3- <<<"$line")
    local corpus="$build/corpus/$name" findings="$build/findings/$name" log="$build/logs/$name.log"
    mkdir -p "$corpus" "$findings" "$build/logs"
    local dict=()
    if [ -f "fuzz/dictionaries/$name.dict" ]; then
        dict=(-dict="fuzz/dictionaries/$name.dict")
    fi
    # The seeds folder comes second: libFuzzer writes what it finds into the first only.
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "${extra[@]}" \
        "$corpus" "$seeds" >"$log" 2>&1 || true
    local runs cov ft crashes
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -n 1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | awk '{print $2}')
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | awk '{print $2}')
    crashes=$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    printf '%-12s %12s execs  cov %6s  ft %7s  %3s s  crashes %s\n' "$name" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
        "$seconds" "$crashes"
    if [ "$crashes" -gt 0 ]; then
        grep -m 1 -E 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log" | sed 's/^/    /' || true
    fi
}

parallel=${LUMORA_FUZZ_PARALLEL:-1}
for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    run_target "$name" &
done
wait
