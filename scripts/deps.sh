# Debian packages the project needs, and a helper that installs the missing
# ones. Sourced by run.sh and test.sh.

# What it takes to build and run Kestrova.
KESTROVA_BUILD_PACKAGES=(
    cmake g++ ninja-build pkg-config qt6-base-dev libcanberra-dev libasound2-dev libxcb1-dev
    sound-theme-freedesktop
    iproute2
)

# What the Debian package recommends (dist/package.cmake), which run.sh
# installs too: the colour emoji font, without which the emoji that peers
# send show as empty boxes, and the toolkit's Wayland platform.
KESTROVA_RECOMMENDED_PACKAGES=(fonts-noto-color-emoji qt6-wayland)

# What the tests add: GoogleTest, a virtual X display with a tray host and the
# tools that drive it, clang's sanitizer runtime for the fuzzers, Google
# Benchmark, a font for offscreen text, the tools the process tests use
# to hold a port and watch processes, the validators of the install tree
# (desktop entry, AppStream metadata, manual page), a private session bus
# with a scripted notification service, the accessibility bus and its Python
# client (to read the program as a screen reader does), the reading of the
# tray icon's pixels, and the notification daemon of the screenshots.
KESTROVA_TEST_PACKAGES=(
    libgtest-dev xvfb xauth xdotool x11-utils x11-xserver-utils trayer openbox dbus-x11 clang libclang-rt-14-dev
    libbenchmark-dev fonts-dejavu-core netcat-openbsd procps
    desktop-file-utils appstream man-db groff-base
    nftables dbus-daemon dbus-bin python3-dbus python3-gi at-spi2-core python3-pyatspi gir1.2-atspi-2.0
    imagemagick dunst
)

# What the tests under headless Wayland compositors add: the compositors
# with XWayland, the toolkit's Wayland platform and a virtual keyboard
# (wtype). Installed without what they recommend, which is a whole desktop
# for some (kwin's brings Plasma).
KESTROVA_TEST_PACKAGES_WITHOUT_RECOMMENDS=(weston sway mutter kwin-wayland xwayland qt6-wayland wtype)

# Prints the packages of the arguments that are not installed, one per line.
missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$package"
        fi
    done
}

# Installs the packages of the arguments that are missing, with what they
# recommend unless the first argument is --no-install-recommends. Only root
# installs; anyone else is told the command to run, and the function fails.
ensure_packages() {
    local apt_options=()
    if [[ "${1:-}" == --no-install-recommends ]]; then
        apt_options=(--no-install-recommends)
        shift
    fi
    if ! command -v dpkg-query >/dev/null; then
        echo "This script installs its packages with apt-get and needs Debian or a derivative." >&2
        return 1
    fi
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if (($(id -u) != 0)); then
        echo "Some packages are missing. Install them as root with:" >&2
        echo "  apt-get update && apt-get install -y ${apt_options[*]} ${missing[*]}" >&2
        return 1
    fi
    echo "Installing missing packages: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${apt_options[@]}" "${missing[@]}"
}
