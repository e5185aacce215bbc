#!/usr/bin/env bash
# Builds Kestrova with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test, and the fuzzers beside them. Installs missing Debian packages first (as
# root). What the reliability tests and the fuzzers tried and saw ends up in
# build/reliability.md, the table of docs/reliability.md.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
source scripts/release-build.sh

BUILD_DIR=build/debug
RELEASE_DIR=build/release
REPORT_DIR=$PWD/build/reliability
CTEST_LOG=build/ctest.log
FUZZ_LOG=build/fuzz.log

install_dependencies() {
    ensure_packages "${KESTROVA_BUILD_PACKAGES[@]}" "${KESTROVA_TEST_PACKAGES[@]}"
    ensure_packages --no-install-recommends "${KESTROVA_TEST_PACKAGES_WITHOUT_RECOMMENDS[@]}"
}

build_debug() {
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON -DKESTROVA_WERROR=ON
    cmake --build "$BUILD_DIR" -j2
}


# The sanitizers stop at the first error and print where it happened.
export_sanitizer_options() {
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
}

# Every test runs offscreen, two at a time, in an empty home with a runtime
# directory of its own, as on a new machine: nothing in the user's home
# changes an outcome, and no test writes the user's settings. Both are
# removed at exit. ctest's output goes to build/ctest.log as well.
run_tests() {
    TEST_HOME=$(mktemp -d)
    RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$RUNTIME_DIR"
    export_sanitizer_options
    env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$TEST_HOME" \
        QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$RUNTIME_DIR" KESTROVA_REPORT_DIR="$REPORT_DIR" \
        KESTROVA_RELEASE_BINARY="$PWD/$RELEASE_DIR/kestrova" ctest --test-dir "$BUILD_DIR" -j2 --output-on-failure --no-tests=error 2>&1 | tee "$CTEST_LOG"
}

# The fuzzers build and run beside the tests; their output goes to
# build/fuzz.log.
start_fuzzers() {
    tests/fuzz/run-fuzzers.sh "$REPORT_DIR" >"$FUZZ_LOG" 2>&1 &
    FUZZ_PID=$!
}

write_reliability_table() {
    scripts/reliability-table.sh "$REPORT_DIR" >build/reliability.md
}

# ctest's own count, e.g. "12 passed, 1 failed".
test_counts() {
    sed -n 's/.*tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\).*/\2 \1/p' "$CTEST_LOG" |
        awk '{ printf "%d passed, %d failed", $1 - $2, $2 }'
}

print_summary() {
    local tests_status=$1 fuzz_status=$2
    echo
    echo "Summary"
    if ((fuzz_status == 0)); then
        echo "  fuzzers: no crash, leak or timeout (build/fuzz.log)"
    else
        echo "  fuzzers: FAILED, see build/fuzz.log"
    fi
    echo "  reliability table: build/reliability.md" \
        "(scripts/reliability-table.sh build/reliability --docs puts it into docs/reliability.md)"
    if ((tests_status != 0)); then
        echo "  failed tests (their output is in build/ctest.log):"
        sed -n 's/^[[:space:]]*[0-9]* - \(.*\)$/    \1/p' "$CTEST_LOG"
    fi
    echo "tests: $(test_counts)"
}

main() {
    install_dependencies
    build_debug
    # The program as users run it, for the tests that measure its resident
    # memory (under the sanitizers memory says nothing about the program) and
    # the one that installs it as the README says.
    build_release "$RELEASE_DIR"
    rm -rf "$REPORT_DIR"
    mkdir -p "$REPORT_DIR"
    start_fuzzers
    local tests_status=0 fuzz_status=0
    run_tests || tests_status=$?
    wait "$FUZZ_PID" || fuzz_status=$?
    rm -rf "$RUNTIME_DIR" "$TEST_HOME"
    write_reliability_table
    print_summary "$tests_status" "$fuzz_status"
    ((tests_status == 0 && fuzz_status == 0))
}

main "$@"
