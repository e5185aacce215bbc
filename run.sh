#!/usr/bin/env bash
# Builds Kestrova (Release) and starts it from run/, which holds its settings
# file and its three sounds. Installs missing Debian packages first (as root).
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$REPO_DIR/scripts/deps.sh"

BUILD_DIR=build/release
RUN_DIR=run
SETTINGS="$RUN_DIR/settings.Kestrova"

build_release() {
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF
    cmake --build "$BUILD_DIR" -j2 --target kestrova
}

# Reads `ip -4 -o addr show scope global` from standard input and prints the
# first address's first three numbers with a dot behind them ("192.168.1.").
subnet_prefix_from_addresses() {
    awk '$3 == "inet" { split($4, address, "/"); split(address[1], part, ".");
                        print part[1] "." part[2] "." part[3] "."; exit }'
}

# Writes a settings file for this machine's own /24: port 8765, hosts 1 to 254.
write_default_settings() {
    local prefix
    prefix=$(ip -4 -o addr show scope global | subnet_prefix_from_addresses)
    if [[ -z "$prefix" ]]; then
        echo "This machine has no IPv4 network address; write $SETTINGS yourself (see README.md)." >&2
        return 1
    fi
    printf '8765\n1 254\n%s\n' "$prefix" >"$SETTINGS"
    echo "Wrote $SETTINGS: port 8765, hosts ${prefix}1 to ${prefix}254. Edit it to change them."
}

prepare_run_dir() {
    mkdir -p "$RUN_DIR"
    cp res/newClient.wav res/lostClient.wav res/newMsg.wav "$RUN_DIR/"
    if [[ ! -f "$SETTINGS" ]]; then
        write_default_settings
    fi
}

require_display() {
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): Kestrova needs a desktop session." >&2
        return 1
    fi
}

main() {
    cd "$REPO_DIR"
    ensure_packages "${KESTROVA_BUILD_PACKAGES[@]}"
    build_release
    prepare_run_dir
    require_display
    cd "$RUN_DIR"
    exec ../"$BUILD_DIR"/kestrova
}

# Sourcing the script (as its test does) defines the functions without running it.
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    main "$@"
fi
