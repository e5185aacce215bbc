#!/usr/bin/env bash
# Builds Kestrova with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, then the fuzzers. Installs missing Debian packages first (as
# root). What the reliability tests and the fuzzers tried and saw ends up in
# build/reliability.md, the README's "Reliability" table.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

BUILD_DIR=build/debug
REPORT_DIR=$PWD/build/reliability

install_dependencies() {
    ensure_packages "${KESTROVA_BUILD_PACKAGES[@]}" "${KESTROVA_TEST_PACKAGES[@]}"
}

build_debug() {
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON
    cmake --build "$BUILD_DIR" -j2
}

# The sanitizers stop at the first error and print where it happened.
export_sanitizer_options() {
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
}

# Every test runs offscreen with a runtime directory of its own, removed at exit.
run_tests() {
    RUNTIME_DIR=$(mktemp -d)
    trap 'rm -rf "$RUNTIME_DIR"' EXIT
    chmod 0700 "$RUNTIME_DIR"
    export_sanitizer_options
    rm -rf "$REPORT_DIR"
    mkdir -p "$REPORT_DIR"
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$RUNTIME_DIR" KESTROVA_REPORT_DIR="$REPORT_DIR" \
        ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error
}

run_fuzzers() {
    tests/fuzz/run-fuzzers.sh "$REPORT_DIR"
}

write_reliability_table() {
    scripts/reliability-table.sh "$REPORT_DIR" >build/reliability.md
    echo "The reliability table of this run: build/reliability.md" \
        "(scripts/reliability-table.sh $REPORT_DIR --readme puts it into README.md)"
}

main() {
    install_dependencies
    build_debug
    run_tests
    run_fuzzers
    write_reliability_table
}

main "$@"
