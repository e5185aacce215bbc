#!/usr/bin/env bash
# Takes the README's screenshots on a virtual X display:
#   tests/screenshots/make-screenshots.sh BUILD_DIRECTORY [OUTPUT_DIRECTORY]
set -euo pipefail
build=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../../docs}")
mkdir -p "$output"
cmake --build "$build" --target kestrova_screenshots
program="$build/tests/screenshots/kestrova_screenshots"
runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1100x480x24" \
    env QT_QPA_PLATFORM=xcb timeout 60 "$program" "$output"
echo "screenshots written to $output"
