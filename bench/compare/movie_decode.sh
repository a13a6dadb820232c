#!/usr/bin/env bash
# Decoding a 1280x720, 10 s MPEG-4 clip, every frame popped from the movie player's queue without
# taking its image, next to ffmpeg decoding it alone (`-f null -`, no conversion).
source "$(dirname "$0")/lib/row.sh"
source bench/compare/lib/movie.sh
movie_row movie_decode BM_DecodeOnce
