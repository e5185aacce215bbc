#!/usr/bin/env bash
# One address opens 500 connections at once and holds them, each sending a
# short message; the program, in a network namespace of its own, keeps 3 of
# them and closes the rest at once, so one host cannot fill its contact
# list or its descriptors. The listen queue takes such a burst whole: its
# length is the system's maximum (SOMAXCONN, 4096). A peer at another
# address is still kept, and its message opens a chat window titled with its
# address. The program runs and listens throughout.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"

PORT=8765
BURST=500
KEPT_PER_ADDRESS=3
SOMAXCONN=4096
PREFIX="kestrova$$"
BRIDGE="$PREFIX-bridge"
PROGRAM_NS="$PREFIX-program"
FLOODER_NS="$PREFIX-flooder"
PEER_NS="$PREFIX-peer"
PROGRAM_ADDRESS=${SUBNET}10
FLOODER_ADDRESS=${SUBNET}30
PEER_ADDRESS=${SUBNET}40

make_network() {
    add_bridge "$BRIDGE"
    add_bridged_host "$BRIDGE" "$PROGRAM_NS" "$PROGRAM_ADDRESS"
    add_bridged_host "$BRIDGE" "$FLOODER_NS" "$FLOODER_ADDRESS"
    add_bridged_host "$BRIDGE" "$PEER_NS" "$PEER_ADDRESS"
    # The kernel cuts a listen queue to this ceiling. Set here rather than
    # left to the kernel's default (128 before Linux 5.4), so that a queue of
    # SOMAXCONN shows the program asked for the system's maximum.
    in_namespace "$PROGRAM_NS" sysctl -q -w net.core.somaxconn="$SOMAXCONN"
}

# held_from ADDRESS: the established connections the program holds from ADDRESS.
held_from() {
    program_connections "$PROGRAM_NS" "$(kestrova_pid)" "( sport = :$PORT and dst $1 )"
}

held_from_flooder() {
    held_from "$FLOODER_ADDRESS"
}

visitor_held() {
    [[ -n "$(held_from "$PEER_ADDRESS")" ]]
}

# Prints the length of the program's listen queue (ss shows it as the
# listening socket's Send-Q).
listen_queue_length() {
    in_namespace "$PROGRAM_NS" ss -ltnH "sport = :$PORT" | awk '{ print $3 }'
}

start_program() {
    start_program_scanning_nothing 240
    [[ "$(listen_queue_length)" == "$SOMAXCONN" ]] ||
        fail "the listen queue holds $(listen_queue_length) connections, not $SOMAXCONN"
    echo "ok: the program listens at $PROGRAM_ADDRESS with a queue of $SOMAXCONN connections"
}

check_burst() {
    local held closed
    hold_until_settled "$FLOODER_NS" 60 held_from_flooder "$BURST" "$FLOODER_ADDRESS"
    held=$(held_from_flooder | wc -l)
    closed=$(holders closed)
    ((held == KEPT_PER_ADDRESS && closed == BURST - KEPT_PER_ADDRESS)) ||
        fail "of $BURST connections from $FLOODER_ADDRESS the program holds $held and closed $closed;" \
            "it keeps $KEPT_PER_ADDRESS from one address"
    wait_until 60 has_client_window "$FLOODER_ADDRESS" ||
        fail_unless_alive "the messages of the connections kept opened no chat window titled $FLOODER_ADDRESS"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the burst"
    echo "ok: of $BURST connections from $FLOODER_ADDRESS the program holds $held, whose messages opened" \
        "its chat window, and closed $closed (the last $(holders slowest_close_ms) ms after its connect)"
}

check_other_peer_served() {
    start_namespace_peer visitor "$PEER_NS" "$PROGRAM_ADDRESS" "$PORT"
    wait_until 30 visitor_held || fail_unless_alive "the program did not take the connection from $PEER_ADDRESS"
    peer_send visitor "hello from another address"
    wait_until 60 has_client_window "$PEER_ADDRESS" ||
        fail_unless_alive "no chat window titled $PEER_ADDRESS opened for its message"
    visitor_held || fail_unless_alive "the program closed the connection from $PEER_ADDRESS"
    namespace_peer_running visitor || fail "the peer at $PEER_ADDRESS lost its connection"
    (($(held_from_flooder | wc -l) == KEPT_PER_ADDRESS)) ||
        fail "the program now holds $(held_from_flooder | wc -l) connections from $FLOODER_ADDRESS"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the other peer"
    echo "ok: a peer at $PEER_ADDRESS is kept beside them and its message opened its chat window"
}

check_preconditions
make_network
start_display
start_program
check_burst
check_other_peer_served
