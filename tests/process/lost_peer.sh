#!/usr/bin/env bash
# What the user of A sees, read as a screen reader reads it, when the
# computer of its peer B stops answering, loses its power, or its link goes
# down, and when it is back: A at 198.51.100.11 on a virtual X display, B at
# .12 offscreen, each in a network namespace of its own on one bridge. The
# silence is nftables dropping everything in B's namespace; a power cut is
# B ended while silent and its namespace, with every socket its kernel had,
# removed and made anew. Each time B leaves A's list within the time TCP
# gives a silent peer, the conversation says "<address> left", a message
# typed meanwhile waits, and once B is back it is listed once again by
# itself and the message reads as delivered.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/accessibility.bash"
source "$(dirname "$0")/lost_peer.bash"

check_silence() {
    local fault
    silence_b
    fault=$(date +%s%N)
    type_to_b "typed into the silence"
    wait_until 10 transcript_has "Waiting for $B" ||
        fail "silence: the message does not read as waiting: $(transcript)"
    expect_gone "$fault" 1 silence
    speak_b
    expect_back "$(date +%s%N)" 1 silence
    wait_until 30 transcript_has "✓ delivered (sent again)" 1 ||
        fail "silence: the message typed into it does not read as delivered again: $(transcript)"
    echo "ok: silence: the message typed into it was sent again and reads as delivered"
}

check_power_cuts() {
    local cut fault
    for cut in 1 2; do
        silence_b
        fault=$(date +%s%N)
        kill -KILL "$(pgrep -P "$B_PID")"
        wait_for_exit "$B_PID"
        ip netns delete "$(b_namespace)"
        start_b
        wait_until 60 b_connected || fail "power cut $cut: the restarted B has no connection to A"
        wait_until 60 rows_are "$B" || fail "power cut $cut: A lists '$(accessibility rows)'"
        echo "ok: power cut $cut: A lists the restarted B once, $(seconds_since "$fault") s after the cut"
        check_delivered "after power cut $cut" $((cut + 2))
    done
    echo "ok: power cuts: what A sent to each restarted B reads as delivered"
}

# The counts go on from what the conversation said before: on a slow
# machine a power cut's old connection may have been given up before the
# restarted B was listed, which the conversation says too.
check_link_down() {
    local fault left back again
    left=$(($(occurrences "$B left") + 1))
    back=$(($(occurrences "$B is back") + 1))
    again=$(($(occurrences "✓ delivered (sent again)") + 1))
    in_namespace "$(b_namespace)" ip link set eth0 down
    fault=$(date +%s%N)
    type_to_b "typed while the link is down"
    expect_gone "$fault" "$left" "link down"
    in_namespace "$(b_namespace)" ip link set eth0 up
    expect_back "$(date +%s%N)" "$back" "link down"
    wait_until 30 transcript_has "✓ delivered (sent again)" "$again" ||
        fail "link down: the message typed meanwhile does not read as delivered again: $(transcript)"
    echo "ok: link down: the message typed meanwhile was sent again and reads as delivered"
}

start_a_and_b
check_delivered "before anything happened" 1
check_silence
check_power_cuts
check_link_down
