#!/usr/bin/env bash
# A live peer on a lossy link, as on a poor Wi-Fi: nftables in B's namespace
# drops a share of the packets each way at random while A writes to B every
# few seconds. At 5 % loss for a minute B is never given up (the
# conversation never says "<address> left") and every message reads as
# delivered. At 20 % loss for a minute nothing is lost: every message reads
# as delivered once the loss ends, and each time B was given up it was back.
# Then B restarts ten times into 20 % loss: each time the two end up with a
# connection that both hold, never one that only one side lists.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/accessibility.bash"
source "$(dirname "$0")/lost_peer.bash"

lose() {
    in_namespace "$(b_namespace)" nft -f - <<NFT
table inet loss {
    chain in { type filter hook input priority 0; numgen random mod 100 < $1 drop; }
    chain out { type filter hook output priority 0; numgen random mod 100 < $1 drop; }
}
NFT
}

# write_through_loss PERCENT SECONDS EVERY: for SECONDS of that loss, A
# writes to B every EVERY seconds. The pauses set the pace of the writing;
# what came of it is looked at afterwards.
write_through_loss() {
    local start
    lose "$1"
    start=$(date +%s)
    while (($(date +%s) - start < $2)); do
        type_to_b "at $1 % loss, $(date +%s)"
        SENT=$((SENT + 1))
        sleep "$3"
    done
    in_namespace "$(b_namespace)" nft delete table inet loss
}

all_delivered() {
    (($(occurrences "✓ delivered") == SENT))
}

check_loss() {
    local left_before left
    left_before=$(occurrences "$B left")
    write_through_loss "$1" "$2" "$3"
    wait_until 60 rows_are "$B" || fail "$1 % loss: A lists '$(accessibility rows)' after the loss"
    wait_until 60 all_delivered ||
        fail "$1 % loss: $(occurrences "✓ delivered") of $SENT messages read as delivered: $(transcript)"
    left=$(($(occurrences "$B left") - left_before))
    echo "ok: $1 % loss for $2 s: all $SENT messages so far read as delivered; B was given up $left times"
    LEFT=$left
}

# True when B holds an established connection to A that A holds too.
pair_established() {
    local local_port
    local_port=$(in_namespace "$(b_namespace)" ss -tnH state established dst "$A" |
        awk '{ split($3, end, ":"); print end[2] }' | first_line)
    [[ -n "$local_port" ]] &&
        [[ -n "$(in_namespace "$PREFIX-a" ss -tnH state established dst "$B:$local_port")" ]]
}

check_lossy_starts() {
    local start
    for start in $(seq 1 "$2"); do
        kill -KILL "$(pgrep -P "$B_PID")"
        wait_for_exit "$B_PID"
        ip netns delete "$(b_namespace)"
        start_b
        lose "$1"
        wait_until 60 pair_established ||
            fail "start $start at $1 % loss: B and A hold no connection that both list"
        in_namespace "$(b_namespace)" nft delete table inet loss
    done
    wait_until 30 rows_are "$B" || fail "after the lossy starts A lists '$(accessibility rows)'"
    echo "ok: $2 starts of B at $1 % loss each ended with a connection that both hold"
}

SENT=0
start_a_and_b
check_loss 5 60 5
((LEFT == 0)) || fail "at 5 % loss the live peer was given up $LEFT times"
check_loss 20 60 5
(($(occurrences "$B is back") == $(occurrences "$B left"))) ||
    fail "at 20 % loss B was given up and not back: $(transcript)"
check_lossy_starts 20 10
