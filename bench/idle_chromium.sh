#!/usr/bin/env bash
# The floor under idle_cpu.sh's web row: Chromium alone, started with the app's own flags (read from
# platform/web/BrowserArguments.cpp) on the same quiet page, with no DevTools client and no app. It
# loads the page itself, rests, and is measured as the row is (bench/idle_tree.py: every process
# it started, those it leaves to pid 1 too), one row per rest. Runs in network and PID namespaces
# of its own; the browser and the page server are pinned alike.
#
#   bench/idle_chromium.sh
#
# LUMORA_IDLE_SECONDS (default 30) sets each rest, LUMORA_IDLE_WINDOWS (default 4) how many follow
# one another, LUMORA_IDLE_START (default 8) the seconds from the start to the first rest,
# LUMORA_IDLE_CPUS (default 0-1) the cores, LUMORA_IDLE_EACH=1 lists each process and its threads.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${LUMORA_IDLE_NETNS:-}" ]; then
    exec env LUMORA_IDLE_NETNS=1 unshare --net --pid --mount-proc --fork "$0" "$@"
fi
trap 'exit 130' INT TERM
ip link set lo up
rest=${LUMORA_IDLE_SECONDS:-30}
pin=(taskset -c "${LUMORA_IDLE_CPUS:-0-1}")
source bench/lib/children.sh

web_port=8765
"${pin[@]}" python3 bench/page_server.py "$web_port" \
    "<html><body style='background:#e02020;font:40px sans-serif'><p>A page at rest</p></body></html>" &
pids+=($!)
helpers=("${pids[@]}")

# The app's flags, but for the DevTools pipe (no client here) and the window it opens none in.
# Adjacent string literals join, as the compiler joins them; comments go first.
mapfile -t flags < <(sed -n '/kFlags\[\] = {/,/^};/p' platform/web/BrowserArguments.cpp | sed 's|//.*||' | tr '\n' ' ' |
    sed 's/"[[:space:]]*"//g' | grep -o '"--[^"]*"' | tr -d '"' |
    grep -v -e '^--remote-debugging-pipe$' -e '^--no-startup-window$')
# As root the app's browser runs without its sandbox, which needs a user of its own.
[ "$(id -u)" != 0 ] || flags=(--no-sandbox "${flags[@]}")
mkdir "$work/profile"
"${pin[@]}" chromium "${flags[@]}" --user-data-dir="$work/profile" "http://127.0.0.1:$web_port/" \
    >"$work/chromium.log" 2>&1 &
browser=$!
pids+=("$browser")
sleep "${LUMORA_IDLE_START:-8}"

printf "%-10s %12s %10s\n" rest "idle CPU" "CPU ms"
for ((window = 0; window < ${LUMORA_IDLE_WINDOWS:-4}; window++)); do
    each=-
    [ -z "${LUMORA_IDLE_EACH:-}" ] || each="$work/each"
    read -r _ tree_ns < <(python3 bench/idle_tree.py measure "$browser" "$rest" "$each" "${helpers[@]}")
    [ "$each" = - ] || sed 's/^/  /' "$each" >&2
    awk -v s="@$((window * rest))" -v t="$tree_ns" -v r="$rest" \
        'BEGIN { printf "%-10s %10.2f %% %10.1f\n", s, 100 * t / 1e9 / r, t / 1e6 }'
done
