#!/usr/bin/env bash
# Starting Kestrova again while it runs, as a user does from a terminal or the
# menu once its window is away in the tray, brings the running one's contact
# window forward, active, and the second start ends at once with status 0,
# saying nothing. Where anything else holds the port, the message and status
# 3 stay, also with a session bus (without one, port_in_use.sh).
source "$(dirname "$0")/lib.bash"

MESSAGE="Failed to create server. Port in use alrdy?"

check_running_one_comes_forward() {
    local again
    start_kestrova_in_tray first
    again=$(new_work_dir_scanning_nothing again "$port")
    start_kestrova "$again"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 0)) || fail "the second start ended with status $EXIT_STATUS: $(cat "$again/stderr")"
    [[ ! -s "$again/stderr" ]] || fail "the second start said: $(cat "$again/stderr")"
    wait_until 30 is_viewable "$contacts" || fail "the running instance's contact window did not come back"
    wait_until 30 is_active "$contacts" || fail "the running instance's contact window is not active"
    listening_on "$port" || fail "the running instance stopped listening"
    echo "ok: a second start brought the running one's contact window forward and ended with status 0"
}

check_other_holder_refused() {
    local held dir
    held=$(free_port)
    nc -4 -l -k 127.0.0.1 "$held" </dev/null >/dev/null 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 60 listening_on "$held" || fail "netcat does not listen"
    dir=$(new_work_dir_scanning_nothing beside-netcat "$held")
    start_kestrova "$dir"
    wait_for 60 framed_message_box >/dev/null || fail "beside netcat: no message box appeared"
    wait_until 20 framed_box_confirmed || fail "beside netcat: the message box did not take OK"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "beside netcat: exit status $EXIT_STATUS, expected 3"
    grep -Fxq "$MESSAGE" "$dir/stderr" || fail "beside netcat: standard error: $(cat "$dir/stderr")"
    echo "ok: with a session bus, a port that netcat holds still stops the start with the message and status 3"
}

start_display
start_window_manager
start_tray
start_session_bus
check_other_holder_refused
check_running_one_comes_forward
