#!/usr/bin/env bash
# Installs what is missing, builds the ci preset (sanitizers on) and runs every test; a run with
# no arguments then runs the connection folders under the thread sanitizer (scripts/tsan.sh), on
# any number of cores. Each part prints how long it took.
# Arguments go to ctest. CTest entries are suites; -R <pattern> still selects single tests: it
# runs the suites that hold a test whose "Suite.Test" name matches, narrowed to those tests.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_start=$SECONDS
run_start=$SECONDS
phase() {
    echo "test: $1 took $(((SECONDS - phase_start) / 60)) min $(((SECONDS - phase_start) % 60)) s" >&2
    phase_start=$SECONDS
}

scripts/setup.sh
if ! scripts/format.sh --check >/dev/null 2>&1; then
    echo "test: these files are not formatted (run scripts/format.sh):" >&2
    scripts/format.sh --check 2>&1 | grep -oE '^[^:]+\.(cpp|h|c|hpp)' | sort -u >&2
    exit 1
fi
phase "setup"

source scripts/test-entries.sh
jobs=${LUMORA_JOBS:-$(nproc)}
# A build the compiler cache does not serve (CCACHE_DISABLE, as CI builds) is built once: batches
# of 32 files parse each header and compile each inline function a quarter as often as the
# default 8, and the libraries compile at -O0 as the tests do, half the time of -O1 (the tests run
# a few per cent longer; the sanitizers check the same). Together a third less compiler work.
# With the cache, small batches at -O1 keep an edit cheap. The thread-sanitizer build
# (scripts/tsan.sh) takes the batch size, and keeps -O1.
if [ -n "${CCACHE_DISABLE:-}" ] || ! command -v ccache >/dev/null 2>&1; then
    export LUMORA_UNITY=${LUMORA_UNITY:-32}
    cmake --preset ci -DLUMORA_UNITY="$LUMORA_UNITY" -DLUMORA_OPTIMIZE=-O0 >/dev/null
elif [ -n "${LUMORA_UNITY:-}" ]; then
    cmake --preset ci -DLUMORA_UNITY="$LUMORA_UNITY" >/dev/null
fi

# A full run (no arguments, as CI runs it) also runs the connection folders' tests under the
# thread sanitizer. Their build starts now at idle priority, beside the ci build: it runs only on
# a processor that build and then the tests leave unused (the build's last links, the tests'
# waits); it still shares the caches with them.
# Of the game only the tests of its threads run there (each game test costs minutes under the
# sanitizer): its network layer, the start-up threads of a client (a second start too) and of
# the host the TV's acceptance starts, and the table's pictures handed to the transmitter.
tsan_game='^(CMnetRak|CMnetRakNetns)\.|^GameStartUpNetns\.JoiningFromTheLobby|^GameAppNetns\.LeavingLetsTheScreenSleep'
tsan_game+='|^GameBridgeNetns\.HostRoomReachesTheDongle'
tsan_folders=(app/receivers app/sending platform/core platform/net platform/peer "game=$tsan_game")
full_run=$(($# == 0))
tsan_build=
watch=
source scripts/test-services.sh
cleanup() {
    [ -z "$tsan_build" ] || kill -- -"$tsan_build" 2>/dev/null || true
    [ -z "$watch" ] || kill "$watch" 2>/dev/null || true
    stop_test_services
}
trap cleanup EXIT
if [ $full_run -eq 1 ]; then
    mkdir -p build
    LUMORA_JOBS=$jobs setsid chrt --idle 0 scripts/tsan.sh --build-only "${tsan_folders[@]}" \
        >build/tsan-build.log 2>&1 &
    tsan_build=$!
fi

scripts/build.sh ci
phase "build"

args=()
while [ $# -gt 0 ]; do
    case "$1" in
        -R | --tests-regex)
            pattern=$2
            shift 2
            entries=$(test_entries build/ci/tests-index/*.txt -- "$pattern")
            if [ -n "$entries" ]; then
                export LUMORA_TEST_REGEX=$pattern
                args+=(-R "^($entries)\$")
            else
                args+=(-R "$pattern")
            fi
            ;;
        *) args+=("$1"); shift ;;
    esac
done

start_test_services

status=0
# Prints a ctest log's summary and, when it failed, its failed tests (each entry is a suite) and
# their output.
summarize() {
    grep -E -A1000 '^(The following tests FAILED|[0-9]+% tests passed)' "$2" || true
    [ "$1" -eq 0 ] || report_failures "$2"
}
# In a full run the suites that mostly wait on real time (label watch: minutes of a program at
# rest) run beside the others and the thread-sanitizer pass, not in one of their slots: on two
# cores a slot is half the machine.
if [ $full_run -eq 1 ]; then
    ctest --preset ci -L watch --output-on-failure --timeout 3600 >build/ci/ctest-watch.log 2>&1 &
    watch=$!
    args+=(-LE watch)
fi
tests=0
ctest --preset ci -j "$jobs" --output-on-failure --timeout 3600 "${args[@]}" >build/ci/ctest.log 2>&1 || tests=$?
summarize $tests build/ci/ctest.log
[ $tests -eq 0 ] || status=$tests
phase "test"

# The thread-sanitizer pass, with the test services still up; a build that failed in the
# background is run again here, where its errors show.
if [ -n "$tsan_build" ]; then
    wait "$tsan_build" || true
    tsan_build=
    phase "tsan build (after the tests)"
    LUMORA_JOBS=$jobs scripts/tsan.sh "${tsan_folders[@]}" || status=1
    phase "tsan"
fi

if [ -n "$watch" ]; then
    waited=0
    wait "$watch" || waited=$?
    watch=
    summarize $waited build/ci/ctest-watch.log
    [ $waited -eq 0 ] || status=$waited
    phase "the suites that wait (after the rest)"
fi
phase_start=$run_start
phase "the whole run"
exit $status
