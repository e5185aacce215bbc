#!/usr/bin/env bash
# run.sh writes a settings file for the machine's own /24 when there is none,
# and stops before it installs or builds anything when there is no display.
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
