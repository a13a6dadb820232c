#!/usr/bin/env bash
# Runs every fuzz target once over each file of its seed folder (no fuzzing), three targets at a
# time: a target that no longer builds, or a seed that now crashes, leaks or hangs, fails. The list
# has one target a line: name=program=seed folder (written by fuzz/CMakeLists.txt).
set -uo pipefail
list=${1:?usage: replay-seeds.sh <fuzz-targets.txt>}

replay() {
    local name=${1%%=*} rest=${1#*=}
    local program=${rest%%=*} seeds=${rest#*=}
    local files
    mapfile -t files < <(find "$seeds" -maxdepth 1 -type f | sort)
    if [ ${#files[@]} -eq 0 ]; then
        echo "$name: no seeds in $seeds"
        return 1
    fi
    local output
    if output=$("$program" -timeout=10 -rss_limit_mb=2048 "${files[@]}" 2>&1); then
        echo "$name: ${#files[@]} seeds"
    else
        printf '%s\n' "$output" | tail -n 40
        echo "$name: FAILED over $seeds"
        return 1
    fi
}
export -f replay
grep -v '^$' "$list" | xargs -d '\n' -P 3 -I{} bash -c 'replay "$@"' _ {}
