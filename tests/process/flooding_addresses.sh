#!/usr/bin/env bash
# 100 addresses with 3 connections each flood empty messages at once, as
# fast as the kernel takes them, against the program in a network namespace
# of its own under a window manager on a virtual X display. An honest peer,
# whose chat window opened before the flood, is still served while the
# flood goes on: twenty texts typed into its window one after the other, each
# once the last has arrived, reach it before the flood ends (the order in
# which a peer's messages are shown under a flood is PeerBoundsTest's). The
# flood lasts two minutes; a program that read every connection's share of
# it in one turn took some ten seconds for each text. The program runs and
# listens throughout.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/siege.bash"

mapfile -t FLOOD_ADDRESSES < <(seq -f "$SUBNET%g" 20 119)
FLOOD_SECONDS=120
TYPED=20

flooded_connections() {
    program_connections "$PROGRAM_NS" "$(kestrova_pid)" "( sport = :$PORT and not dst $HONEST_ADDRESS )" |
        wc -l
}

# True when a window of the flood's addresses is shown: one titled with an
# address of the documentation network that is not the honest peer's.
flood_window_shown() {
    xwininfo -root -children | grep -F "\"$SUBNET" | grep -qvF "\"$HONEST_ADDRESS\""
}

flood_reached_program() {
    (($(flooded_connections) == 3 * ${#FLOOD_ADDRESSES[@]})) && flood_window_shown
}

flooding() {
    attackers_phase_is flooding
}

start_flood() {
    start_attackers siege 0 "$FLOOD_SECONDS" "$ATTACKERS_STATUS" 3 "${FLOOD_ADDRESSES[@]}"
    wait_until 60 flooding || fail "the flood did not start: $(cat "$SCRATCH/attackers.log")"
    wait_until 120 flood_reached_program ||
        fail_unless_alive "the program holds $(flooded_connections) of the flood's connections"
    echo "ok: the program holds the flood's $(flooded_connections) connections and shows its messages"
}

check_typing_served() {
    local number
    for number in $(seq "$TYPED"); do
        type_to_honest_peer "typed $number during the flood"
        wait_until 120 peer_got honest "typed $number during the flood|" ||
            fail_unless_alive "typed text $number did not reach the honest peer during the flood"
        flooding || fail "the flood ended before typed text $number of $TYPED reached the honest peer"
    done
    echo "ok: $TYPED texts typed one after the other during the flood reached the honest peer"
}

check_preconditions
make_siege_network "${FLOOD_ADDRESSES[@]}"
start_display
start_window_manager
start_program_scanning_nothing 280
start_honest_peer
start_flood
check_typing_served
check_alive_and_listening "$PROGRAM_NS" "$PORT" "during the flood"
stop_attackers
