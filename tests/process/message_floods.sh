#!/usr/bin/env bash
# Two message floods against the program as users run it (the Release build:
# under the sanitizers resident memory says nothing about the program), in a
# network namespace of its own, under a window manager on a virtual X
# display: first lone NULs (empty messages), then messages of 4,095 bytes,
# each as fast as the kernel takes them. The first fills the transcripts'
# budget of 256 MB and holds it full a while; the second comes on top of it,
# so that entries keep giving way while it lasts. Beside them an honest peer
# writes a numbered message every half second. The program's resident
# memory (VmRSS, sampled every second, and its peak, VmHWM) stays within
# 400 MB throughout; the honest peer's window opens, and during each flood
# it closes on Escape and opens again with the next message, so the program
# still answers; the program runs and listens throughout.
#
# Both floods go to one program, one after the other, from two addresses:
# the budget holds for all chat windows together, so the second flood meets
# a budget already filled by the first window, and memory must stay bounded
# while the first window's short entries give way to the second's long ones,
# which a fresh program would not show (nor could a fresh program fill the
# budget with long messages within the test's time: it reads them some fifty
# times slower than empty ones).
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"

if [[ -z "${KESTROVA_RELEASE_BINARY:-}" || ! -x "${KESTROVA_RELEASE_BINARY:-}" ]]; then
    skip "KESTROVA_RELEASE_BINARY does not name the Release build of the program (${KESTROVA_RELEASE_BINARY:-unset})"
fi
# shellcheck disable=SC2034 # the program that start_kestrova_in starts
KESTROVA=$(realpath "$KESTROVA_RELEASE_BINARY")

PORT=8765
RSS_LIMIT_KB=409600
PREFIX="kestrova$$"
BRIDGE="$PREFIX-bridge"
PROGRAM_NS="$PREFIX-program"
HONEST_NS="$PREFIX-honest"
PROGRAM_ADDRESS=${SUBNET}10
HONEST_ADDRESS=${SUBNET}40
RSS_SAMPLES="$SCRATCH/rss"

# name | flooder's address | message size | messages | seconds of sending at
# most | messages read before the honest window's Escape | messages the
# program must have read. Empty messages fill the budget at about 190,000
# (some 1.4 kB of it each), so the first flood fills it and holds it full
# for a while. The second goes on until as many messages of 4,095 bytes as
# fill the budget by themselves (about 30,000) have come, or the time the
# test has left is up.
FLOODS=(
    "empty messages|${SUBNET}30|0|250000|90|190000|250000"
    "messages of 4,095 bytes|${SUBNET}31|4095|30000|180|1000|2000"
)
# Sending ends by this many seconds after the start, so that the test ends
# within the 300 s it is given: what is then on its way is read within a
# second or two.
SENDING_ENDS_BY=250
TEST_STARTED=$(date +%s)

flooder_namespace() {
    echo "$PREFIX-flooder${1##*.}"
}

make_network() {
    local flood address
    add_bridge "$BRIDGE"
    add_bridged_host "$BRIDGE" "$PROGRAM_NS" "$PROGRAM_ADDRESS"
    add_bridged_host "$BRIDGE" "$HONEST_NS" "$HONEST_ADDRESS"
    for flood in "${FLOODS[@]}"; do
        IFS='|' read -r _ address _ <<<"$flood"
        add_bridged_host "$BRIDGE" "$(flooder_namespace "$address")" "$address"
    done
}

# Appends "seconds VmRSS VmHWM" (kB) of the process PID every second, at most
# 400 times, until it ends.
sample_memory() {
    local _ rss hwm
    for _ in $(seq 400); do
        read -r rss hwm < <(awk '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 } END { print rss, hwm }' \
            "/proc/$1/status" 2>/dev/null) || break
        [[ -n "$rss" ]] || break
        echo "$(date +%s) $rss $hwm" >>"$RSS_SAMPLES"
        sleep 1
    done
}

