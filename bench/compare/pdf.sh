#!/usr/bin/env bash
# Every page of a text PDF at 96 dpi: ours (bench_pdf_pages: open, then each page to an image)
# next to `pdftoppm -r 96` writing the same pages as PPM files (to /dev/shm). Pages a second.
source "$(dirname "$0")/lib/row.sh"
source "$(dirname "$0")/lib/document.sh"
bench_programs bench_pdf_pages

out=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$out"' EXIT
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    ours+=("$(LUMORA_BENCH_PDF="$pdf" pinned "$bin/bench_pdf_pages" --benchmark_format=json \
        --benchmark_min_time=1 | jq '.benchmarks[0].items_per_second')")
    s=$(seconds pinned pdftoppm -r 96 "$pdf" "$out/page")
    tool+=("$(echo "$pages / $s" | bc -l)")
done
row pdf "$(median "${ours[@]}")" "$(median "${tool[@]}")" "pages/s" 0.9
