#!/usr/bin/env bash
# Loads a 512 x 512 base64+gzip tile map (written by tests/data/tmx/make_maps.py --big) with
# TMXTiledMap::create, and loads and draws the same file with Tiled's tmxrasterizer at one pixel per
# tile (its full size would be a 16384 x 16384 picture).
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_TileMapLoadBench)
source bench/lib/side_by_side.sh
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
python3 tests/data/tmx/make_maps.py --big "$folder" 512
LUMORA_TILE_MAP="$folder/big.tmx" $bin/bench_TileMapLoadBench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$folder" hyperfine --warmup 1 --runs 10 \
    "tmxrasterizer --tilesize 1 $folder/big.tmx $folder/big.png"
