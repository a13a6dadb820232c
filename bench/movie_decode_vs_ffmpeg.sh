#!/usr/bin/env bash
# Decodes the same 1280x720, 10 s MPEG-4 clip with the movie player's decoder and with
# `ffmpeg -benchmark -i … -f null -`, both pinned to BENCH_CPUS, process start-up counted on neither
# side: the movie_decode row of bench/compare.sh (frames popped without their images, ffmpeg
# decoding alone) and the movie_bgra row (every frame's BGRA image, ffmpeg with -pix_fmt bgra).
exec "$(dirname "$0")/compare.sh" movie_decode movie_bgra
