#!/usr/bin/env bash
# A stream of 1280x720 photos to a projector over loopback (SendToDevice::sendImage through the
# dongle transmitter to the fake projector; bench_DonglePhotoLatencyBench's StreamImagesToDongle)
# next to the JPEG encoding alone of the same pictures in the same run. Pictures a second.
# Each side takes well under a second, so both run 3 x BENCH_RUNS times, interleaved at random;
# the row gives the medians.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_DonglePhotoLatencyBench

result=$(pinned "$bin/bench_DonglePhotoLatencyBench" --benchmark_format=json \
    --benchmark_filter='StreamImagesToDongle|EncodeAlone' --benchmark_repetitions="$((3 * BENCH_RUNS))" \
    --benchmark_enable_random_interleaving=true)
median_of() { echo "$result" | jq "[.benchmarks[] | select(.run_type == \"iteration\" and (.name | startswith(\"$1\"))) | .fps] | sort | .[length / 2 | floor]"; }
ours=("$(median_of StreamImagesToDongle)")
tool=("$(median_of EncodeAlone)")
row photo_projector "$(median "${ours[@]}")" "$(median "${tool[@]}")" "pictures/s" 0.9
