#!/usr/bin/env bash
# Decoding a 1280x720, 10 s MPEG-4 clip and taking every frame's BGRA image from the movie player's
# queue, next to ffmpeg decoding it to BGRA (`-pix_fmt bgra -f null -`).
source "$(dirname "$0")/lib/row.sh"
source bench/compare/lib/movie.sh
movie_row movie_bgra BM_DecodeToImagesOnce -pix_fmt bgra
