#!/usr/bin/env bash
# Measures Kestrova beside the floor program (bench/floor.cpp) in one run, on
# a private virtual X display with a tray host: the time from start to the
# window shown (and for Kestrova to its port listening), the resident memory
# at idle, and the CPU time and context switches over an idle stretch.
# Twice: on a desktop with a session bus (a private one) and on one without
# (no bus address, no bus in the runtime directory, as under ssh -X or a bare
# window manager), where three instances are also started together and the
# slowest to listen is timed. Without a bus the floor gets the address that
# Kestrova sets there at its start (app/SessionBus.cpp). Prints the medians of
# several runs (the first IDLE_RUNS runs without a bus also measure the idle
# stretch). Kestrova gets an empty scan range under 127.0.0., so it scans
# nothing.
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

# measure NAME TITLE DIR RUN PORT COMMAND: starts the program in DIR and
# appends "start_ms rss_kib listen_ms" to $SCRATCH/NAME (listen_ms 0 without a
# PORT) and, in the first IDLE_RUNS runs of a name that ends in "-idle",
# "cpu_ms switches" over the idle stretch to $SCRATCH/NAME-idle. The window is
# found the same way for both programs: polling for a viewable top-level
# window with exactly its title.
measure() {
    local name="$1" title="$2" dir="$3" run="$4" port="$5" pid started shown listened=0 cpu
    local switches figures
    shift 5
    started=$(now_ms)
    (cd "$dir" && exec "$@" >/dev/null 2>&1) &
    pid=$!
    BACKGROUND_PIDS+=("$pid")
    until has_viewable_window "$title"; do
        if [[ -n "$port" ]] && ((listened == 0)) && listening_on "$port"; then
            listened=$(($(now_ms) - started))
        fi
        (($(now_ms) - started < 30000)) || fail "$name: no window"
    done
    shown=$(($(now_ms) - started))
    # The port opens before the window is shown.
    if [[ -n "$port" ]] && ((listened == 0)); then listened=$shown; fi
    sleep 2
    figures="$shown $(resident_kib "$pid") $listened"
    echo "$figures" >>"$SCRATCH/$name"
    if [[ "$name" == *-idle ]] && ((run <= IDLE_RUNS)); then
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

# run_kestrova NAME RUN
run_kestrova() {
    local port dir
    port=$(free_port)
    dir=$(new_work_dir_scanning_nothing "$1-$2" "$port")
    measure "$1" Kestrova "$dir" "$2" "$port" "$BUILD_DIR/kestrova"
}

# run_floor NAME RUN: without a bus address, with the one that Kestrova would
# set.
run_floor() {
    DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:} \
        measure "$1" Floor "$SCRATCH" "$2" "" "$BUILD_DIR/bench/kestrova_floor"
}

# run_trio RUN: three instances started together; appends the time until the
# last of them listens to $SCRATCH/trio.
run_trio() {
    local started ports=() pids=() port dir instance slowest=0
    local -A listens=()
    started=$(now_ms)
    for instance in 1 2 3; do
        port=$(free_port)
        dir=$(new_work_dir_scanning_nothing "trio-$1-$instance" "$port")
        (cd "$dir" && exec "$BUILD_DIR/kestrova" >/dev/null 2>&1) &
        pids+=($!)
        BACKGROUND_PIDS+=($!)
        ports+=("$port")
    done
    while ((${#listens[@]} < 3)); do
        (($(now_ms) - started < 30000)) || fail "trio: a port was not opened"
        for port in "${ports[@]}"; do
            if [[ -z "${listens[$port]:-}" ]] && listening_on "$port"; then
                listens[$port]=1
                slowest=$(($(now_ms) - started))
            fi
        done
    done
    echo "$slowest" >>"$SCRATCH/trio"
    echo "  trio: slowest listening after $slowest ms" >&2
    kill -TERM "${pids[@]}"
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

# median NAME COLUMN
median() {
    awk -v column="$2" '{ print $column }' "$SCRATCH/$1" | sort -n |
        awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# print_row LABEL KESTROVA_FILE FLOOR_FILE COLUMN: a floor file "-" has no figure.
print_row() {
    local label="$1" kestrova floor="-"
    kestrova=$(median "$2" "$4")
    [[ "$3" == - ]] || floor=$(median "$3" "$4")
    awk -v label="$label" -v k="$kestrova" -v f="$floor" \
        'BEGIN { printf "%-44s %10s %10s %8s\n", label, k, f, (f > 0) ? sprintf("%.2f", k / f) : "-" }'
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

# A session bus of the run's own, ended with it.
start_session_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$SCRATCH/bus-address" 2>/dev/null &
    BACKGROUND_PIDS+=($!)
    wait_until 10 test -s "$SCRATCH/bus-address" || fail "dbus-daemon did not start"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$SCRATCH/bus-address")
}

# No bus address and a runtime directory without a bus.
leave_session_bus() {
    unset DBUS_SESSION_BUS_ADDRESS
    export XDG_RUNTIME_DIR="$SCRATCH/bare-runtime"
    mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
}

main() {
    start_display
    start_tray
    start_session_bus
    warm_up
    local run
    for run in $(seq "$RUNS"); do
        echo "run $run of $RUNS with a session bus (start ms, resident KiB, listen ms):" >&2
        run_kestrova kestrova-bus "$run"
        run_floor floor-bus "$run"
    done
    leave_session_bus
    for run in $(seq "$RUNS"); do
        echo "run $run of $RUNS without a session bus (start ms, resident KiB, listen ms[," \
            "idle CPU ms, idle switches]):" >&2
        run_kestrova kestrova-idle "$run"
        run_floor floor-idle "$run"
        run_trio "$run"
    done
    echo "Medians of $RUNS runs; of $IDLE_RUNS runs for the idle stretch of $IDLE_SECONDS s"
    printf '%-44s %10s %10s %8s\n' "" Kestrova floor ratio
    echo "With a session bus"
    print_row "start to window shown (ms)" kestrova-bus floor-bus 1
    print_row "start to port listening (ms)" kestrova-bus - 3
    print_row "resident memory at idle (KiB)" kestrova-bus floor-bus 2
    echo "Without a session bus"
    print_row "start to window shown (ms)" kestrova-idle floor-idle 1
    print_row "start to port listening (ms)" kestrova-idle - 3
    print_row "three started together, last listening (ms)" trio - 1
    print_row "resident memory at idle (KiB)" kestrova-idle floor-idle 2
    print_row "CPU time while idle (ms)" kestrova-idle-idle floor-idle-idle 1
    print_row "context switches while idle" kestrova-idle-idle floor-idle-idle 2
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
