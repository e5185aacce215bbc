#!/usr/bin/env bash
# Builds Kestrova (Release) and starts it from run/, which holds its settings
# file and its three sounds. Installs missing Debian packages first (as root),
# those the Debian package recommends among them.
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$REPO_DIR/scripts/deps.sh"
source "$REPO_DIR/dist/default-settings.sh"
source "$REPO_DIR/scripts/release-build.sh"

BUILD_DIR=build/release
RUN_DIR=run
SETTINGS="$RUN_DIR/settings.Kestrova"

prepare_run_dir() {
    mkdir -p "$RUN_DIR"
    cp res/newClient.wav res/lostClient.wav res/newMsg.wav "$RUN_DIR/"
    if [[ ! -f "$SETTINGS" ]]; then
        write_default_settings "$SETTINGS"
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
    require_display || return 1
    ensure_packages "${KESTROVA_BUILD_PACKAGES[@]}" "${KESTROVA_RECOMMENDED_PACKAGES[@]}"
    build_release "$BUILD_DIR"
    prepare_run_dir
    cd "$RUN_DIR"
    exec ../"$BUILD_DIR"/kestrova
}

# Sourcing the script (as its test does) defines the functions without running it.
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
    main "$@"
fi
