#!/usr/bin/env bash
# The program under many attackers at once, as users run it (the Release
# build), on a virtual X display under openbox, in a network namespace of its
# own: first 200 addresses with 3 connections each flooding empty messages
# for FLOOD seconds; then, in a program started afresh, one address opening
# 100 connections a second for SIEGE seconds, each sending 64 KB of NULs and
# its FIN and then held half-closed. Throughout, the user types a probe into
# the chat window of an honest peer every second and the benchmark takes the
# time until the peer has it (the typing delay); it samples the program's
# resident memory and its descriptors, and after the flood the time until
# the program has read everything sent to it.
#
# Needs root. [FLOOD=60] [SIEGE=20] [ATTACKS="flood half_closed_siege"]
# bench/siege.sh [PROGRAM]
# (default: the Release build in build/release).
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PROGRAM=${1:-$BENCH_DIR/../build/release/kestrova}
FLOOD=${FLOOD:-60}
SIEGE=${SIEGE:-20}
ATTACKS=${ATTACKS:-flood half_closed_siege}
set -- "$PROGRAM"
source "$BENCH_DIR/../tests/process/lib.bash"
source "$BENCH_DIR/../tests/process/netns.bash"
source "$BENCH_DIR/../tests/process/siege.bash"
mapfile -t FLOOD_ADDRESSES < <(seq -f "$SUBNET%g" 20 219)
HALF_CLOSING_ADDRESS=${SUBNET}230

# Appends "VmRSS-kB descriptors" of the program every 0.2 s while it runs.
sample_program() {
    local pid=$1
    while [[ -e "/proc/$pid" ]]; do
        echo "$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" \
            "$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)" >>"$SAMPLES"
        sleep 0.2
    done
}

# Types numbered probes until the attackers' phase is PHASE, each once the
# last has reached the honest peer; each delay in ms goes to $DELAYS.
probe_typing_until() {
    local number=0 started
    : >"$DELAYS"
    until attackers_phase_is "$1"; do
        number=$((number + 1))
        type_to_honest_peer "probe $number"
        started=$(date +%s%N)
        wait_until 120 peer_got honest "probe $number|" || true
        echo $((($(date +%s%N) - started) / 1000000)) >>"$DELAYS"
        sleep 1
    done
}

# Prints "median max count" of the delays.
delay_summary() {
    sort -n "$DELAYS" | awk '{ d[NR] = $1 } END { print d[int((NR + 1) / 2)], d[NR], NR }'
}

# Prints the largest value of column $1 of the samples.
sample_max() {
    awk -v c="$1" '$c > max { max = $c } END { print max + 0 }' "$SAMPLES"
}

# start_sampled_program NAME: the program, in a working directory of its own.
start_sampled_program() {
    local dir
    dir=$(new_work_dir "$1")
    printf '%s 1 0 %s\n' "$PORT" "$SUBNET" >"$dir/settings.Kestrova"
    start_kestrova_in "$PROGRAM_NS" "$dir" 900
    wait_for 60 kestrova_pid >/dev/null || fail "the program did not start"
    wait_until 60 listening_in_as "$PROGRAM_NS" "$PORT" "$(kestrova_pid)" || fail_unless_alive "it does not listen"
    SAMPLES=$(mktemp -p "$SCRATCH")
    DELAYS=$(mktemp -p "$SCRATCH")
    sample_program "$(kestrova_pid)" &
    BACKGROUND_PIDS+=($!)
    start_honest_peer
}

end_program() {
    stop_attackers
    kill -TERM "$(kestrova_pid)"
    wait_for_exit "$KESTROVA_PID" || true
    rm -f "$SCRATCH/attackers.fifo" "$SCRATCH/honest.fifo"
}

flood() {
    local median max count
    start_sampled_program flood
    start_attackers siege 0 "$FLOOD" "$ATTACKERS_STATUS" 3 "${FLOOD_ADDRESSES[@]}"
    wait_until 60 attackers_phase_is flooding || fail "the flood did not start: $(cat "$SCRATCH/attackers.log")"
    probe_typing_until "done"
    read -r median max count < <(delay_summary)
    echo "| 200 addresses × 3 connections flooding empty messages, $FLOOD s | typing delay median $median ms, at most $max ms ($count probes) | VmRSS at most $(($(sample_max 1) / 1024)) MiB | descriptors at most $(sample_max 2) |"
    end_program
}

half_closed_siege() {
    local median max count
    start_sampled_program half-closed
    start_attackers halfclose 100 65536 "$SIEGE" "$ATTACKERS_STATUS" "$HALF_CLOSING_ADDRESS"
    wait_until 60 attackers_phase_is sieging || fail "the siege did not start: $(cat "$SCRATCH/attackers.log")"
    probe_typing_until "done"
    read -r median max count < <(delay_summary)
    echo "| one address, 100 half-closed connections of 64 KB a second, $SIEGE s | typing delay median $median ms, at most $max ms ($count probes) | VmRSS at most $(($(sample_max 1) / 1024)) MiB | at most $(sample_max 2), $(attackers closed) of $(attackers opened) connections closed by the program |"
    end_program
}

check_preconditions
make_siege_network "${FLOOD_ADDRESSES[@]}" "$HALF_CLOSING_ADDRESS"
start_display
start_window_manager
echo "| Attack | Typing | Memory | Descriptors |"
echo "|---|---|---|---|"
for attack in $ATTACKS; do
    "$attack"
done
