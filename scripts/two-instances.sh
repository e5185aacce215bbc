#!/usr/bin/env bash
# Starts two Kestrova instances on this desktop that find each other and chat,
# for trying the program on one machine. Two instances cannot share a port on
# one machine, so each runs in a network namespace of its own: the two are
# joined by a virtual cable (a veth pair) and addressed 198.51.100.1 and
# 198.51.100.2, in a network kept for documentation, so that nothing they do
# reaches a real network. Both show their windows on the current display
# (and use the session bus and the sound service), whose sockets are files
# that every network namespace reaches. Once both have ended (Escape in each
# contact window, or Ctrl+C here), the namespaces go.
#
#   sudo scripts/two-instances.sh [path/to/kestrova]
#
# Making network namespaces needs root. Started through sudo, the instances
# run as the user who called sudo; started by root itself, as root. Without a
# path, the program is build/release/kestrova (what ./run.sh builds), or else
# the installed kestrova.
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REPO_DIR/scripts/documentation-network.sh"

SUBNET=$DOCUMENTATION_PREFIX
HOSTS=(1 2)
PORT=8765
NAMESPACE_PREFIX="kestrova-$$"
NAMESPACES=()
INSTANCE_PIDS=()
WORK_DIR=

fail() {
    echo "$*" >&2
    exit 1
}

usage() {
    sed -n 's/^#   //p' "${BASH_SOURCE[0]}"
}

find_program() {
    if [[ -n "${1:-}" ]]; then
        [[ -x "$1" ]] || fail "$1 is not a program that can be run."
        realpath "$1"
    elif [[ -x "$REPO_DIR/build/release/kestrova" ]]; then
        echo "$REPO_DIR/build/release/kestrova"
    elif command -v kestrova >/dev/null; then
        command -v kestrova
    else
        fail "No kestrova found: run ./run.sh first, or name the program."
    fi
}

check_machine() {
    local network
    ((EUID == 0)) || fail "Making network namespaces needs root: run it as sudo $0"
    command -v ip >/dev/null || fail "The ip command (package iproute2) is missing."
    if network=$(machine_network_meeting_documentation_network); then
        fail "This machine's address $network lies in ${SUBNET}0/24, which this script uses; it stops."
    fi
}

# The display must be reached through a socket file: a display reached over
# TCP (such as ssh -X's localhost:10) is out of a namespace's reach.
check_display() {
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        fail "No display (DISPLAY and WAYLAND_DISPLAY are empty): run it from a desktop session."
    fi
    if [[ -n "${DISPLAY:-}" && "$DISPLAY" != :* && "$DISPLAY" != unix:* && -z "${WAYLAND_DISPLAY:-}" ]]; then
        fail "The display $DISPLAY is reached over the network, which the namespaces cannot reach."
    fi
}

add_namespace() {
    ip netns add "$1"
    NAMESPACES+=("$1")
    ip -n "$1" link set lo up
}

# Two namespaces, each with one end of a veth pair as its eth0. Nothing is
# added to the machine's own network.
make_network() {
    local first="$NAMESPACE_PREFIX-${HOSTS[0]}" second="$NAMESPACE_PREFIX-${HOSTS[1]}" host
    add_namespace "$first"
    add_namespace "$second"
    ip -n "$first" link add eth0 type veth peer name eth0 netns "$second"
    for host in "${HOSTS[@]}"; do
        ip -n "$NAMESPACE_PREFIX-$host" addr add "$SUBNET$host/24" dev eth0
        ip -n "$NAMESPACE_PREFIX-$host" link set eth0 up
    done
}

# Sets RUN_AS (the user the instances run as), RUN_HOME and RUN_RUNTIME_DIR.
choose_user() {
    RUN_AS=root
    if [[ -n "${SUDO_USER:-}" && "$SUDO_USER" != root ]]; then
        RUN_AS=$SUDO_USER
    fi
    RUN_HOME=$(getent passwd "$RUN_AS" | cut -d: -f6)
    RUN_RUNTIME_DIR=${XDG_RUNTIME_DIR:-}
    if [[ "$RUN_AS" != root && -z "$RUN_RUNTIME_DIR" && -d "/run/user/$(id -u "$RUN_AS")" ]]; then
        RUN_RUNTIME_DIR="/run/user/$(id -u "$RUN_AS")"
    fi
}

# A working directory for each instance: its settings file (the port, hosts 1
# and 2, the prefix 198.51.100.) and the three sounds.
prepare_work_dirs() {
    local host dir
    WORK_DIR=$(mktemp -d /tmp/kestrova-two-instances.XXXXXX)
    for host in "${HOSTS[@]}"; do
        dir="$WORK_DIR/$SUBNET$host"
        mkdir "$dir"
        printf '%s\n%s %s\n%s\n' "$PORT" "${HOSTS[0]}" "${HOSTS[1]}" "$SUBNET" >"$dir/settings.Kestrova"
        cp "$REPO_DIR"/res/*.wav "$dir/" 2>/dev/null || true
    done
    chown -R "$RUN_AS:$(id -gn "$RUN_AS")" "$WORK_DIR"
}

# start_instance HOST: the program in its namespace and working directory,
# as RUN_AS, in the background.
start_instance() {
    local host=$1 runtime=()
    if [[ -n "$RUN_RUNTIME_DIR" ]]; then
        runtime=(XDG_RUNTIME_DIR="$RUN_RUNTIME_DIR")
    fi
    (cd "$WORK_DIR/$SUBNET$host" &&
        exec ip netns exec "$NAMESPACE_PREFIX-$host" \
            setpriv --reuid="$(id -u "$RUN_AS")" --regid="$(id -g "$RUN_AS")" --init-groups \
            env -u XDG_RUNTIME_DIR "${runtime[@]}" HOME="$RUN_HOME" USER="$RUN_AS" LOGNAME="$RUN_AS" \
            "$PROGRAM") &
    INSTANCE_PIDS+=($!)
    echo "$SUBNET$host: network namespace $NAMESPACE_PREFIX-$host, process $!"
}

# Ends the instances that still run, then removes the namespaces and the
# working directories.
clean_up() {
    local pid namespace
    for pid in "${INSTANCE_PIDS[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${INSTANCE_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    for namespace in "${NAMESPACES[@]}"; do
        ip netns delete "$namespace" 2>/dev/null || true
    done
    if [[ -n "$WORK_DIR" ]]; then
        rm -rf "$WORK_DIR"
    fi
}

wait_for_instances() {
    local i status
    for i in "${!INSTANCE_PIDS[@]}"; do
        status=0
        wait "${INSTANCE_PIDS[$i]}" || status=$?
        echo "$SUBNET${HOSTS[$i]} ended with status $status."
    done
    INSTANCE_PIDS=()
}

main() {
    local host
    if [[ "${1:-}" == -h || "${1:-}" == --help ]]; then
        usage
        return 0
    fi
    check_machine
    check_display
    PROGRAM=$(find_program "${1:-}")
    choose_user
    trap clean_up EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    make_network
    prepare_work_dirs
    echo "Starting $PROGRAM twice, as $RUN_AS, on port $PORT, in $WORK_DIR:"
    for host in "${HOSTS[@]}"; do
        start_instance "$host"
    done
    echo "Each lists the other within a few seconds. Escape in both contact windows," \
        "or Ctrl+C here, ends them; then the namespaces go."
    wait_for_instances
}

main "$@"
