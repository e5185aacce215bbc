#!/usr/bin/env bash
# One address opens 50 connections a second for 20 s, each sending 16 KB of
# NULs and then its FIN, and keeps every one half-closed. The program, in a
# network namespace of its own, keeps at most its 3 open and its 3 closed
# connections of the address listed, closing the oldest for the newest, so
# its sockets, read from /proc/PID/fd, stay within those, its own, the
# honest peer's and the 64 that the listener accepts in one turn before
# they are listed (of all addresses together); a peer at another address
# that comes during the siege is listed and its message opens its chat
# window; and the connections it kept go once their last messages are read,
# while the attacker still holds its end. The program runs and listens
# throughout.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/siege.bash"

SIEGE_ADDRESS=${SUBNET}30
KEPT=6
ACCEPTS_PER_TURN=64

# The program's sockets: its listening socket, its display's and buses' and
# its connections.
sockets_in_use() {
    find "/proc/$(kestrova_pid)/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' 2>/dev/null |
        grep -c '^socket:' || true
}

honest_held() {
    [[ -n "$(program_connections "$PROGRAM_NS" "$(kestrova_pid)" "( sport = :$PORT and dst $HONEST_ADDRESS )")" ]]
}

# Fails when the program holds more sockets than its own, the honest peer's,
# the address's bound and one turn's accepts.
check_sockets_bounded() {
    local in_use
    in_use=$(sockets_in_use)
    ((in_use <= SOCKETS_AT_START + 1 + KEPT + ACCEPTS_PER_TURN)) ||
        fail_unless_alive "under the siege the program holds $in_use sockets, $SOCKETS_AT_START its own at the start"
    ((in_use > MOST_SOCKETS)) && MOST_SOCKETS=$in_use
    return 0
}

start_program() {
    start_program_scanning_nothing 240
    SOCKETS_AT_START=$(sockets_in_use)
    MOST_SOCKETS=$SOCKETS_AT_START
    echo "ok: the program listens at $PROGRAM_ADDRESS with $SOCKETS_AT_START sockets of its own"
}

siege() {
    local guard=$((SECONDS + 120))
    start_attackers halfclose 50 16384 20 "$ATTACKERS_STATUS" "$SIEGE_ADDRESS"
    wait_until 60 attackers_phase_is sieging || fail "the siege did not start: $(cat "$SCRATCH/attackers.log")"
    start_namespace_peer honest "$HONEST_NS" "$PROGRAM_ADDRESS" "$PORT"
    peer_send honest "hello during the siege"
    while ! attackers_phase_is "done" && ((SECONDS < guard)); do
        check_sockets_bounded
        process_gone "$KESTROVA_PID" && fail_unless_alive "during the siege"
        sleep 0.1
    done
    attackers_phase_is "done" || fail "the siege did not end: $(cat "$ATTACKERS_STATUS")"
    (($(attackers opened) >= 100)) || fail "only $(attackers opened) connections of the siege were opened"
    honest_held || fail_unless_alive "the program does not hold the honest peer's connection"
    wait_until 60 has_client_window "$HONEST_ADDRESS" ||
        fail_unless_alive "no chat window titled $HONEST_ADDRESS opened for the honest peer's message"
    echo "ok: of $(attackers opened) half-closed connections from $SIEGE_ADDRESS the program held at most" \
        "$((MOST_SOCKETS - SOCKETS_AT_START)) sockets beside its own at once; the honest peer's message opened its window"
}

all_closed_by_program() {
    [[ "$(attackers closed)" == "$(attackers opened)" ]]
}

check_read_out_go() {
    wait_until 120 all_closed_by_program ||
        fail_unless_alive "of $(attackers opened) half-closed connections the program closed $(attackers closed)"
    (($(sockets_in_use) == SOCKETS_AT_START + 1)) ||
        fail "after the siege the program holds $(sockets_in_use) sockets, $SOCKETS_AT_START of its own and the honest peer's"
    namespace_peer_running honest || fail "the honest peer lost its connection"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the siege"
    stop_attackers
    echo "ok: the half-closed connections it kept went once read; it holds only the honest peer's and its own"
}

check_preconditions
make_siege_network "$SIEGE_ADDRESS"
start_display
start_program
siege
check_read_out_go
