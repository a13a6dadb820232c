#!/usr/bin/env bash
# Decodes the same 1280x720, 10 s MPEG-4 clip with the movie player's decoder (to BGRA frames) and
# with `ffmpeg -benchmark -i … -pix_fmt bgra -f null -`, both pinned to BENCH_CPUS, process start-up counted on
# neither side: the movie_decode row of bench/compare.sh.
exec "$(dirname "$0")/compare.sh" movie_decode
