#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts lumora with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release >/dev/null
exec build/release/apps/lumora/lumora "$@"
