#!/usr/bin/env bash
# Writes tests/suite-seconds.txt, each suite's seconds in a ctest log (default: the ci tree's last
# full run). A new tree gives each suite that cost (cmake/LumoraListSuites.cmake), so that ctest
# starts the long ones first even without timings of its own; a suite the file lacks is costed by
# its label and its number of tests.
#   scripts/suite-seconds.sh [build/ci/ctest.log]
set -euo pipefail
cd "$(dirname "$0")/.."
log=${1:-build/ci/ctest.log}
{
    echo "# Made by scripts/suite-seconds.sh from a full run's ctest log: <suite> <seconds>."
    sed -nE 's|^ *[0-9]+/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$|\1 \2|p' "$log" | LC_ALL=C sort
} >tests/suite-seconds.txt
echo "suite-seconds: $(($(wc -l <tests/suite-seconds.txt) - 1)) suites"
