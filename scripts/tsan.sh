#!/usr/bin/env bash
# Builds the thread-sanitizer preset and runs the threaded folders' tests under it. A data race, a
# lock-order inversion or a thread left running at exit fails the run.
# Usage: scripts/tsan.sh [--build-only] [folder[=pattern]...]   (default: every folder with tests)
# A folder given as folder=pattern runs only its tests whose "Suite.Test" name matches the
# extended regular expression (as scripts/test.sh -R does).
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
if [ "${1:-}" = --build-only ]; then
    build_only=1
    shift
fi
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then
    folders=(platform/core platform/crypto platform/documents platform/foundation platform/graphics platform/net
        platform/http platform/ui platform/peer platform/media platform/services platform/web
        app/cloud app/documents app/media app/photos app/receivers app/sending app/shell
        engine/2d engine/audio engine/base engine/host engine/platform engine/renderer engine/studio engine/ui game
        game3d/bridge game3d/core game3d/io game3d/render game3d/scene game3d/ui tests/layers tests/support)
fi
jobs=${LUMORA_JOBS:-$(nproc)}
# Each folder's test executable, and those of the modules inside it (ctest runs theirs too).
targets=()
folder_targets() {
    local dir
    for dir in $(find "$1" -path '*/tests/*.cpp' -printf '%h\n' | grep '/tests$' | sort -u); do
        dir=${dir%/tests}
        echo "${dir//\//_}_tests"
    done
}
for entry in "${folders[@]}"; do
    targets+=($(folder_targets "${entry%%=*}"))
    # The game's end-to-end tests start a handset program: built here only when they run.
    [ "$entry" != game ] || targets+=(game_handset)
done

start=$(date +%s)
# LUMORA_UNITY, when set, is the files per batch (scripts/test.sh sets it for a build without ccache).
cmake --preset tsan ${LUMORA_UNITY:+-DLUMORA_UNITY="$LUMORA_UNITY"} >/dev/null
cmake --build build/tsan -j"$jobs" --target "${targets[@]}"
[ $build_only -eq 0 ] || exit 0
status=0
source scripts/test-entries.sh
# One ctest runs every folder's suites, so that on many processors a folder's last long suite
# runs beside the next folder's. A folder given with a pattern runs the tests that match it, the
# others all their tests: one regular expression for the test main selects both. The run prints
# one line a folder and, at its end, the failed tests with their output, so that a failure stays
# the last thing shown.
log=build/tsan/ctest.log
all_entries=()
tests_regex=()
folder_entries=()
for entry in "${folders[@]}"; do
    folder=${entry%%=*}
    indexes=()
    for target in $(folder_targets "$folder"); do
        indexes+=("build/tsan/tests-index/$target.txt")
    done
    pattern=.
    [ "$entry" = "$folder" ] || pattern=${entry#*=}
    entries=$(test_entries "${indexes[@]}" -- "$pattern")
    if [ -z "$entries" ]; then
        echo "tsan: no test of $folder matches $pattern" >&2
        status=1
        folder_entries+=("")
        continue
    fi
    folder_entries+=("$entries")
    all_entries+=("$entries")
    if [ "$entry" = "$folder" ]; then
        tests_regex+=("^($entries)\\.")
    else
        tests_regex+=("$pattern")
    fi
done
selection=$(IFS='|'; echo "${all_entries[*]}")
regex=
for r in "${tests_regex[@]}"; do
    regex+="${regex:+|}($r)"
done
run_status=0
LUMORA_TEST_REGEX=$regex ctest --test-dir build/tsan -j"$jobs" --output-on-failure -R "^($selection)\$" >"$log" 2>&1 ||
    run_status=1
for i in "${!folders[@]}"; do
    [ -n "${folder_entries[$i]}" ] || continue
    results=$(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*(Passed|Failed|\*\*\*[A-Za-z]+|Not Run).*/\1 \2/p' "$log" |
        awk -v e="^(${folder_entries[$i]})\$" '$1 ~ e { n++; if ($2 == "Passed") p++ } END { printf "%d of %d", p, n }')
    echo "tsan: ${folders[$i]%%=*}: $results suites passed"
done
if [ $run_status -ne 0 ]; then
    status=1
    grep -E -A100 '^The following tests FAILED' "$log" || true
fi
echo "tsan: ${#folders[@]} folders in $(($(date +%s) - start)) s"
if [ $status -ne 0 ] && [ -f "$log" ]; then
    report_failures "$log"
fi
exit $status
