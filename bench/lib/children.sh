# A work folder and the background children a bench script started: both go when it exits.
#   source bench/lib/children.sh; some-program & pids+=($!); … "$work"/…
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    # A browser left behind may still write in its profile for a while.
    for _ in 1 2 3 4 5; do
        rm -rf "$work" 2>/dev/null && break
        sleep 1
    done
}
trap cleanup EXIT
