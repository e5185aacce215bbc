#!/usr/bin/env bash
# Instance A holds two addresses, 198.51.100.11 and .12, on its network
# namespace's eth0 and scans .11 to .15; instance Z at .13 scans nothing.
# A's scan connects to .13 (which it lists), .14 (where nobody is) and .15
# (whose host does not run Kestrova yet), and to neither of its own
# addresses: it does not list itself. Once A also holds .14, and W has
# started at .15, the network change makes A scan again: it lists W, and
# connects to nothing else, not to .14 either.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/rescan.bash"

A=11
A_TOO=12
Z=13
ABSENT=14
W=15

# fail_if_self_listed WHEN: fails when A holds a connection to an address of
# its own.
fail_if_self_listed() {
    local own
    for own in "$A" "$A_TOO" "$ABSENT"; do
        if lists "$A" "$own"; then
            fail "$1: A lists its own address $(address_of "$own"): $(connections "$A")"
        fi
    done
}

check_preconditions
make_hub
add_host "$A" "$A_TOO"
add_host "$Z"
add_host "$W"
start_instance "$Z" 1 0
start_instance "$A" 11 15
wait_until 60 lists "$A" "$Z" || fail_unless_running "$A" "A does not list Z"
(($(connects_started "$A") == 3)) || fail "A's scan started $(connects_started "$A") connects, not 3"
fail_if_self_listed "after the scan"
echo "ok: A's scan connected to .$Z, .$ABSENT and .$W alone, and A does not list itself"

# The connect to .14 must have failed before A takes that address.
wait_until 30 connects_settled "$A" || fail "A's scan still has connects under way: $(in_host "$A" ss -tn)"
start_instance "$W" 1 0
in_host "$A" ip addr add "$(address_of "$ABSENT")/24" dev eth0
wait_until 5 lists "$A" "$W" || fail_unless_running "$A" "A did not scan again when it took a third address"
(($(connects_started "$A") == 4)) || fail "A has started $(connects_started "$A") connects, not 4"
fail_if_self_listed "after the rescan"
echo "ok: the rescan connected to W alone, not to A's new address"
