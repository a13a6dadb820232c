#!/usr/bin/env bash
# A stream of 1280x720 photos to a projector over loopback (SendToDevice::sendImage through the
# dongle transmitter to the fake projector; bench_DonglePhotoLatencyBench's StreamImagesToDongle)
# next to the JPEG encoding alone of the same pictures in the same run. Pictures a second.
source "$(dirname "$0")/lib/row.sh"
bench_programs bench_DonglePhotoLatencyBench

ours=() tool=()
for ((i = 0; i < BENCH_RUNS; i++)); do
    result=$(pinned "$bin/bench_DonglePhotoLatencyBench" --benchmark_format=json \
        --benchmark_filter='StreamImagesToDongle|EncodeAlone')
    ours+=("$(echo "$result" | jq '.benchmarks[] | select(.name | startswith("StreamImagesToDongle")) | .fps')")
    tool+=("$(echo "$result" | jq '.benchmarks[] | select(.name | startswith("EncodeAlone")) | .fps')")
done
row photo_projector "$(median "${ours[@]}")" "$(median "${tool[@]}")" "pictures/s" 0.9
