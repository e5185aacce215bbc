# shellcheck shell=bash
# 198.51.100.0/24, a network kept for documentation, on which Kestrova's
# instances in network namespaces of their own meet without reaching a real
# network. Sourced by scripts/two-instances.sh and by the process tests.

DOCUMENTATION_PREFIX=198.51.100.

ipv4_to_number() {
    local IFS=.
    local -a parts
    read -r -a parts <<<"$1"
    echo $(((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]))
}

# True when the network ADDRESS/LENGTH and 198.51.100.0/24 share an address,
# that is when they agree on the shorter of their two prefixes.
meets_documentation_network() {
    local address=${1%/*} length=${1#*/}
    local shorter=$((length < 24 ? length : 24))
    local mask=$(((0xFFFFFFFF << (32 - shorter)) & 0xFFFFFFFF))
    (($(($(ipv4_to_number "$address") & mask)) == $(($(ipv4_to_number "${DOCUMENTATION_PREFIX}0") & mask))))
}

# Prints the first of this machine's own networks that meets 198.51.100.0/24,
# and fails when none does.
machine_network_meeting_documentation_network() {
    local network
    for network in $(ip -4 -o addr show | awk '{ print $4 }'); do
        if meets_documentation_network "$network"; then
            echo "$network"
            return 0
        fi
    done
    return 1
}
