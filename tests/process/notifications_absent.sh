#!/usr/bin/env bash
# Without a notification service, on a session bus that has none and with no
# session bus at all, a message into an inactive chat window still marks the
# tray icon and the mark goes when the user turns to the window; the program
# writes nothing on standard error and ends normally.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_tray
for setup in "no session bus" "a session bus without the service"; do
    if [[ "$setup" != "no session bus" ]]; then
        start_session_bus
    fi
    rm -rf "$SCRATCH/run"
    start_kestrova_in_tray
    start_peer "peer$port" 127.0.0.2 "$port"
    peer_send "peer$port" "hello"
    chat=$(wait_for 30 client_window 127.0.0.2) || fail "$setup: no chat window opened for the message"
    wait_until 20 tray_icon_marked || fail "$setup: the tray icon shows no mark"
    timeout 10 xdotool windowactivate --sync "$chat" || true
    wait_until 10 is_active "$chat" || fail "$setup: the chat window could not be activated"
    wait_until 20 tray_icon_unmarked || fail "$setup: the mark stayed after the user turned to the window"
    click_icon 2
    wait_until 10 is_viewable "$contacts" || fail "$setup: the contact window did not come back"
    end_with_escape
    [[ ! -s "$dir/stderr" ]] || fail "$setup: the program wrote on standard error: $(cat "$dir/stderr")"
    echo "ok: with $setup the icon was marked and cleared, nothing was printed and the program ended normally"
done
