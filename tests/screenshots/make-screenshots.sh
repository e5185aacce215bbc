#!/usr/bin/env bash
# Takes the README's screenshots as a user sees Kestrova: on a virtual X
# display with a window manager (openbox) and a tray host (trayer).
#   tests/screenshots/make-screenshots.sh BUILD_DIRECTORY [OUTPUT_DIRECTORY]
set -euo pipefail
build=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../../docs}")
mkdir -p "$output"
cmake --build "$build" --target kestrova_screenshots
program="$build/tests/screenshots/kestrova_screenshots"
# The process tests' helpers: the display, the window manager, the tray host
# and the clean-up of all three.
source "$(dirname "$0")/../process/lib.bash" "$program"
SCREEN_SIZE=1240x380
start_display
# A desktop colour in place of the bare server's black.
xsetroot -solid '#4a6a8a'
start_window_manager
start_tray
timeout 60 "$program" "$output"
echo "screenshots written to $output"
