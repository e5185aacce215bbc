#!/usr/bin/env bash
# Builds the flood benchmark (Release) and runs it offscreen, printing a table
# of its figures. The build and the run hold the shared build lock, so that no
# other build competes for the processors while it measures. Everything runs
# on loopback (127.0.0.x).
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BENCH_BUILD_DIR:-$REPO_DIR/build/bench}
LOCK=/tmp/kestrova-build.lock

build() {
    flock "$LOCK" cmake -S "$REPO_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKESTROVA_BENCH=ON -DKESTROVA_TESTS=OFF >&2
    flock "$LOCK" cmake --build "$BUILD_DIR" -j2 --target kestrova_bench_flood >&2
}

RUNTIME_DIR=
cleanup() {
    if [[ -n $RUNTIME_DIR ]]; then rm -rf "$RUNTIME_DIR"; fi
}
trap cleanup EXIT

# The toolkit's chatter on standard error is kept apart and shown only when
# the benchmark fails.
run() {
    RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$RUNTIME_DIR"
    echo "| Measure | Kestrova | Reference | Comparison |"
    echo "|---|---|---|---|"
    if ! QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$RUNTIME_DIR" \
        flock "$LOCK" "$BUILD_DIR/bench/kestrova_bench_flood" 2>"$RUNTIME_DIR/stderr"; then
        echo "kestrova_bench_flood failed:" >&2
        cat "$RUNTIME_DIR/stderr" >&2
        return 1
    fi
}

main() {
    build
    run
}

main "$@"
