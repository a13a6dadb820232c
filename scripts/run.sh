#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts lumora with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The build's progress and errors go to standard error, so that lumora's own output stays apart.
scripts/build.sh release >&2
exec build/release/apps/lumora/lumora "$@"
