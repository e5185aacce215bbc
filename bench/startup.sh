#!/usr/bin/env bash
# Measures Kestrova beside the floor program (bench/floor.cpp) in one run, on
# a private virtual X display with a tray host: the time from start to the
# window shown, the resident memory at idle, and the CPU time and context
# switches over an idle stretch. Prints the medians of several runs (the first
# IDLE_RUNS of them also measure the idle stretch).
# Kestrova gets an empty scan range under 127.0.0., so it scans nothing.
#   RUNS=11 IDLE_RUNS=3 IDLE_SECONDS=20 [KESTROVA_BENCH_BUILD_DIR=...] bench/startup.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"
RUNS=${RUNS:-11}
IDLE_RUNS=${IDLE_RUNS:-3}
IDLE_SECONDS=${IDLE_SECONDS:-20}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# CPU time of the process in milliseconds (user and system, all threads).
cpu_ms() {
    local ticks
    ticks=$(sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }')
    echo $((ticks * 1000 / $(getconf CLK_TCK)))
}

# Voluntary and involuntary context switches of all the process's threads.
context_switches() {
    cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { total += $2 } END { print total }'
}

resident_kib() {
    awk '/^VmRSS/ { print $2 }' "/proc/$1/status"
}

# measure NAME TITLE DIR RUN COMMAND: starts the program in DIR and appends
# "start_ms rss_kib" to $SCRATCH/NAME and, in the first IDLE_RUNS runs, "cpu_ms
# switches" over the idle stretch to $SCRATCH/NAME-idle. The window is found
# the same way for both programs: polling for a viewable top-level window with
# exactly its title.
measure() {
    local name="$1" title="$2" dir="$3" run="$4" pid started shown cpu switches figures
    shift 4
    started=$(now_ms)
    (cd "$dir" && exec "$@" >/dev/null 2>&1) &
    pid=$!
    BACKGROUND_PIDS+=("$pid")
    until has_viewable_window "$title"; do
        (($(now_ms) - started < 30000)) || fail "$name: no window"
    done
    shown=$(($(now_ms) - started))
    sleep 2
    figures="$shown $(resident_kib "$pid")"
    echo "$figures" >>"$SCRATCH/$name"
    if ((run <= IDLE_RUNS)); then
        cpu=$(cpu_ms "$pid")
        switches=$(context_switches "$pid")
        sleep "$IDLE_SECONDS"
        cpu=$(($(cpu_ms "$pid") - cpu))
        switches=$(($(context_switches "$pid") - switches))
        echo "$cpu $switches" >>"$SCRATCH/$name-idle"
        figures="$figures $cpu $switches"
    fi
    echo "  $name: $figures" >&2
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

run_kestrova() {
    local dir
    dir=$(new_work_dir_scanning_nothing "kestrova-$1" "$(free_port)")
    measure kestrova Kestrova "$dir" "$1" "$BUILD_DIR/kestrova"
}

run_floor() {
    measure floor Floor "$SCRATCH" "$1" "$BUILD_DIR/bench/kestrova_floor"
}

# median NAME COLUMN
median() {
    awk -v column="$2" '{ print $column }' "$SCRATCH/$1" | sort -n |
        awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# print_row LABEL FILE_SUFFIX COLUMN
print_row() {
    local label="$1" suffix="$2" column="$3" kestrova floor
    kestrova=$(median "kestrova$suffix" "$column")
    floor=$(median "floor$suffix" "$column")
    awk -v label="$label" -v k="$kestrova" -v f="$floor" \
        'BEGIN { printf "%-34s %10s %10s %8s\n", label, k, f, (f > 0) ? sprintf("%.2f", k / f) : "-" }'
}

# Starts each program once without measuring, so that neither pays alone for
# the files it shares with the other coming into the cache.
warm_up() {
    local pid dir
    dir=$(new_work_dir_scanning_nothing kestrova-warm-up "$(free_port)")
    (cd "$dir" && exec "$BUILD_DIR/kestrova" >/dev/null 2>&1) &
    pid=$!
    BACKGROUND_PIDS+=("$pid")
    wait_until 30 has_viewable_window Kestrova || fail "kestrova: no window"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    "$BUILD_DIR/bench/kestrova_floor" >/dev/null 2>&1 &
    pid=$!
    BACKGROUND_PIDS+=("$pid")
    wait_until 30 has_viewable_window Floor || fail "floor: no window"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
}

main() {
    start_display
    start_tray
    warm_up
    local run
    for run in $(seq "$RUNS"); do
        echo "run $run of $RUNS (start ms, resident KiB[, idle CPU ms, idle switches]):" >&2
        run_kestrova "$run"
        run_floor "$run"
    done
    echo "Medians of $RUNS runs; of $IDLE_RUNS runs for the idle stretch of $IDLE_SECONDS s"
    printf '%-34s %10s %10s %8s\n' "" Kestrova floor ratio
    print_row "start to window shown (ms)" "" 1
    print_row "resident memory at idle (KiB)" "" 2
    print_row "CPU time while idle (ms)" -idle 1
    print_row "context switches while idle" -idle 2
}

bench_build kestrova kestrova_floor
# The measuring holds the build lock, so that no build skews the figures.
exec 9>"$LOCK"
flock 9
# The process tests' helpers: the display, the tray host, free ports and the
# clean-up of everything started, and the working directories that scan
# nothing.
source "$REPO_DIR/tests/process/lib.bash" "$BUILD_DIR/kestrova"
main
