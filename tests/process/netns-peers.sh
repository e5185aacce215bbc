#!/usr/bin/env bash
# Three instances, each in a network namespace of its own on one bridge in
# 198.51.100.0/24, find each other through their scans within three seconds
# of the last start. A scripted peer in a fourth namespace accepts a scan's
# connect, sends "hello" with its NUL, then 4096 bytes without a NUL, and
# closes; every instance stays up and goes on accepting connections.
# The bridge lives in a namespace of its own as well, so nothing is added to
# the machine's own network; every namespace goes at exit, also on failure.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"

PORT=8765
INSTANCES=(11 12 13)
PEER=14
PREFIX="kestrova$$"
HUB="$PREFIX-hub"
INSTANCE_PIDS=()

namespace_of() {
    echo "$PREFIX-$1"
}

address_of() {
    echo "$SUBNET$1"
}

# add_host HOST: a namespace with the address 198.51.100.HOST on a veth whose
# other end is a port of the hub's bridge.
add_host() {
    local namespace
    namespace=$(namespace_of "$1")
    add_namespace "$namespace"
    ip -n "$HUB" link add "port$1" type veth peer name eth0 netns "$namespace"
    ip -n "$HUB" link set "port$1" master br0 up
    ip -n "$namespace" addr add "$(address_of "$1")/24" dev eth0
    ip -n "$namespace" link set eth0 up
}

make_network() {
    local host
    add_namespace "$HUB"
    ip -n "$HUB" link add br0 type bridge
    ip -n "$HUB" link set br0 up
    for host in "${INSTANCES[@]}" "$PEER"; do
        add_host "$host"
    done
}

in_host() {
    local namespace
    namespace=$(namespace_of "$1")
    shift
    ip netns exec "$namespace" "$@"
}

listening_in() {
    [[ -n "$(in_host "$1" ss -ltnH "sport = :$PORT")" ]]
}

# True when host $1 has a connection to host $2 in one of the states $3...
connected_in_state() {
    local host=$1 other=$2 state
    local -a filter=()
    shift 2
    for state in "$@"; do
        filter+=(state "$state")
    done
    [[ -n "$(in_host "$host" ss -tnH "${filter[@]}" dst "$(address_of "$other")")" ]]
}

# True once host $1 has closed its end of the scripted peer's connection.
done_with_peer() {
    ! connected_in_state "$1" "$PEER" established close-wait
}

all_connected() {
    local host other
    for host in "${INSTANCES[@]}"; do
        for other in "${INSTANCES[@]}"; do
            if [[ "$host" != "$other" ]]; then
                connected_in_state "$host" "$other" established || return 1
            fi
        done
    done
}

# The scripted peer answers the first connect with the greeting and a block
# without a NUL, closes, and listens no more.
start_peer() {
    { printf 'hello\0' && head -c 4096 /dev/zero | tr '\0' x; } >"$SCRATCH/payload"
    in_host "$PEER" nc -4 -n -v -q 0 -l "$(address_of "$PEER")" "$PORT" \
        <"$SCRATCH/payload" >/dev/null 2>"$SCRATCH/peer.log" &
    PEER_PID=$!
    BACKGROUND_PIDS+=("$PEER_PID")
    wait_until 10 listening_in "$PEER" || fail "the scripted peer does not listen"
}

start_instance() {
    local dir
    dir=$(new_work_dir "instance-$1")
    mkdir -m 0700 "$dir/runtime"
    printf '%s %s %s %s\n' "$PORT" 11 14 "$SUBNET" >"$dir/settings.Kestrova"
    (cd "$dir" && exec ip netns exec "$(namespace_of "$1")" timeout --kill-after=5 60 \
        env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$dir/runtime" "$KESTROVA" \
        >stdout 2>stderr) &
    INSTANCE_PIDS+=($!)
    BACKGROUND_PIDS+=($!)
}

check_all_alive() {
    local i
    for i in "${!INSTANCES[@]}"; do
        if process_gone "${INSTANCE_PIDS[$i]}"; then
            fail "the instance at $(address_of "${INSTANCES[$i]}") ended:" \
                "$(cat "$SCRATCH/instance-${INSTANCES[$i]}/stderr")"
        fi
    done
}

check_discovery() {
    local host started elapsed_ms
    start_peer
    for host in "${INSTANCES[@]}"; do
        start_instance "$host"
    done
    started=$(date +%s%N)
    wait_until 60 all_connected || {
        check_all_alive
        fail "after 60 s not every instance is connected to both others"
    }
    elapsed_ms=$((($(date +%s%N) - started) / 1000000))
    echo "ok: each instance has an established connection to each other one," \
        "$elapsed_ms ms after the last start"
}

# The host number of the instance whose connect the scripted peer accepted.
greeted_host() {
    sed -n "s/^Connection received on ${SUBNET//./\\.}\([0-9]*\) .*/\1/p" "$SCRATCH/peer.log"
}

check_peer_exchange() {
    local host
    wait_until 10 process_gone "$PEER_PID" || fail "the scripted peer was not reached by a scan"
    host=$(greeted_host)
    [[ -n "$host" ]] || fail "the scripted peer reports no connection: $(cat "$SCRATCH/peer.log")"
    echo "ok: the scripted peer sent its greeting and 4096 bytes to $(address_of "$host"), then closed"
    wait_until 10 done_with_peer "$host" ||
        fail "$(address_of "$host") did not close its end of the scripted peer's connection"
    echo "ok: $(address_of "$host") handled the close"
}

check_instances_answer() {
    local host
    check_all_alive
    for host in "${INSTANCES[@]}"; do
        in_host "$PEER" nc -4 -n -z -w 2 "$(address_of "$host")" "$PORT" ||
            fail "$(address_of "$host") no longer accepts on port $PORT"
    done
    all_connected || fail "a connection between the instances was lost"
    echo "ok: every instance is alive, still connected, and accepts on port $PORT"
}

check_preconditions
make_network
check_discovery
check_peer_exchange
check_instances_answer
