#!/usr/bin/env bash
# Installs what is missing, builds the ci preset (sanitizers on) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
if ! scripts/format.sh --check >/dev/null 2>&1; then
    echo "test: these files are not formatted (run scripts/format.sh):" >&2
    scripts/format.sh --check 2>&1 | grep -oE '^[^:]+\.(cpp|h|c|hpp)' | sort -u >&2
    exit 1
fi

jobs=${LUMORA_JOBS:-$(nproc)}
scripts/build.sh ci
source scripts/test-services.sh
trap stop_test_services EXIT
start_test_services

status=0
ctest --preset ci -j "$jobs" --output-on-failure --timeout 600 "$@" >build/ci/ctest.log 2>&1 || status=$?
grep -E -A1000 '^(The following tests FAILED|[0-9]+% tests passed)' build/ci/ctest.log || true
if [ $status -ne 0 ]; then
    echo "--- failing output ---" >&2
    grep -vE '^ +[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed' build/ci/ctest.log | tail -n 400 >&2
fi
exit $status
