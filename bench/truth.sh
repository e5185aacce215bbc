#!/usr/bin/env bash
# How long the user of A waits for the truth about a peer B, read from A's
# contact list as a screen reader reads it: from the fault to B's row gone,
# and from B's return to its row back. A and B are the program in network
# namespaces of their own on one bridge (tests/process/lost_peer.bash); the
# faults are nftables dropping everything in B's namespace (silence), B
# ended while silent and its namespace with all its sockets made anew (a
# power cut and restart), B's link down, and B's address changing from .12
# to .15 (the old one given up first, as a new lease does). A measure that did not come within LIMIT seconds reads "not within".
# First the cost at idle: the TCP segments A sends to B over a minute in
# which neither writes (the keepalive probes and the answers to B's).
#
# Needs root. [LIMIT=120] [QUIET=30] bench/truth.sh [PROGRAM]
# (default: the Release build in build/release).
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PROGRAM=${1:-$BENCH_DIR/../build/release/kestrova}
LIMIT=${LIMIT:-120}
QUIET=${QUIET:-30}
set -- "$PROGRAM"
source "$BENCH_DIR/../tests/process/lib.bash"
source "$BENCH_DIR/../tests/process/netns.bash"
source "$BENCH_DIR/../tests/process/accessibility.bash"
source "$BENCH_DIR/../tests/process/lost_peer.bash"

# measure CONDITION...: prints the seconds until the condition holds, with a
# tenth, or "not within LIMIT s".
measure() {
    local start
    start=$(date +%s%N)
    if wait_until "$LIMIT" "$@"; then
        echo "$((($(date +%s%N) - start) / 1000000000)).$(((($(date +%s%N) - start) / 100000000) % 10)) s"
    else
        echo "not within $LIMIT s"
    fi
}

lists_once() {
    rows_are "$1"
}

row() {
    echo "| $1 | $2 | $3 |"
}

silence() {
    local gone back
    silence_b
    gone=$(measure rows_are "")
    sleep "$QUIET"
    speak_b
    back=$(measure rows_are "$B")
    row "silent for $((QUIET)) s and more, then back" "$gone" "$back"
}

power_cut() {
    local listed
    silence_b
    kill -KILL "$(pgrep -P "$B_PID")"
    wait_for_exit "$B_PID" 2>/dev/null || true
    ip netns delete "$(b_namespace)"
    start_b
    listed=$(measure lists_once "$B")
    row "power cut and restart: listed once again" "" "$listed"
}

link_down() {
    local gone back
    in_namespace "$(b_namespace)" ip link set eth0 down
    gone=$(measure rows_are "")
    sleep "$QUIET"
    in_namespace "$(b_namespace)" ip link set eth0 up
    back=$(measure rows_are "$B")
    row "link down for $QUIET s and more, then up" "$gone" "$back"
}

address_change() {
    local moved gone
    in_namespace "$(b_namespace)" ip addr del "$B/24" dev eth0
    in_namespace "$(b_namespace)" ip addr add "${SUBNET}15/24" dev eth0
    moved=$(measure accessibility_rows_hold "${SUBNET}15")
    gone=$(measure lists_once "${SUBNET}15")
    row "address .12 changed to .15: .15 listed / .12 gone" "$gone" "$moved"
}

accessibility_rows_hold() {
    accessibility rows 2>/dev/null | grep -qx "$1"
}

# The segments A sends to B while neither writes, per minute.
idle_cost() {
    in_namespace "$PREFIX-a" nft -f - <<NFT
table inet idle {
    chain out {
        type filter hook output priority 0;
        ip daddr $B tcp flags & (syn | fin | rst) == 0 counter
    }
}
NFT
    sleep 60
    echo
    echo "At idle, A sent B $(in_namespace "$PREFIX-a" nft list table inet idle | sed -n 's/.*packets \([0-9]*\).*/\1/p') TCP segments in 60 s."
}

start_a_and_b
echo "Program: $PROGRAM"
idle_cost
echo
echo "| What happened to B | A's row of B gone after | back after |"
echo "|---|---|---|"
silence
power_cut
link_down
address_change
