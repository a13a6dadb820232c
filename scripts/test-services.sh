# Sourced by test.sh: starts and stops what the tests need beside themselves.
#
# Multicast DNS: a private D-Bus (its own socket, never the machine's bus) and an avahi-daemon
# inside a network namespace that has only loopback, so nothing is announced on or browsed from
# a real network. The tests reach the daemon through DBUS_SYSTEM_BUS_ADDRESS and run only when
# LUMORA_TEST_AVAHI is set. Without root the mDNS tests are skipped; everything else still runs.
#
# Secret Service: a private session bus and a gnome-keyring-daemon serving only secrets, with a
# throw-away login keyring in a temporary folder (never the user's keyrings). The tests reach it
# through DBUS_SESSION_BUS_ADDRESS and use it only when LUMORA_TEST_SECRETS is set.

test_services_dir=""
test_services_netns=""
test_keyring_dir=""

test_services_log() {
    echo "test-services: $*" >&2
}

# Namespaces and folders left by a run that was killed: their pid is gone.
test_services_remove_stale() {
    local ns pid
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E '^lumora-mdns-[0-9]+$'); do
        pid=${ns#lumora-mdns-}
        if ! kill -0 "$pid" 2>/dev/null; then
            ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
            ip netns del "$ns" 2>/dev/null || true
        fi
    done
    local dir
    for dir in /tmp/lumora-keyring-*; do
        [ -d "$dir" ] || continue
        pid=${dir#/tmp/lumora-keyring-}
        pid=${pid%%.*}
        if ! kill -0 "$pid" 2>/dev/null; then
            local f
            for f in "$dir/keyring.pid" "$dir/dbus.pid"; do
                [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
            done
            rm -rf "$dir"
        fi
    done
    for dir in /tmp/lumora-services-*; do
        [ -d "$dir" ] || continue
        pid=${dir#/tmp/lumora-services-}
        pid=${pid%%.*}
        if ! kill -0 "$pid" 2>/dev/null; then
            [ -f "$dir/dbus.pid" ] && kill "$(cat "$dir/dbus.pid")" 2>/dev/null || true
            rm -rf "$dir"
        fi
    done
}

test_services_write_configs() {
    cat >"$test_services_dir/dbus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$test_services_dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
EOF
    cat >"$test_services_dir/avahi-daemon.conf" <<EOF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
ratelimit-interval-usec=0
enable-dbus=yes

[wide-area]
enable-wide-area=no

[publish]
publish-addresses=yes
publish-hinfo=no
publish-workstation=no
publish-domain=no
publish-aaaa-on-ipv4=no
publish-a-on-ipv6=no

[reflector]
enable-reflector=no
EOF
}

test_services_avahi_state() {
    dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
        2>/dev/null | awk '/int32/ {print $2}'
}

test_services_secrets_answer() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}

# Needs no root.
test_services_start_keyring() {
    local tool
    for tool in dbus-daemon dbus-send gnome-keyring-daemon; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            test_services_log "$tool is missing: no Secret Service; its test will be skipped"
            return 0
        fi
    done
    test_keyring_dir=$(mktemp -d "/tmp/lumora-keyring-$$.XXXXXX")
    mkdir -p "$test_keyring_dir/data" "$test_keyring_dir/run"
    chmod 700 "$test_keyring_dir/run"
    dbus-daemon --session --address="unix:path=$test_keyring_dir/session_bus_socket" --nofork --nopidfile \
        >"$test_keyring_dir/dbus.log" 2>&1 &
    echo $! >"$test_keyring_dir/dbus.pid"
    local i
    for i in $(seq 1 50); do
        [ -S "$test_keyring_dir/session_bus_socket" ] && break
        sleep 0.1
    done
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$test_keyring_dir/session_bus_socket"
    printf 'lumora-test' | XDG_DATA_HOME="$test_keyring_dir/data" XDG_RUNTIME_DIR="$test_keyring_dir/run" \
        HOME="$test_keyring_dir" gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$test_keyring_dir/keyring.log" 2>&1 &
    echo $! >"$test_keyring_dir/keyring.pid"
    for i in $(seq 1 100); do
        if test_services_secrets_answer; then
            export LUMORA_TEST_SECRETS=1
            return 0
        fi
        sleep 0.1
    done
    test_services_log "gnome-keyring-daemon did not answer; the Secret Service test will be skipped:"
    cat "$test_keyring_dir/keyring.log" >&2
    return 0
}

test_services_stop_keyring() {
    if [ -n "$test_keyring_dir" ]; then
        local f
        for f in "$test_keyring_dir/keyring.pid" "$test_keyring_dir/dbus.pid"; do
            [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
        done
        rm -rf "$test_keyring_dir"
        test_keyring_dir=""
    fi
    unset LUMORA_TEST_SECRETS DBUS_SESSION_BUS_ADDRESS
}

start_test_services() {
    test_services_remove_stale
    test_services_start_keyring
    if [ "$(id -u)" -ne 0 ]; then
        test_services_log "not root: no avahi-daemon; the mDNS tests will be skipped"
        return 0
    fi
    local tool
    for tool in ip dbus-daemon dbus-send avahi-daemon unshare; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            test_services_log "$tool is missing: no avahi-daemon; the mDNS tests will be skipped"
            return 0
        fi
    done

    test_services_dir=$(mktemp -d "/tmp/lumora-services-$$.XXXXXX")
    chmod 755 "$test_services_dir"
    test_services_write_configs
    dbus-daemon --config-file="$test_services_dir/dbus.conf" --nofork >"$test_services_dir/dbus.log" 2>&1 &
    echo $! >"$test_services_dir/dbus.pid"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$test_services_dir/system_bus_socket"
    local i
    for i in $(seq 1 50); do
        [ -S "$test_services_dir/system_bus_socket" ] && break
        sleep 0.1
    done

    test_services_netns="lumora-mdns-$$"
    ip netns add "$test_services_netns"
    ip -n "$test_services_netns" link set lo up
    # ip netns exec gives the daemon its own mount namespace; a private /run/avahi-daemon keeps its
    # pid file apart from any avahi-daemon of the machine.
    ip netns exec "$test_services_netns" unshare --mount --propagation private sh -c \
        'mkdir -p /run/avahi-daemon && mount -t tmpfs -o mode=0755 tmpfs /run/avahi-daemon &&
         exec avahi-daemon --no-chroot --no-rlimits -f "$1"' sh "$test_services_dir/avahi-daemon.conf" \
        >"$test_services_dir/avahi.log" 2>&1 &

    for i in $(seq 1 100); do
        if [ "$(test_services_avahi_state)" = "2" ]; then
            export LUMORA_TEST_AVAHI=1
            return 0
        fi
        sleep 0.1
    done
    test_services_log "avahi-daemon did not reach the running state:"
    cat "$test_services_dir/avahi.log" >&2
    return 1
}

stop_test_services() {
    test_services_stop_keyring
    if [ -n "$test_services_netns" ]; then
        ip netns pids "$test_services_netns" 2>/dev/null | xargs -r kill 2>/dev/null || true
        local i
        for i in $(seq 1 50); do
            [ -z "$(ip netns pids "$test_services_netns" 2>/dev/null)" ] && break
            sleep 0.1
        done
        ip netns pids "$test_services_netns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
        ip netns del "$test_services_netns" 2>/dev/null || true
        test_services_netns=""
    fi
    if [ -n "$test_services_dir" ]; then
        if [ -f "$test_services_dir/dbus.pid" ]; then
            kill "$(cat "$test_services_dir/dbus.pid")" 2>/dev/null || true
        fi
        rm -rf "$test_services_dir"
        test_services_dir=""
    fi
    unset LUMORA_TEST_AVAHI DBUS_SYSTEM_BUS_ADDRESS
}
