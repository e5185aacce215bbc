# Helpers of the process tests that run Kestrova in network namespaces of
# their own, addressed in 198.51.100.0/24 (a documentation network), so that
# nothing reaches the machine's own network. Sourced after lib.bash. Every
# namespace that a test adds to NAMESPACES goes at exit, also on failure.

SKIP=77
SUBNET=198.51.100.
NAMESPACES=()

skip() {
    echo "SKIP: $*"
    exit "$SKIP"
}

# Ends whatever still runs in the test's namespaces, then removes them; the
# links in them go with them.
remove_namespaces() {
    local namespace pid
    for namespace in "${NAMESPACES[@]}"; do
        for pid in $(ip netns pids "$namespace" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        ip netns delete "$namespace" 2>/dev/null || true
    done
}
trap 'cleanup; remove_namespaces' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# add_namespace NAME: a new namespace with its loopback up.
add_namespace() {
    ip netns add "$1"
    NAMESPACES+=("$1")
    ip -n "$1" link set lo up
}

ipv4_to_number() {
    local IFS=.
    local -a parts
    read -r -a parts <<<"$1"
    echo $(((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]))
}

# True when the network of ADDRESS/LENGTH and 198.51.100.0/24 share an address,
# that is when they agree on the shorter of their two prefixes.
overlaps_test_subnet() {
    local address=${1%/*} length=${1#*/}
    local shorter=$((length < 24 ? length : 24))
    local mask=$(((0xFFFFFFFF << (32 - shorter)) & 0xFFFFFFFF))
    (($(($(ipv4_to_number "$address") & mask)) == $(($(ipv4_to_number "${SUBNET}0") & mask))))
}

# Skips the test where it cannot make namespaces, or where the machine's own
# addresses meet the test's network.
check_preconditions() {
    local network
    ((EUID == 0)) || skip "making network namespaces needs root"
    for network in $(ip -4 -o addr show | awk '{ print $4 }'); do
        if overlaps_test_subnet "$network"; then
            skip "this machine's address $network overlaps ${SUBNET}0/24, which the test uses"
        fi
    done
}
