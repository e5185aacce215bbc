#!/usr/bin/env bash
# A live peer on a lossy link, as on a poor Wi-Fi: nftables in B's namespace
# drops a share of the packets each way at random while A writes to B every
# few seconds. At 5 % loss for five minutes B is never given up (the
# conversation never says "<address> left") and every message reads as
# delivered. At 20 % loss for a minute nothing is lost: every message reads
# as delivered once the loss ends, and each time B was given up it was back.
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

count_in_transcript() {
    transcript | grep -cF -- "$1" || true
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
    (($(count_in_transcript "✓ delivered") == SENT))
}

check_loss() {
    local left_before left
    left_before=$(count_in_transcript "$B left")
    write_through_loss "$1" "$2" "$3"
    wait_until 60 rows_are "$B" || fail "$1 % loss: A lists '$(accessibility rows)' after the loss"
    wait_until 60 all_delivered ||
        fail "$1 % loss: $(count_in_transcript "✓ delivered") of $SENT messages read as delivered: $(transcript)"
    left=$(($(count_in_transcript "$B left") - left_before))
    echo "ok: $1 % loss for $2 s: all $SENT messages so far read as delivered; B was given up $left times"
    LEFT=$left
}

SENT=0
start_a_and_b
check_loss 5 300 10
((LEFT == 0)) || fail "at 5 % loss the live peer was given up $LEFT times"
check_loss 20 60 5
(($(count_in_transcript "$B is back") == $(count_in_transcript "$B left"))) ||
    fail "at 20 % loss B was given up and not back: $(transcript)"