sample_count() {
    wc -l <"$RSS_SAMPLES"
}

more_samples_than() {
    (($(sample_count) > $1))
}

start_program() {
    start_program_scanning_nothing 285
    touch "$RSS_SAMPLES"
    sample_memory "$(kestrova_pid)" &
    BACKGROUND_PIDS+=($!)
    wait_until 10 more_samples_than 0 || fail "the program's memory cannot be read"
    echo "ok: the program listens at $PROGRAM_ADDRESS, resident memory $(tail -n 1 "$RSS_SAMPLES" | awk '{ print $2 }') kB"
}

start_honest_peer() {
    in_namespace "$HONEST_NS" python3 "$(dirname "$0")/peers.py" talk "$PROGRAM_ADDRESS" "$PORT" 0.5 560 \
        "honest message" >"$SCRATCH/honest.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_for 60 client_window "$HONEST_ADDRESS" >/dev/null ||
        fail_unless_alive "no chat window titled $HONEST_ADDRESS opened for the honest peer"
    echo "ok: the honest peer's chat window opened"
}

# flooder VALUE: a value of the running flood's status (bytes, messages, phase).
flooder() {
    sed -n "s/^$1=//p" "$FLOOD_STATUS" 2>/dev/null
}

flood_ended() {
    [[ "$(flooder phase)" == "done" || "$(flooder phase)" == "time bound" ]]
}

# Prints the bytes of the flood still on their way: in the flooder's send
# queue and in the program's receive queue.
flood_queued() {
    local sending receiving
    sending=$(in_namespace "$(flooder_namespace "$FLOOD_ADDRESS")" ss -tnH "( dport = :$PORT )" |
        awk '{ sum += $3 } END { print sum + 0 }')
    receiving=$(in_namespace "$PROGRAM_NS" ss -tnH "( sport = :$PORT and dst $FLOOD_ADDRESS )" |
        awk '{ sum += $2 } END { print sum + 0 }')
    echo $((sending + receiving))
}

# Prints how many of the flood's messages the program has read.
flood_read() {
    local bytes
    bytes=$(flooder bytes)
    echo $(((${bytes:-0} - $(flood_queued)) / (FLOOD_SIZE + 1)))
}

flood_read_at_least() {
    (($(flood_read) >= $1))
}

flood_all_read() {
    flood_ended && (($(flood_queued) == 0))
}

# The honest peer's window closes on Escape while the flood goes on, and its
# next message opens one again.
check_answers() {
    local honest started elapsed_ms unread
    honest=$(wait_for 30 client_window "$HONEST_ADDRESS") ||
        fail_unless_alive "during the flood of $FLOOD_NAME the honest peer has no chat window"
    wait_until 30 activated "$honest" || fail "the honest peer's chat window could not be activated"
    started=$(date +%s%N)
    xdotool key Escape
    wait_until 30 shown_then_hidden "$honest" ||
        fail_unless_alive "during the flood of $FLOOD_NAME the honest peer's window did not close on Escape within 30 s"
    elapsed_ms=$((($(date +%s%N) - started) / 1000000))
    unread=$(flood_queued)
    wait_for 30 client_window "$HONEST_ADDRESS" >/dev/null ||
        fail_unless_alive "after Escape the honest peer's next message opened no window during the flood of $FLOOD_NAME"
    echo "ok: during the flood of $FLOOD_NAME the honest peer's window closed on Escape" \
        "(seen after $elapsed_ms ms, with $unread bytes of the flood still unread) and its next message opened it again"
}

# Prints "start max end" of VmRSS over the samples after line $1, and the
# last VmHWM.
memory_summary() {
    tail -n "+$1" "$RSS_SAMPLES" | awk 'NR == 1 { start = $2 } $2 > max { max = $2 } { end = $2; hwm = $3 }
                                          END { print start, max, end, hwm }'
}

