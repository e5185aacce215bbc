#!/usr/bin/env bash
# Builds the transcript benchmark (Release) and runs it offscreen, printing a
# table of its figures. The build and the run hold the shared build lock, so
# that no other build competes for the processors while it measures.
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BENCH_BUILD_DIR:-$REPO_DIR/build/bench}
LOCK=/tmp/kestrova-build.lock

build() {
    flock "$LOCK" cmake -S "$REPO_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKESTROVA_BENCH=ON -DKESTROVA_TESTS=OFF >&2
    flock "$LOCK" cmake --build "$BUILD_DIR" -j2 --target kestrova_bench_transcript >&2
}

RUNTIME_DIR=
cleanup() {
    if [[ -n $RUNTIME_DIR ]]; then rm -rf "$RUNTIME_DIR"; fi
}
trap cleanup EXIT

run() {
    RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$RUNTIME_DIR"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$RUNTIME_DIR" \
        flock "$LOCK" "$BUILD_DIR/bench/kestrova_bench_transcript"
}

main() {
    build
    run
}

main "$@"
