#!/usr/bin/env bash
# The program under a small limit of open files (soft and hard alike, so
# raising its soft limit gains nothing), on a virtual X display with a window
# manager and a session bus. At the least limit it promises to run in (32)
# and at 64 it listens and a peer's message opens the peer's chat window:
# its reserve of descriptors is never so large that it takes the program's
# own listening socket away. Below that least limit it ends with status 3 at
# once, saying on standard error that it has too few file descriptors. With
# descriptors that the starting program left open taking its reserve's room,
# the box and standard error say the same of the listening socket, naming
# the limit, and it ends with status 3. That case runs under 128 (a reserve
# of 32) with 96 left open, so that some room stays for the box: the
# undefined-behaviour checker opens a pipe to look at an object's type the
# first time it meets it, and with no descriptor free it takes a sound
# object for a broken one and ends the program.
source "$(dirname "$0")/lib.bash"

# limit | what the program does under it
LIMITS=("32|runs" "64|runs" "31|refuses" "16|refuses" "128|finds its room taken")

# start_under_limit LIMIT [INHERITED]: starts the program scanning nothing on
# a free port under the limit of open files, as start_listening_kestrova
# does, with INHERITED more descriptors left open to it.
start_under_limit() {
    local inherited=${2:-0}
    port=$(free_port)
    dir=$(new_work_dir_scanning_nothing "limit$1-$inherited" "$port")
    (cd "$dir" && for ((fd = 20; fd < 20 + inherited; fd++)); do eval "exec $fd</dev/null"; done &&
        exec timeout --kill-after=5 120 prlimit --nofile="$1:$1" "$KESTROVA" >stdout 2>stderr) &
    KESTROVA_PID=$!
    BACKGROUND_PIDS+=("$KESTROVA_PID")
}

check_runs() {
    start_under_limit "$1"
    wait_until 60 listening_on "$port" || fail "under a limit of $1 the program does not listen: $(cat "$dir/stderr")"
    start_peer "peer$1" 127.0.0.2 "$port"
    peer_send "peer$1" "hello under $1"
    wait_for 60 client_window 127.0.0.2 >/dev/null ||
        fail "under a limit of $1 the peer's message opened no chat window: $(cat "$dir/stderr")"
    kill -TERM "$KESTROVA_PID"
    wait_for_exit "$KESTROVA_PID"
    eval "exec {PEER_FD_peer$1}>&-"
    echo "ok: under a limit of $1 open files the program listens and serves a peer"
}

check_refuses() {
    start_under_limit "$1"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "under a limit of $1 the program ended with status $EXIT_STATUS: $(cat "$dir/stderr")"
    grep -q "cannot run with at most $1 open file descriptors: it needs 32" "$dir/stderr" ||
        fail "under a limit of $1 the program said: $(cat "$dir/stderr")"
    echo "ok: under a limit of $1 open files the program ends with status 3: $(cat "$dir/stderr")"
}

check_room_taken() {
    start_under_limit "$1" 96
    wait_for 60 framed_message_box >/dev/null || fail "no message box appeared: $(cat "$dir/stderr")"
    wait_until 30 framed_box_confirmed || fail "the message box could not be confirmed"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "with its room taken the program ended with status $EXIT_STATUS: $(cat "$dir/stderr")"
    grep -q "^Failed to create server: too few file descriptors. Kestrova may have $1 open" "$dir/stderr" ||
        fail "with its room taken the program said: $(cat "$dir/stderr")"
    echo "ok: under a limit of $1 with its room taken the program ends with status 3: $(cat "$dir/stderr")"
}

start_display
start_window_manager
start_session_bus
for case in "${LIMITS[@]}"; do
    IFS='|' read -r limit outcome <<<"$case"
    case $outcome in
        runs) check_runs "$limit" ;;
        refuses) check_refuses "$limit" ;;
        *) check_room_taken "$limit" ;;
    esac
done
