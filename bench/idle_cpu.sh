#!/usr/bin/env bash
# What the app costs while nothing happens, screen by screen: the release program in a window on
# Xvfb, a fresh home for each screen, reached by clicks as a person would, then left alone. For
# each screen: the share of one core the app and every process it started used over the rest (the
# browser's processes too, and any its tree left behind: bench/idle_tree.py), the share of the
# app's own process alone, their CPU time in ms, the time from SIGTERM to its exit, and the
# machine's load (the one-minute average when the rest ends). Processes of the app's tree still
# there 2 s after its exit are named on standard error and ended, so that no row pays for another.
#
# Everything runs in network and PID namespaces of its own (root, or `unshare` allowed): loopback
# and one veth pair, so that discovery broadcasts, the game's LAN pings and the web page stay
# inside it; the script is the first process, so what the app's processes leave behind is its own. The web page comes from a loopback HTTP server named as cloudHost. The game's lobby is
# shown by lumora_game_demo of the same build, which opens the game as the Game tile does (the tile
# itself needs a receiver that offers the game); it ends by itself, so it has no quit time. The table
# row is a host's Black Jack table waiting for players, on a receiver: lumora_fake_receivers --game
# (a dongle that offers the game) in a network namespace of its own at the veth's other end, reached
# by the Lumora button, the receiver, the Game tile and Host; it is measured once the receiver has a
# picture of the table; the dice row is the same for a host's Liar's Dice table, and the tile row is
# the lobby as the Game tile opens it on that receiver (its connection to the receiver counted too,
# which the lobby row has not). The release tree has no test programs: LUMORA_IDLE_RECEIVERS names
# one (default build/ci's); without it those rows say so instead of measuring. The web row measures
# only a page that is shown: after the Web tile the script takes pictures of the screen until most
# of it is the page's colour, for at most LUMORA_IDLE_WEB_WAIT seconds (default 90; a loaded
# machine starts Chromium slowly), and says so instead of measuring when it is not.
# Multicast DNS is left out (a system bus that is not there). OpenAL Soft's null driver stands in
# for a sound card (it mixes in real time as one does), unless ALSOFT_DRIVERS says otherwise.
#
#   bench/idle_cpu.sh [build/release]
#
# LUMORA_IDLE_SECONDS (default 30) sets the rest; LUMORA_IDLE_WINDOWS=N rests N times in a row,
# a row each, the last one the screen's (how the rest settles); LUMORA_IDLE_SCREENS (e.g. "guide
# lobby") picks screens; LUMORA_IDLE_SHOTS=DIR keeps a picture of each screen as measured;
# LUMORA_IDLE_CPUS (default 0-1) pins the program, the X server and the web server alike (taskset);
# LUMORA_IDLE_EACH=1 lists each process's CPU time over the rest in ms and its threads' (standard
# error); LUMORA_IDLE_TRACE=1 traces the script.
set -euo pipefail
[ -z "${LUMORA_IDLE_TRACE:-}" ] || set -x
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/release}
[[ "$build" = /* ]] || build="$root/$build"
program="$build/apps/lumora/lumora"
rest=${LUMORA_IDLE_SECONDS:-30}
screens=${LUMORA_IDLE_SCREENS:-guide options grid web music lobby tile table dice}
receivers=${LUMORA_IDLE_RECEIVERS:-$root/build/ci/tests/support/receivers/lumora_fake_receivers}
cpus=${LUMORA_IDLE_CPUS:-0-1}
shots=${LUMORA_IDLE_SHOTS:-}

if [ -z "${LUMORA_IDLE_NETNS:-}" ]; then
    if [ ! -x "$program" ] || [ ! -x "$build/apps/lumora/lumora_game_demo" ]; then
        echo "no programs in $build: LUMORA_JOBS=3 scripts/build.sh release" >&2
        exit 1
    fi
    exec env LUMORA_IDLE_NETNS=1 unshare --net --pid --mount-proc --fork "$0" "$@"
fi
# The first process of its namespace takes no signal it has no handler for.
trap 'exit 130' INT TERM

ip link set lo up
ip link add bench0 type veth peer name bench1
# With a broadcast address: the app looks for receivers there.
ip addr add 10.77.0.1/24 brd + dev bench0
ip link set bench0 up
ip route add default dev bench0

source bench/lib/children.sh
pin=(taskset -c "$cpus")

display=:$((90 + RANDOM % 100))
"${pin[@]}" Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

# Every path answers one quiet page.
web_port=8765
"${pin[@]}" python3 bench/page_server.py "$web_port" \
    "<html><body style='background:#e02020;font:40px sans-serif'><p>A page at rest</p></body></html>" &
pids+=($!)

# The window's points (1024 x 768) of what each screen's clicks hit.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep "${3:-2}"
}

# The screens: each leaves the program on the screen named.
reach_guide() { :; }
reach_options() { :; }
reach_grid() {
    click 512 380 2 # the options screen's Demo
    click 512 431 4 # the warning's OK
}
reach_web() {  # the grid's Web tile, then the page
    reach_grid
    click 705 131 0
    local waited=0
    until page_shown; do
        if [ "$waited" -ge "${LUMORA_IDLE_WEB_WAIT:-90}" ]; then
            return 1
        fi
        sleep 2
        waited=$((waited + 2))
    done
    echo "web: the page showed ${waited}-$((waited + 2)) s after the Web tile" >&2
}
reach_music() { reach_grid; click 318 131 4; }  # the grid's Music tile
reach_lobby() { sleep 4; }  # the game opens its lobby by itself
reach_tile() {
    click 512 302 5 # the options screen's Lumora: the receivers found
    click 512 80 8  # the first receiver, the grid with a Game tile
    click 781 131 8 # the Game tile, the lobby
}
# A host's table of the game whose Host button is at x, once the receiver has a new picture.
reach_host() {
    reach_tile
    local pictures waited=0
    pictures=$(grep -c '^picture ' "$work/receivers.out" || true)
    click "$1" 527 0 # the game's Host: the table, on the TV too
    until [ "$(grep -c '^picture ' "$work/receivers.out" || true)" -gt "$pictures" ]; do
        if [ "$waited" -ge 30 ]; then
            return 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
}
reach_table() { reach_host 208; } # Black Jack
reach_dice() { reach_host 512; }  # Liar's Dice

# The receiver of the table row, in a namespace of its own behind the veth's other end.
start_receivers() {
    unshare --net --fork sleep infinity &
    pids+=($!)
    local holder=$! inner=
    for _ in $(seq 50); do
        inner=$(pgrep -P "$holder" | head -1 || true)
        [ -n "$inner" ] && break
        sleep 0.1
    done
    pids+=("$inner") # unshare waits for it and ignores SIGTERM
    ip link set bench1 netns "$inner"
    nsenter --net="/proc/$inner/ns/net" sh -c 'ip link set lo up
        ip addr add 10.77.0.2/24 brd + dev bench1
        ip link set bench1 up
        ip route add default dev bench1'
    nsenter --net="/proc/$inner/ns/net" "${pin[@]}" "$receivers" --game --secret bench >"$work/receivers.out" 2>&1 &
    pids+=($!)
    receivers_pid=$!
    sleep 1
}

# True when most of the screen is the page's colour (#e02020, as the page server sends it).
page_shown() {
    import -window root "$work/shown.png" 2>/dev/null || return 1
    local share
    share=$(convert "$work/shown.png" -fuzz 3% -fill black +opaque '#e02020' -fill white -opaque '#e02020' \
        -format '%[fx:mean]' info:)
    awk -v s="$share" 'BEGIN { exit !(s > 0.3) }'
}

# A row of the table: screen, the tree's and the app's ns over the rest, SIGTERM and exit times, load.
row() {
    awk -v s="$1" -v t="$2" -v o="$3" -v r="$rest" -v a="$4" -v b="$5" -v l="$6" \
        'BEGIN { q = b == "" ? "-" : sprintf("%.2f", b - a)
        printf "%-8s %10.2f %% %10.2f %% %10.1f %8s %6s\n", s, 100 * t / 1e9 / r, 100 * o / 1e9 / r, t / 1e6, q, l }'
}

printf "%-8s %12s %12s %10s %8s %6s\n" screen "idle CPU" "app alone" "CPU ms" "quit s" load
for screen in $screens; do
    home="$work/home-$screen"
    mkdir -p "$home/Documents" "$home/Library/Preferences"
    cat >"$home/config.json" <<EOF
{"cloudHost": "127.0.0.1:$web_port", "vendorString": "lumora", "discoverySecret": "bench",
 "wifiInterface": "bench0", "gameBroadcastAddress": "10.77.0.255", "idiom": "pad",
 "screenWidth": 1024, "screenHeight": 768, "screenScale": 1}
EOF
    if [ "$screen" != guide ]; then
        echo '{"kZKGettingStartInstalled":true}' >"$home/Library/Preferences/com.zorkon.lumora.json"
    fi
    run=("$program")
    name='^Lumora$'
    if [ "$screen" = tile ] || [ "$screen" = table ] || [ "$screen" = dice ]; then
        if [ ! -x "$receivers" ]; then
            printf "%-8s %s\n" "$screen" "no $receivers (LUMORA_IDLE_RECEIVERS): not measured"
            continue
        fi
        [ -n "${receivers_pid:-}" ] || start_receivers
    fi
    if [ "$screen" = lobby ]; then
        run=("$build/apps/lumora/lumora_game_demo" $((rest + 30)))
        name='^Lumora game$'
    fi
    helpers=("${pids[@]}") # the X server, the page server, the receivers
    "${pin[@]}" env LUMORA_HOME="$home" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" \
        ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" "${run[@]}" >"$work/$screen.out" 2>&1 &
    app=$!
    pids+=("$app")
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "$screen: no window" >&2
        kill "$app" 2>/dev/null || true
        continue
    fi
    sleep 3
    if ! "reach_$screen"; then
        printf "%-8s %s\n" "$screen" "not reached (no page, or no table on the receiver): not measured"
        [ -z "$shots" ] || { mkdir -p "$shots"; import -window root "$shots/$screen.png"; }
        kill -TERM "$app"
        wait "$app" 2>/dev/null || true
        continue
    fi
    sleep 2
    if [ -n "$shots" ]; then
        mkdir -p "$shots"
        import -window root "$shots/$screen.png"
    fi
    said=$work/$screen.out
    # Earlier rests of the same screen, each a row of its own ("web@30" began 30 s into the rest).
    for ((window = 1; window < ${LUMORA_IDLE_WINDOWS:-1}; window++)); do
        read -r app_ns tree_ns < <(python3 bench/idle_tree.py measure "$app" "$rest" - "${helpers[@]}")
        row "$screen@$(((window - 1) * rest))" "$tree_ns" "$app_ns" "" "" "$(cut -d' ' -f1 /proc/loadavg)"
    done
    read -r app_ns tree_ns < <(python3 bench/idle_tree.py measure "$app" "$rest" \
        "$([ -n "${LUMORA_IDLE_EACH:-}" ] && echo "$work/$screen.each" || echo -)" "${helpers[@]}")
    if [ -n "${LUMORA_IDLE_EACH:-}" ]; then
        sed 's/^/  /' "$work/$screen.each" >&2
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    # The shell's own clock: starting date(1) after the wait would count its start-up too.
    start=$EPOCHREALTIME
    kill -TERM "$app"
    wait "$app" 2>/dev/null || true
    end=$EPOCHREALTIME
    [ "$screen" != lobby ] || end=
    sleep 2
    left=$(python3 bench/idle_tree.py left "${helpers[@]}")
    if [ -n "$left" ]; then
        echo "$screen: left behind 2 s after the exit: $left" >&2
        ps -o pid=,args= -p "${left// /,}" | cut -c1-160 >&2 || true
        kill -KILL $left 2>/dev/null || true
    fi
    if [ -n "$shots" ]; then
        cp "$said" "$shots/$screen.out"
    fi
    row "$screen" "$tree_ns" "$app_ns" "$start" "$end" "$load"
done
