# shellcheck shell=sh
# The default settings file for this machine's own /24 network: port 8765,
# hosts 1 to 254. Plain sh, sourced by run.sh and by kestrova-start, the
# launcher of the desktop menu, so that both write the same file.

# Reads `ip -4 -o addr show scope global` from standard input and prints the
# first address's first three numbers with a dot behind them ("192.168.1.").
subnet_prefix_from_addresses() {
    awk '$3 == "inet" { split($4, address, "/"); split(address[1], part, ".");
                        print part[1] "." part[2] "." part[3] "."; exit }'
}

# Prints the interface that the default route goes through; nothing where
# there is no default route.
default_route_interface() {
    ip -4 route show default | awk '{ for (i = 1; i < NF; i++) if ($i == "dev") { print $(i + 1); exit } }'
}

# Prints the prefix of this machine's network: that of the interface the
# default route goes through, so that a container or VPN bridge listed
# before it is passed over; without a default route (or an address on its
# interface), that of the first network address.
machine_subnet_prefix() {
    interface=$(default_route_interface)
    prefix=
    if [ -n "$interface" ]; then
        prefix=$(ip -4 -o addr show dev "$interface" scope global | subnet_prefix_from_addresses)
    fi
    if [ -z "$prefix" ]; then
        prefix=$(ip -4 -o addr show scope global | subnet_prefix_from_addresses)
    fi
    echo "$prefix"
}

# write_default_settings FILE: writes FILE for this machine's network and
# says so; fails, writing nothing, when the machine has no network address.
write_default_settings() (
    prefix=$(machine_subnet_prefix)
    if [ -z "$prefix" ]; then
        echo "This machine has no IPv4 network address; write $1 yourself:" \
            "the port, the first and the last host number and the subnet prefix." >&2
        return 1
    fi
    printf '8765\n1 254\n%s\n' "$prefix" >"$1"
    echo "Wrote $1: port 8765, hosts ${prefix}1 to ${prefix}254. Edit it to change them."
)