run_flood() {
    local count seconds left escape_after minimum first_sample last_sample start max end hwm taken
    IFS='|' read -r FLOOD_NAME FLOOD_ADDRESS FLOOD_SIZE count seconds escape_after minimum <<<"$1"
    left=$((TEST_STARTED + SENDING_ENDS_BY - $(date +%s)))
    seconds=$((seconds < left ? seconds : left))
    ((seconds > 0)) || fail "no time is left for the flood of $FLOOD_NAME"
    FLOOD_STATUS="$SCRATCH/flood${FLOOD_ADDRESS##*.}.status"
    first_sample=$(sample_count)
    mkfifo "$SCRATCH/flood${FLOOD_ADDRESS##*.}.fifo"
    in_namespace "$(flooder_namespace "$FLOOD_ADDRESS")" python3 "$(dirname "$0")/peers.py" flood \
        "$PROGRAM_ADDRESS" "$PORT" "$FLOOD_SIZE" "$count" "$seconds" "$FLOOD_STATUS" \
        <"$SCRATCH/flood${FLOOD_ADDRESS##*.}.fifo" >"$SCRATCH/flood.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    exec {FLOOD_FD}>"$SCRATCH/flood${FLOOD_ADDRESS##*.}.fifo"

    wait_for 60 client_window "$FLOOD_ADDRESS" >/dev/null ||
        fail_unless_alive "no chat window titled $FLOOD_ADDRESS opened for the flood of $FLOOD_NAME: $(cat "$SCRATCH/flood.log")"
    wait_until 200 flood_read_at_least "$escape_after" ||
        fail_unless_alive "200 s into the flood of $FLOOD_NAME the program has read $(flood_read) of them"
    check_answers
    wait_until $((seconds + 10)) flood_ended || fail "the flooder did not end: $(cat "$SCRATCH/flood.log")"
    wait_until 60 flood_all_read ||
        fail_unless_alive "the flood of $FLOOD_NAME has ended; 60 s on, $(flood_queued) bytes of it are still unread"
    taken=$(flood_read)
    ((taken >= minimum)) ||
        fail "in $(flooder seconds) s of sending the program read $taken $FLOOD_NAME, fewer than $minimum"
    last_sample=$(sample_count)
    wait_until 10 more_samples_than $((last_sample + 2)) || fail_unless_alive "the memory samples stopped"
    check_alive_and_listening "$PROGRAM_NS" "$PORT" "after the flood of $FLOOD_NAME"
    has_client_window "$HONEST_ADDRESS" || fail "the honest peer's chat window is gone after the flood of $FLOOD_NAME"
    exec {FLOOD_FD}>&-

    read -r start max end hwm < <(memory_summary "$first_sample")
    echo "flood of $FLOOD_NAME, $(($(date +%s) - TEST_STARTED)) s into the test:" \
        "$taken read, sent in $(flooder seconds) s ($(flooder phase));" \
        "VmRSS at the start $start kB, at most $max kB, at the end $end kB; VmHWM $hwm kB"
    ((max <= RSS_LIMIT_KB && hwm <= RSS_LIMIT_KB)) ||
        fail "during the flood of $FLOOD_NAME resident memory passed $RSS_LIMIT_KB kB:" \
            "the samples reached $max kB, the peak (VmHWM) $hwm kB"
    echo "ok: the program read the flood of $FLOOD_NAME within $RSS_LIMIT_KB kB of resident memory"
}

check_preconditions
make_network
start_display
start_window_manager
start_program
start_honest_peer
for flood in "${FLOODS[@]}"; do
    run_flood "$flood"
done
read -r start max end hwm < <(memory_summary 1)
((max <= RSS_LIMIT_KB && hwm <= RSS_LIMIT_KB)) ||
    fail "resident memory passed $RSS_LIMIT_KB kB: the samples reached $max kB, the peak (VmHWM) $hwm kB"
echo "ok: resident memory stayed within $RSS_LIMIT_KB kB throughout: at most $max kB in $(sample_count) samples, peak $hwm kB"
