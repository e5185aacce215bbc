# Helpers of the tests and the benchmark of many peers attacking at once: the
# program in a network namespace of its own, attackers from many addresses on
# one veth in another, and an honest peer in a third, all on one bridge.
# Sourced after lib.bash and netns.bash.

PORT=8765
PREFIX="kestrova$$"
BRIDGE="$PREFIX-bridge"
PROGRAM_NS="$PREFIX-program"
ATTACKER_NS="$PREFIX-attackers"
HONEST_NS="$PREFIX-honest"
PROGRAM_ADDRESS=${SUBNET}10
HONEST_ADDRESS=${SUBNET}240
ATTACKERS_STATUS="$SCRATCH/attackers.status"

# make_siege_network ATTACKER_ADDRESS...
make_siege_network() {
    add_bridge "$BRIDGE"
    add_bridged_host "$BRIDGE" "$PROGRAM_NS" "$PROGRAM_ADDRESS"
    add_bridged_host "$BRIDGE" "$ATTACKER_NS" "$@"
    add_bridged_host "$BRIDGE" "$HONEST_NS" "$HONEST_ADDRESS"
}

# start_attackers MODE ARGUMENT...: peers.py in MODE from the attackers'
# namespace against the program, with the status file ATTACKERS_STATUS
# (given before the addresses, as the modes take it); they hold their
# connections until stop_attackers.
start_attackers() {
    local mode=$1
    shift
    mkfifo "$SCRATCH/attackers.fifo"
    in_namespace "$ATTACKER_NS" python3 "$(dirname "${BASH_SOURCE[0]}")/peers.py" "$mode" \
        "$PROGRAM_ADDRESS" "$PORT" "$@" <"$SCRATCH/attackers.fifo" >"$SCRATCH/attackers.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    exec {ATTACKERS_FD}>"$SCRATCH/attackers.fifo"
}

stop_attackers() {
    if [[ -n "${ATTACKERS_FD:-}" ]]; then
        exec {ATTACKERS_FD}>&-
        ATTACKERS_FD=
    fi
}

# attackers KEY: a value of the attackers' status.
attackers() {
    sed -n "s/^$1=//p" "$ATTACKERS_STATUS" 2>/dev/null
}

attackers_phase_is() {
    [[ "$(attackers phase)" == "$1" ]]
}

# Connects the honest peer and waits until its first message has opened its
# chat window, which is then activated, its message box taking the keys.
start_honest_peer() {
    start_namespace_peer honest "$HONEST_NS" "$PROGRAM_ADDRESS" "$PORT"
    peer_send honest "hello from the honest peer"
    HONEST_WINDOW=$(wait_for 60 client_window "$HONEST_ADDRESS") ||
        fail_unless_alive "no chat window titled $HONEST_ADDRESS opened for the honest peer"
    wait_until 30 activated "$HONEST_WINDOW" || fail "the honest peer's chat window could not be activated"
}

# type_to_honest_peer TEXT: types TEXT and Return into the honest peer's
# chat window, activated first.
type_to_honest_peer() {
    activated "$HONEST_WINDOW" || wait_until 30 activated "$HONEST_WINDOW" ||
        fail_unless_alive "the honest peer's chat window could not be activated"
    xdotool type "$1"
    xdotool key Return
}
