# Shared by the benchmark scripts: a Release build of chosen targets in
# build/bench, and runs of the benchmark programs offscreen. Builds and runs
# hold the shared build lock, so that no other build competes for the
# processors while they measure. Everything runs on loopback (127.0.0.x).
REPO_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${KESTROVA_BENCH_BUILD_DIR:-$REPO_DIR/build/bench}
LOCK=/tmp/kestrova-build.lock

bench_build() {
    flock "$LOCK" cmake -S "$REPO_DIR" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKESTROVA_BENCH=ON -DKESTROVA_TESTS=OFF -DKESTROVA_WERROR=ON >&2
    flock "$LOCK" cmake --build "$BUILD_DIR" -j2 --target "$@" >&2
}

# Runs one benchmark program with a private runtime directory. The toolkit's
# chatter on standard error is kept apart and shown only when it fails.
bench_run() {
    local program=$1 scratch status=0
    scratch=$(mktemp -d)
    chmod 0700 "$scratch"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch" \
        flock "$LOCK" "$BUILD_DIR/bench/$program" 2>"$scratch/stderr" || status=$?
    if ((status != 0)); then
        echo "$program failed:" >&2
        cat "$scratch/stderr" >&2
    fi
    rm -rf "$scratch"
    return "$status"
}

bench_table_header() {
    echo "| Measure | Kestrova | Reference | Comparison |"
    echo "|---|---|---|---|"
}
