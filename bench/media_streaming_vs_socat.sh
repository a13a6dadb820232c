#!/usr/bin/env bash
# Serves a 200 MB film to the fake projector over loopback (bench_MediaStreamingBench: one read
# request, 32 KiB blocks one in flight) and pipes the same file over a loopback TCP connection
# with socat (1 MiB transfers), a few rounds each, in the same run. Both copies are checked with
# sha256sum; prints the best MB/s of each and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
bench_targets=(bench_MediaStreamingBench)
source bench/lib/side_by_side.sh

rounds=${ROUNDS:-3}
megabytes=${MEGABYTES:-200}
bench=$bin/bench_MediaStreamingBench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
film="$work/film.mp4"
head -c "${megabytes}M" /dev/urandom >"$film"
bytes=$(stat -c %s "$film")
want=$(sha256sum <"$film" | cut -d' ' -f1)

check() {
    local got
    got=$(sha256sum <"$1" | cut -d' ' -f1)
    [ "$got" = "$want" ] || { echo "copy $1 differs from the film" >&2; exit 1; }
    rm -f "$1"
}

best_ours=0
best_socat=0
for ((round = 1; round <= rounds; round++)); do
    ours=$(MEDIA_FILE="$film" MEDIA_OUT="$work/ours" "$bench" --benchmark_format=json |
        jq '.benchmarks[0].MB_per_s')
    check "$work/ours"

    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    socat -b 1048576 -u "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr" "CREATE:$work/theirs" &
    listener=$!
    until ss -ltn "sport = :$port" | grep -q LISTEN; do
        kill -0 "$listener" 2>/dev/null || { echo "socat did not start listening" >&2; exit 1; }
        sleep 0.05
    done
    start=$(date +%s.%N)
    socat -b 1048576 -u "OPEN:$film" "TCP:127.0.0.1:$port"
    wait "$listener"
    end=$(date +%s.%N)
    socat_rate=$(python3 -c "print($bytes / 1e6 / ($end - $start))")
    check "$work/theirs"

    printf 'round %d: ours %.1f MB/s, socat %.1f MB/s\n' "$round" "$ours" "$socat_rate"
    best_ours=$(python3 -c "print(max($ours, $best_ours))")
    best_socat=$(python3 -c "print(max($socat_rate, $best_socat))")
done
printf 'best: ours %.1f MB/s, socat %.1f MB/s, ratio ours/socat %.2f\n' "$best_ours" "$best_socat" \
    "$(python3 -c "print($best_ours / $best_socat)")"
