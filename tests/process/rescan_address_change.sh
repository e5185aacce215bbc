#!/usr/bin/env bash
# Instances A (198.51.100.11) and B (.12), each in a network namespace of its
# own on one bridge, scanning .11 to .15, list each other. Then B's address
# changes to .15 (added, and .12 removed, as a new lease would): B scans
# again from its new address, so A lists .15 within 5 s, in a connection
# that B made; B does not connect to its own new address. A itself sees no
# change of its network and scans nothing again: it is B's rescan that finds
# it. (A may list the gone .12 until that connection times out.)
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/rescan.bash"

A=11
B=12
NEW_B=15

check_preconditions
make_hub
add_host "$A"
add_host "$B"
# Otherwise removing the primary address would remove the new one with it.
in_host "$B" sysctl -q -w net.ipv4.conf.all.promote_secondaries=1 net.ipv4.conf.eth0.promote_secondaries=1
start_instance "$A" 11 15
start_instance "$B" 11 15
wait_until 60 lists "$A" "$B" || fail_unless_running "$A" "A does not list B"
wait_until 60 lists "$B" "$A" || fail_unless_running "$B" "B does not list A"
# No connect of the first scans may still reach .15 once B has it.
wait_until 30 connects_settled "$A" || fail "A's scan still has connects under way: $(in_host "$A" ss -tn)"
wait_until 30 connects_settled "$B" || fail "B's scan still has connects under way: $(in_host "$B" ss -tn)"
echo "ok: A and B list each other, and their scans are over"

ip -n "$(namespace_of "$B")" -batch - <<BATCH
addr add $(address_of "$NEW_B")/24 dev eth0
addr del $(address_of "$B")/24 dev eth0
BATCH
if ! wait_until 5 lists "$A" "$NEW_B"; then
    fail_unless_running "$A" "A does not list B's new address $(address_of "$NEW_B") within 5 s:" \
        "$(in_host "$A" ss -tn)"
fi
[[ -n "$(connections "$A" src ":$PORT" dst "$(address_of "$NEW_B")")" ]] ||
    fail "A's connection with $(address_of "$NEW_B") is not one that B made: $(connections "$A")"
echo "ok: within 5 s of B's address change A lists $(address_of "$NEW_B"), in a connection that B made"
if [[ -n "$(connections "$B" dst "$(address_of "$NEW_B")")" ]]; then
    fail "B connected to its own new address: $(connections "$B")"
fi
echo "ok: B did not connect to its own new address"
