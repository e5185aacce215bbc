#!/usr/bin/env bash
# Takes a screenshot of a chat window holding two own and two peer entries,
# on a virtual X display of its own: bench/transcript-screenshot.sh [OUT.png]
# (default: build/release/chat-window.png).
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BENCH_BUILD_DIR:-$REPO_DIR/build/release}
LOCK=/tmp/kestrova-build.lock
OUTPUT=${1:-$BUILD_DIR/chat-window.png}
XVFB_PID=
RUNTIME_DIR=
DISPLAY_NAME=

cleanup() {
    if [[ -n $XVFB_PID ]]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    if [[ -n $RUNTIME_DIR ]]; then rm -rf "$RUNTIME_DIR"; fi
}
trap cleanup EXIT

build() {
    flock "$LOCK" cmake -S "$REPO_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKESTROVA_BENCH=ON -DKESTROVA_TESTS=OFF >&2
    flock "$LOCK" cmake --build "$BUILD_DIR" -j2 --target kestrova_chat_screenshot >&2
}

# Starts Xvfb on the first free display number from 90 on and waits (at most
# ten seconds) until its socket is there; sets DISPLAY_NAME.
start_display() {
    local number
    for number in $(seq 90 120); do
        [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
        Xvfb ":$number" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        if timeout 10 bash -c "until [[ -S /tmp/.X11-unix/X$number ]]; do sleep 0.1; done"; then
            DISPLAY_NAME=":$number"
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    done
    echo "no free X display" >&2
    return 1
}

main() {
    build
    start_display
    RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$RUNTIME_DIR"
    DISPLAY=$DISPLAY_NAME QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$RUNTIME_DIR" \
        timeout 60 "$BUILD_DIR/bench/kestrova_chat_screenshot" "$OUTPUT"
    echo "$OUTPUT"
}

main "$@"
