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
# Each folder's ctest output goes to a log of its own; the run prints one line a folder and, at its
# end, the failed tests with their output, so that a failure stays the last thing shown.
failed=()
for i in "${!folders[@]}"; do
    entry=${folders[$i]}
    folder=${entry%%=*}
    log="build/tsan/ctest-$i-${folder//\//_}.log"
    selection=()
    if [ "$entry" != "$folder" ]; then
        pattern=${entry#*=}
        indexes=()
        for target in $(folder_targets "$folder"); do
            indexes+=("build/tsan/tests-index/$target.txt")
        done
        entries=$(test_entries "${indexes[@]}" -- "$pattern")
        if [ -z "$entries" ]; then
            echo "tsan: no test of $folder matches $pattern" >&2
            status=1
            continue
        fi
        export LUMORA_TEST_REGEX=$pattern
        selection=(-R "^($entries)\$")
    fi
    folder_start=$(date +%s)
    folder_status=0
    ctest --test-dir "build/tsan/$folder" -j"$jobs" --output-on-failure "${selection[@]}" >"$log" 2>&1 ||
        folder_status=1
    unset LUMORA_TEST_REGEX
    summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (see $log)")
    echo "tsan: $folder: $summary ($(($(date +%s) - folder_start)) s)"
    if [ $folder_status -ne 0 ]; then
        status=1
        failed+=("$log")
        grep -E -A100 '^The following tests FAILED' "$log" || true
    fi
done
echo "tsan: ${#folders[@]} folders in $(($(date +%s) - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
    report_failures "${failed[@]}"
fi
exit $status
