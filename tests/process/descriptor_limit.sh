#!/usr/bin/env bash
# The program at its descriptor limit: started under a limit of 256 open
# files (soft and hard alike, so raising its soft limit gains nothing), in a
# network namespace of its own at 198.51.100.10, on a virtual X display.
# Attackers in another namespace, from 100 addresses, open 3 connections
# each, at once, each sending a short message, and hold them: more than the
# program can keep. It keeps as many as leave its reserve of descriptors
# free (64 and 2 for each processor, at most a quarter of the limit) and
# closes the rest at once; every address it keeps a connection of gets its
# conversation, no other does, and of those conversations 8 open their
# windows, the pace at which messages may open windows, while the others
# wait unread out of sight (read as a screen reader finds the program's
# windows). At the limit, a second message on every kept connection is
# read. Once the attackers have gone, a new peer at 198.51.100.200 is kept
# and its "hello" reaches its conversation, whether the pace shows it or
# not: nothing was lost to the siege. The program runs and listens
# throughout.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/accessibility.bash"

PORT=8765
LIMIT=256
# The most windows that messages may open by themselves within 30 s.
OPENED_AT_MOST=8
# The reserve counts the processors; which count the program takes (those
# this process may run on, or all online) can differ under a CPU affinity,
# so the reserve is checked against the smaller and the larger. It never
# takes more than a quarter of the limit.
reserve_for() {
    local wanted=$((64 + 2 * $1))
    echo $((wanted < LIMIT / 4 ? wanted : LIMIT / 4))
}
RESERVE=$(reserve_for "$(nproc)")
RESERVE_AT_MOST=$(reserve_for "$(nproc --all)")
PREFIX="kestrova$$"
BRIDGE="$PREFIX-bridge"
PROGRAM_NS="$PREFIX-program"
ATTACKER_NS="$PREFIX-attackers"
PEER_NS="$PREFIX-peer"
PROGRAM_ADDRESS=${SUBNET}10
mapfile -t ATTACKER_ADDRESSES < <(seq -f "$SUBNET%g" 20 119)
CONNECTIONS_PER_ADDRESS=3
PEER_ADDRESS=${SUBNET}200

make_network() {
    add_bridge "$BRIDGE"
    add_bridged_host "$BRIDGE" "$PROGRAM_NS" "$PROGRAM_ADDRESS"
    add_bridged_host "$BRIDGE" "$ATTACKER_NS" "${ATTACKER_ADDRESSES[@]}"
    add_bridged_host "$BRIDGE" "$PEER_NS" "$PEER_ADDRESS"
}

# The established connections the program holds from the attackers.
held_from_attackers() {
    program_connections "$PROGRAM_NS" "$(kestrova_pid)" "( sport = :$PORT and not dst $PEER_ADDRESS )"
}

held_from_attackers_nonempty() {
    [[ -n "$(held_from_attackers)" ]]
}

# Prints the attackers' addresses that hold a connection to the program.
held_addresses() {
    held_from_attackers | awk '{ sub(/:[0-9]+$/, "", $4); print $4 }' | sort -u
}

# Prints the attackers' addresses that a conversation is held with, its
# window shown or not.
attacker_conversations() {
    accessibility frames 2>/dev/null | grep -Fxf <(printf '%s\n' "${ATTACKER_ADDRESSES[@]}") |
        sort -u || true
}

conversations_match_held_addresses() {
    [[ "$(attacker_conversations)" == "$(held_addresses)" ]]
}

# Prints the attackers' addresses that a shown top-level window is titled
# with.
shown_attacker_windows() {
    local address
    for address in "${ATTACKER_ADDRESSES[@]}"; do
        if has_viewable_window "$address"; then
            echo "$address"
        fi
    done | sort -u
}

# Some windows shown, at most as many as the pace lets messages open, each
# of an address the program holds a connection of.
windows_at_the_pace() {
    local shown count
    shown=$(shown_attacker_windows)
    count=$(grep -c . <<<"$shown")
    ((count > 0 && count <= OPENED_AT_MOST)) &&
        [[ -z "$(comm -23 <(echo "$shown") <(held_addresses))" ]]
}

visitor_conversation_holds_hello() {
    accessibility transcript "$PEER_ADDRESS" 2>/dev/null | grep -q hello
}

# True when everything the attackers sent has reached the program and the
# program has read it: nothing in their send queues, nothing in its receive
# queues.
all_read() {
    [[ -z "$(held_from_attackers | awk '$1 != 0')" ]] &&
        [[ -z "$(in_namespace "$ATTACKER_NS" ss -tnH state established "( dport = :$PORT )" | awk '$2 != 0')" ]]
}

visitor_held() {
    [[ -n "$(program_connections "$PROGRAM_NS" "$(kestrova_pid)" "( sport = :$PORT and dst $PEER_ADDRESS )")" ]]
}

