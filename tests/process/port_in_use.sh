#!/usr/bin/env bash
# A port that another program or a running instance holds stops the start:
# the message on standard error and in a box, exit status 3 after OK, and the
# holder goes on listening, undisturbed.
source "$(dirname "$0")/lib.bash"

MESSAGE="Failed to create server. Port in use alrdy?"

# Each sets HOLDER_PID to a process that listens on the port $1.
hold_with_netcat() {
    nc -4 -l -k 127.0.0.1 "$1" </dev/null >/dev/null 2>&1 &
    HOLDER_PID=$!
    BACKGROUND_PIDS+=("$HOLDER_PID")
}

hold_with_kestrova() {
    local dir
    dir=$(new_work_dir_scanning_nothing holder "$1")
    start_kestrova "$dir"
    HOLDER_PID=$KESTROVA_PID
}

run_case() {
    local holder="$1" port dir
    port=$(free_port)
    "hold_with_$holder" "$port"
    wait_until 60 listening_on "$port" || fail "$holder: the holder does not listen"
    dir=$(new_work_dir_scanning_nothing "second-$holder" "$port")
    start_kestrova "$dir"
    wait_until 60 has_message_box || fail "$holder: no message box appeared"
    wait_until 20 box_confirmed || fail "$holder: the message box did not take OK"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "$holder: exit status $EXIT_STATUS, expected 3"
    grep -Fxq "$MESSAGE" "$dir/stderr" ||
        fail "$holder: standard error lacks \"$MESSAGE\": $(cat "$dir/stderr")"
    if process_gone "$HOLDER_PID"; then
        fail "$holder: the holder ended"
    fi
    listening_on "$port" || fail "$holder: the holder stopped listening"
    kill -TERM "$HOLDER_PID"
    echo "ok: port held by $holder"
}

start_display
start_tray
for holder in netcat kestrova; do
    run_case "$holder"
done
