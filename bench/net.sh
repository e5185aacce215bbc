#!/usr/bin/env bash
# Builds the network benchmarks (Release) and runs them, printing one table
# of Kestrova's figures beside their physical references. The build and the
# runs hold the shared build lock, so that no other build competes for the
# processors while they measure. Everything runs on loopback (127.0.0.x).
set -euo pipefail
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BENCH_BUILD_DIR:-$REPO_DIR/build/bench}
LOCK=/tmp/kestrova-build.lock
BENCHMARKS=(scan discovery latency idle)

build() {
    local targets=("${BENCHMARKS[@]/#/kestrova_bench_}")
    flock "$LOCK" cmake -S "$REPO_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKESTROVA_BENCH=ON -DKESTROVA_TESTS=OFF >&2
    flock "$LOCK" cmake --build "$BUILD_DIR" -j2 --target "${targets[@]}" >&2
}

# Each benchmark prints its own rows; they run one after the other, offscreen,
# with a private runtime directory. The toolkit's chatter on standard error
# is kept apart and shown only when a benchmark fails.
run_all() {
    local benchmark
    SCRATCH=$(mktemp -d)
    chmod 0700 "$SCRATCH"
    trap 'rm -rf "$SCRATCH"' EXIT
    echo "| Measure | Kestrova | Reference | Comparison |"
    echo "|---|---|---|---|"
    for benchmark in "${BENCHMARKS[@]}"; do
        if ! QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$SCRATCH" \
            "$BUILD_DIR/bench/kestrova_bench_$benchmark" 2>"$SCRATCH/stderr"; then
            echo "kestrova_bench_$benchmark failed:" >&2
            cat "$SCRATCH/stderr" >&2
            return 1
        fi
    done
}

main() {
    build
    exec 9>>"$LOCK"
    flock 9
    run_all
}

main "$@"
