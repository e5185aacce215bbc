#!/usr/bin/env bash
# Instances A (198.51.100.11) and B (.12), each in a network namespace of its
# own on one bridge, scanning .11 to .13, list each other. B's link goes
# down; meanwhile C starts at .13, finds A, and cannot reach B. When B's link
# comes up again, B scans again and lists C within 5 s, in a connection that
# B made, without a second connection to A, which it lists already.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/rescan.bash"

A=11
B=12
C=13

# Prints how many connections B made to A; those A made to B are A's: where B's link was
# down longer than TCP's give-up time, A lost B and dialled it again.
b_to_a() {
    connections "$B" dst "$(address_of "$A"):$PORT" | wc -l
}

check_preconditions
make_hub
add_host "$A"
add_host "$B"
add_host "$C"
start_instance "$A" 11 13
start_instance "$B" 11 13
wait_until 60 lists "$A" "$B" || fail_unless_running "$A" "A does not list B"
wait_until 60 lists "$B" "$A" || fail_unless_running "$B" "B does not list A"
wait_until 30 connects_settled "$B" || fail "B's scan still has connects under way: $(in_host "$B" ss -tn)"
echo "ok: A and B list each other"

in_host "$B" ip link set eth0 down
start_instance "$C" 11 13
wait_until 60 lists "$C" "$A" || fail_unless_running "$C" "C does not list A"
# C's connect to B fails once nobody answers for B's address.
wait_until 30 connects_settled "$C" || fail "C's scan still has connects under way: $(in_host "$C" ss -tn)"
lists "$B" "$C" && fail "B lists C while its link is down"
echo "ok: C started while B's link was down, and found A but not B"

in_host "$B" ip link set eth0 up
wait_until 5 lists "$B" "$C" || fail_unless_running "$B" "B does not list C within 5 s of its link coming up"
dialled "$B" "$C" || fail "B's connection with C is not one that B made: $(connections "$B")"
echo "ok: within 5 s of its link coming up B lists C, in a connection that B made"
(($(b_to_a) <= 1)) || fail "B holds more than one connection it made to A: $(connections "$B")"
echo "ok: B made no second connection to A, which it lists already"
