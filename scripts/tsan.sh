#!/usr/bin/env bash
# Builds the thread-sanitizer preset and runs the threaded folders' tests under it. A data race, a
# lock-order inversion or a thread left running at exit fails the run.
# Usage: scripts/tsan.sh [--build-only] [folder...]   (default: every folder with tests)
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
for folder in "${folders[@]}"; do
    for dir in $(find "$folder" -path '*/tests/*.cpp' -printf '%h\n' | grep '/tests$' | sort -u); do
        dir=${dir%/tests}
        targets+=("${dir//\//_}_tests")
    done
done

start=$(date +%s)
cmake --preset tsan >/dev/null
cmake --build build/tsan -j"$jobs" --target "${targets[@]}"
[ $build_only -eq 0 ] || exit 0
status=0
for folder in "${folders[@]}"; do
    ctest --test-dir "build/tsan/$folder" -j"$jobs" --output-on-failure || status=1
done
echo "tsan: ${#folders[@]} folders in $(($(date +%s) - start)) s"
exit $status
