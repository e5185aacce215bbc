#!/usr/bin/env bash
# run.sh writes a settings file for the machine's own /24 when there is none,
# and stops before it installs or builds anything when there is no display;
# with one, it installs what the Debian package recommends too.
# Checked on its functions alone, with the address list given: the program is
# not built or started here.
set -euo pipefail
source "$(dirname "$0")/../../run.sh"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# `ip -4 -o addr show scope global` output | expected prefix
CASES=(
    "2: eth0    inet 192.168.1.23/24 brd 192.168.1.255 scope global eth0|192.168.1."
    "3: wlan0    inet 10.0.5.7/16 brd 10.0.255.255 scope global dynamic wlan0
4: eth1    inet 192.168.1.2/24 brd 192.168.1.255 scope global eth1|10.0.5."
    "5: enp1s0    inet 172.16.200.9/12 scope global enp1s0|172.16.200."
    "|"
)

for entry in "${CASES[@]}"; do
    addresses=${entry%|*}
    expected=${entry##*|}
    actual=$(printf '%s' "$addresses" | subnet_prefix_from_addresses)
    [[ "$actual" == "$expected" ]] || fail "prefix of \"$addresses\": \"$actual\", expected \"$expected\""
done
echo "ok: subnet prefixes"

# The addresses and routes of a machine, as `ip -4 -o addr show` and `ip -4
# route show default` print them; `ip` answers from them, an address query
# with "dev NAME" with that interface's lines only.
ip() {
    case "$*" in
        "-4 route show default") printf '%s' "$ROUTES" ;;
        "-4 -o addr show dev "*) printf '%s\n' "$ADDRESSES" | awk -v dev="$6" '$2 == dev' ;;
        *) printf '%s' "$ADDRESSES" ;;
    esac
}

BRIDGE_FIRST="3: docker0    inet 172.17.0.1/16 brd 172.17.255.255 scope global docker0
4: wlan0    inet 192.168.1.23/24 brd 192.168.1.255 scope global dynamic wlan0
5: tun0    inet 10.8.0.6/24 scope global tun0"
# routes | addresses | expected prefix
NETWORK_CASES=(
    "default via 192.168.1.1 dev wlan0 proto dhcp metric 600|$BRIDGE_FIRST|192.168.1."
    "default via 10.8.0.1 dev tun0
default via 192.168.1.1 dev wlan0 metric 600|$BRIDGE_FIRST|10.8.0."
    "|$BRIDGE_FIRST|172.17.0."
    "default dev ppp0 scope link|$BRIDGE_FIRST|172.17.0."
    "default via 192.168.1.1 dev wlan0|2: eth0    inet 192.168.1.23/24 scope global eth0|192.168.1."
    "||"
)
for entry in "${NETWORK_CASES[@]}"; do
    IFS='|' read -r -d '' ROUTES ADDRESSES expected <<<"$entry" || true
    expected=${expected%$'\n'}
    actual=$(machine_subnet_prefix)
    [[ "$actual" == "$expected" ]] ||
        fail "network of routes \"$ROUTES\" and addresses \"$ADDRESSES\": \"$actual\", expected \"$expected\""
done
unset -f ip
echo "ok: the network is that of the default route's interface, else the first address's"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
SETTINGS="$scratch/settings.Kestrova"

ip() {
    echo "2: eth0    inet 192.168.7.40/24 brd 192.168.7.255 scope global eth0"
}
write_default_settings "$SETTINGS" >"$scratch/said"
[[ "$(cat "$SETTINGS")" == $'8765\n1 254\n192.168.7.' ]] || fail "settings written: $(cat "$SETTINGS")"
grep -q "$SETTINGS" "$scratch/said" || fail "run.sh did not say that it wrote the settings"
echo "ok: settings for the machine's own /24"

rm "$SETTINGS"
ip() {
    true
}
if write_default_settings "$SETTINGS" 2>"$scratch/said"; then
    fail "settings written for a machine without an address"
fi
[[ ! -e "$SETTINGS" ]] || fail "a settings file was written for a machine without an address"
grep -q "no IPv4 network address" "$scratch/said" || fail "run.sh did not say why it wrote nothing"
echo "ok: no settings without an address"

ensure_packages() {
    echo "packages" >>"$scratch/steps"
}
build_release() {
    echo "build" >>"$scratch/steps"
}
if (DISPLAY='' WAYLAND_DISPLAY='' main) 2>"$scratch/said"; then
    fail "run.sh went on without a display"
fi
[[ ! -e "$scratch/steps" ]] || fail "run.sh without a display still did: $(cat "$scratch/steps")"
grep -q "No display" "$scratch/said" || fail "run.sh did not say that it needs a display: $(cat "$scratch/said")"
echo "ok: no install or build without a display"

# The packages that dist/package.cmake has the Debian package recommend.
recommended_by_package() {
    sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "\(.*\)")$/\1/p' "$(dirname "$0")/../../dist/package.cmake" |
        tr -d ' ' | tr ',' '\n'
}

# run.sh's main, in a subshell that ends where it would install, so that it
# never goes on to build or start the program.
ensure_packages() {
    printf '%s\n' "$@" >"$scratch/packages"
    exit 0
}
(DISPLAY=:99 main) 2>/dev/null
[[ -s "$scratch/packages" ]] || fail "run.sh asked for no packages"
[[ -n "$(recommended_by_package)" ]] || fail "no recommended packages found in dist/package.cmake"
missing=$(comm -23 <(recommended_by_package | sort) <(sort "$scratch/packages"))
[[ -z "$missing" ]] || fail "run.sh does not install what the package recommends: $missing"
echo "ok: run.sh installs what the package recommends: $(recommended_by_package | paste -sd " ")"