start_program() {
    local pid
    start_program_scanning_nothing 240 prlimit --nofile="$LIMIT:$LIMIT"
    pid=$(kestrova_pid)
    grep -Eq "^Max open files +$LIMIT +$LIMIT " "/proc/$pid/limits" ||
        fail "the program does not run under the limit of $LIMIT: $(grep 'open files' "/proc/$pid/limits")"
    OWN_AT_START=$(own_descriptors_in_use)
    echo "ok: the program listens at $PROGRAM_ADDRESS under a limit of $LIMIT descriptors," \
        "$(descriptors_in_use) in use, $OWN_AT_START of them not sockets"
}

check_siege() {
    local total=$((${#ATTACKER_ADDRESSES[@]} * CONNECTIONS_PER_ADDRESS)) held closed in_use own sockets
    hold_until_settled "$ATTACKER_NS" 90 held_from_attackers "$CONNECTIONS_PER_ADDRESS" \
        "${ATTACKER_ADDRESSES[@]}"
    held=$(held_from_attackers | wc -l)
    closed=$(holders closed)
    in_use=$(descriptors_in_use)
    own=$(own_descriptors_in_use)
    sockets=$((in_use - own))
    ((closed > 0)) || fail "the program turned no connection away, holding $held of $total"
    # The reserve is for the program's own needs: a drawing thread that
    # starts after the last connection was taken takes its descriptor from
    # the reserve, as it should, so the sockets are measured against the
    # descriptors the program had of its own before the siege.
    ((LIMIT - sockets - OWN_AT_START >= RESERVE)) ||
        fail "the program left $((LIMIT - sockets - OWN_AT_START)) descriptors for its own needs with $held connections ($sockets sockets, $OWN_AT_START own descriptors before, $own now), fewer than its reserve of $RESERVE"
    # It turns connections away only when the next would break into the
    # reserve, not while it has room to spare.
    ((LIMIT - in_use < RESERVE_AT_MOST + 8)) ||
        fail "the program turned connections away with $((LIMIT - in_use)) descriptors free, holding $held; its reserve is $RESERVE_AT_MOST at most"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "at the limit"
    echo "ok: of $total connections the program holds $held and closed $closed" \
        "(the last $(holders slowest_close_ms) ms after its connect), $in_use of $LIMIT descriptors in use"

    wait_until 90 conversations_match_held_addresses ||
        fail_unless_alive "the attackers' conversations ($(attacker_conversations | wc -l)) are not those of the" \
            "$(held_addresses | wc -l) addresses the program holds connections from; conversations of an address" \
            "without one: $(comm -23 <(attacker_conversations) <(held_addresses) | tr '\n' ' ')"
    wait_until 30 windows_at_the_pace ||
        fail_unless_alive "$(shown_attacker_windows | wc -l) attackers' windows are shown, not 1 to" \
            "$OPENED_AT_MOST of addresses the program holds connections from: $(shown_attacker_windows | tr '\n' ' ')"
    echo "ok: a conversation for each of the $(held_addresses | wc -l) addresses kept, none for the others;" \
        "$(shown_attacker_windows | wc -l) of them shown, the others waiting out of sight"

    holders_command send sent
    (($(holders resent) == held)) || fail "$(holders resent) of $held held connections took a second message"
    wait_until 60 all_read ||
        fail_unless_alive "the program left messages unread at the limit: $(held_from_attackers | awk '$1 != 0' | head -n 3)"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the second messages"
    echo "ok: at the limit the program read $(holders resent) more messages and still listens"
}

check_served_after_siege() {
    holders_command close closed
    wait_until 60 not held_from_attackers_nonempty ||
        fail_unless_alive "the program still holds $(held_from_attackers | wc -l) attacker connections"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the attackers left"
    echo "ok: the attackers have gone, the program holds none of theirs, $(descriptors_in_use) descriptors in use"

    start_namespace_peer visitor "$PEER_NS" "$PROGRAM_ADDRESS" "$PORT"
    wait_until 30 visitor_held || fail_unless_alive "the program did not take the connection from $PEER_ADDRESS"
    peer_send visitor hello
    wait_until 60 visitor_conversation_holds_hello ||
        fail_unless_alive "no conversation with $PEER_ADDRESS holds its message"
    visitor_held || fail_unless_alive "the program closed the connection from $PEER_ADDRESS"
    namespace_peer_running visitor || fail "the peer at $PEER_ADDRESS lost its connection"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the new peer"
    echo "ok: a new peer at $PEER_ADDRESS is kept and its message reached its conversation"
}

check_preconditions
make_network
start_display
start_session_bus
start_accessibility_bus
start_program
check_siege
check_served_after_siege
