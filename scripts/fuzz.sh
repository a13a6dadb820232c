#!/usr/bin/env bash
# Builds a libFuzzer target with clang under ASan and UBSan, in a tree of its own (build/fuzz), and
# runs it for the given seconds, seeded with the binary twins of the JSON fixtures. New inputs go to
# build/fuzz/corpus/<target>, crashes to build/fuzz/findings/<target>.
#   scripts/fuzz.sh <target> [seconds] [libFuzzer options...]     targets: uib
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:?usage: scripts/fuzz.sh <target> [seconds] [libFuzzer options...]}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
case "$target" in
    uib) seeds=tests/data/studio/uib ;;
    *)
        echo "fuzz: unknown target $target (known: uib)" >&2
        exit 2
        ;;
esac

scripts/setup.sh
build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DLUMORA_BUILD_TESTS=OFF -DLUMORA_BUILD_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "${target}_fuzz" ${LUMORA_JOBS:+-j "$LUMORA_JOBS"}

corpus="$build/corpus/$target"
findings="$build/findings/$target"
mkdir -p "$corpus" "$findings"
program=$(find "$build" -type f -name "${target}_fuzz" -perm -u+x | head -n 1)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The seeds folder comes second: libFuzzer writes what it finds into the first only.
"$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" "$@" \
    "$corpus" "$build/$seeds"
