#!/usr/bin/env bash
# Formats every tracked C++ file; with --check, only reports the ones that are not formatted.
# The files are shared among LUMORA_JOBS formatters (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.c' '*.hpp' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#files[@]} -eq 0 ] && exit 0
mode=(-i)
[ "${1:-}" != "--check" ] || mode=(--dry-run --Werror)
printf '%s\0' "${files[@]}" | xargs -0 -n 100 -P "${LUMORA_JOBS:-$(nproc)}" "$formatter" "${mode[@]}"
