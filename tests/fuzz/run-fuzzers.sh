#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for KESTROVA_FUZZ_SECONDS seconds
# (15 by default), starting from a copy of its seed corpus. Writes one line of
# figures per target to <report-dir>/fuzz-<target>.tsv and fails when any
# target finds a crash, a leak or a timeout; the input that caused it stays
# in build/fuzz/artifacts.
#   tests/fuzz/run-fuzzers.sh <report-dir>
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
FUZZ_DIR="$ROOT/tests/fuzz"
BUILD_DIR="$ROOT/build/fuzz"
ARTIFACT_DIR="$BUILD_DIR/artifacts"
BUILD_LOCK=/tmp/kestrova-build.lock
SECONDS_PER_TARGET=${KESTROVA_FUZZ_SECONDS:-15}

# Target name, then what it reads, as the report names it.
TARGETS=(
    "settings:settings reader"
    "framing:receive framing"
)

# The descriptor of the build lock when a caller already holds it and handed
# it down (as `flock /tmp/kestrova-build.lock ./test.sh` does); locking by
# name again would wait for ever.
inherited_lock_fd() {
    local fd
    for fd in "/proc/$$/fd/"*; do
        if [[ $(readlink "$fd") == "$BUILD_LOCK" ]]; then
            basename "$fd"
            return
        fi
    done
}

# Runs a command holding the build lock, so that it never runs beside a build.
locked() {
    local fd
    fd=$(inherited_lock_fd)
    if [[ -n $fd ]]; then
        flock "$fd"
        "$@"
    else
        flock "$BUILD_LOCK" "$@"
    fi
}

build_targets() {
    locked cmake -S "$FUZZ_DIR" -B "$BUILD_DIR" -G Ninja \
        -DCMAKE_CXX_COMPILER=clang++
    locked cmake --build "$BUILD_DIR" -j2
}

# 1234567 -> 1,234,567
grouped() {
    sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"
}

# The value of one of libFuzzer's final "stat::" lines.
final_stat() {
    sed -n "s/^stat::$1: *\([0-9]*\)\$/\1/p" "$2" | tail -n 1
}

# The coverage figure of libFuzzer's last status line.
final_coverage() {
    sed -n 's/^#[0-9]*.* cov: \([0-9]*\) .*/\1/p' "$1" | tail -n 1
}

# The file libFuzzer wrote the failing input to, from its log.
failing_input() {
    sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$1" | tail -n 1
}

# Runs one target from a scratch copy of its seed corpus; returns libFuzzer's
# exit status.
run_target() {
    local target=$1 log=$2 scratch=$3
    cp -R "$FUZZ_DIR/corpus/$target/." "$scratch/"
    local status=0
    UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} \
        locked "$BUILD_DIR/${target}_fuzz" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$ARTIFACT_DIR/$target-" \
        "$scratch" >"$log" 2>&1 || status=$?
    return "$status"
}

# Writes the report line of one target from its log.
write_report() {
    local target=$1 what=$2 log=$3 status=$4 report=$5
    local seeds executions per_second coverage seen
    seeds=$(find "$FUZZ_DIR/corpus/$target" -type f | wc -l)
    executions=$(final_stat number_of_executed_units "$log")
    per_second=$(final_stat average_exec_per_sec "$log")
    coverage=$(final_coverage "$log")
    seen="$(grouped "${executions:-0}") executions ($(grouped "${per_second:-0}")/s)"
    if [[ -n $coverage ]]; then
        seen="$seen, $coverage coverage edges"
    fi
    if ((status == 0)); then
        seen="$seen, no crash, leak or timeout"
    else
        seen="$seen, FAILED (libFuzzer exit status $status): input kept in $(failing_input "$log")"
    fi
    printf 'Fuzzing\t%s: %s s of libFuzzer with ASan+UBSan from %s seeds\t%s\n' \
        "$what" "$SECONDS_PER_TARGET" "$seeds" "$seen" >"$report"
}

main() {
    if (($# != 1)); then
        echo "usage: $0 <report-dir>" >&2
        return 2
    fi
    local report_dir=$1 failed=0 entry target what log scratch status
    mkdir -p "$report_dir" "$ARTIFACT_DIR"
    build_targets
    for entry in "${TARGETS[@]}"; do
        target=${entry%%:*}
        what=${entry#*:}
        log="$BUILD_DIR/$target.log"
        scratch=$(mktemp -d)
        status=0
        run_target "$target" "$log" "$scratch" || status=$?
        rm -rf "$scratch"
        write_report "$target" "$what" "$log" "$status" "$report_dir/fuzz-$target.tsv"
        cat "$report_dir/fuzz-$target.tsv"
        if ((status != 0)); then
            failed=1
            echo "Fuzzing $target failed; the last lines of $log:" >&2
            tail -n 40 "$log" >&2
            echo "Reproduce with: $BUILD_DIR/${target}_fuzz $(failing_input "$log")" >&2
        fi
    done
    return "$failed"
}

main "$@"
