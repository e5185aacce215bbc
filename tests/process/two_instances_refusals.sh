#!/usr/bin/env bash
# scripts/two-instances.sh refuses, with status 1, a message that says why,
# and no namespace made, where it cannot start its instances safely: on a
# machine whose own address lies in 198.51.100.0/24 (here a namespace with
# such an address stands for the machine), without root, without a display,
# and with a display reached over TCP. The network check itself is tried on a
# table of networks.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"

SCRIPT=$(realpath "$(dirname "$0")/../../scripts/two-instances.sh")

check_network_table() {
    local case network expected
    for case in 198.51.100.7/24:yes 198.51.100.200/25:yes 198.51.0.1/16:yes 0.0.0.0/0:yes \
        198.51.101.1/24:no 198.51.99.255/24:no 192.0.2.2/24:no 10.1.2.3/8:no 198.51.100.1/32:yes; do
        network=${case%:*} expected=${case#*:}
        if meets_documentation_network "$network"; then
            [[ "$expected" == yes ]] || fail "$network was taken to meet 198.51.100.0/24"
        else
            [[ "$expected" == no ]] || fail "$network was not taken to meet 198.51.100.0/24"
        fi
    done
    echo "ok: the networks that meet 198.51.100.0/24 are told from those that do not"
}

# refused WHAT MESSAGE COMMAND...: runs the script under COMMAND (an env or
# namespace wrapper) and fails unless it ended with status 1, said MESSAGE
# and left no namespace of its own.
refused() {
    local what=$1 message=$2 status=0
    shift 2
    "$@" "$SCRIPT" "$KESTROVA" >"$SCRATCH/out" 2>&1 &
    local pid=$!
    wait "$pid" || status=$?
    ((status == 1)) || fail "$what: the script ended with status $status: $(cat "$SCRATCH/out")"
    grep -qF "$message" "$SCRATCH/out" || fail "$what: the script said '$(cat "$SCRATCH/out")'"
    [[ "$(ip netns list)" != *"kestrova-$pid-"* ]] || fail "$what: the script left a namespace: $(ip netns list)"
    echo "ok: refused $what: $(cat "$SCRATCH/out")"
}

# Each case runs in a namespace of the test's own that stands for the
# machine: one with an address in the network, one with none but its
# loopback, so that what other programs do to the machine's own network
# meanwhile (an address of theirs in 198.51.100.0/24) changes no outcome.
check_refusals() {
    local meeting="kestrova$$-meeting" apart="kestrova$$-apart"
    add_namespace "$meeting"
    ip -n "$meeting" link add d0 type veth peer name d1
    ip -n "$meeting" addr add "${SUBNET}9/24" dev d0
    add_namespace "$apart"
    refused "an own address in the network" "${SUBNET}9/24" ip netns exec "$meeting" env DISPLAY=:9
    refused "without root" "needs root" ip netns exec "$apart" \
        setpriv --reuid=65534 --regid=65534 --clear-groups env DISPLAY=:9
    refused "without a display" "No display" ip netns exec "$apart" env -u DISPLAY -u WAYLAND_DISPLAY
    refused "a display over TCP" "over the network" ip netns exec "$apart" env DISPLAY=localhost:10.0
}

check_preconditions
check_network_table
check_refusals
