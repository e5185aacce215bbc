#!/usr/bin/env bash
# Under a window manager with a tray: while the user types into one chat
# window, a message from another peer opens a second window. That window is
# shown without taking the keyboard and asks for attention; every typed
# character goes to the first peer. A double-click on a contact, by contrast,
# opens its window activated.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_tray
start_listening_kestrova
contacts=$(wait_for 60 named_window Kestrova) || fail "the contact window did not appear"

# The peer that never writes is taken first, so it is the first line of the list.
start_peer silent 127.0.0.4 "$port"
wait_until 20 accepted "$port" 127.0.0.4 || fail "the program did not take the first connection"
start_peer first 127.0.0.2 "$port"
start_peer second 127.0.0.3 "$port"
wait_until 60 shown_then_hidden "$contacts" || fail "the contact window did not go to the tray"

peer_send first "hello from the first peer"
first=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the first peer"
timeout 10 xdotool windowactivate --sync "$first" || true
wait_until 10 is_active "$first" || fail "the first chat window could not be activated"

xdotool type --delay 40 "typed to the first "
peer_send second "interrupting"
second=$(wait_for 30 client_window 127.0.0.3) || fail "no chat window opened for the second peer"
xdotool type --delay 40 "peer only"
xdotool key Return

wait_until 20 peer_got first 'typed to the first peer only' ||
    fail "the first peer received '$(peer_received first)', not the whole typed text; the second '$(peer_received second)'"
[[ "$(peer_received first)" == "typed to the first peer only|" ]] ||
    fail "the first peer received '$(peer_received first)'"
[[ -z "$(peer_received second)" ]] || fail "the second peer received '$(peer_received second)'"
is_active "$first" || fail "the first chat window lost the keyboard to $(active_window)"
echo "ok: every typed character went to the first peer, none to the second"

wait_until 10 demands_attention "$second" || fail "the second window asks for no attention: $(net_wm_state "$second")"
demands_attention "$first" && fail "the active window asks for attention"
echo "ok: the window opened by a message is not active and demands attention"

timeout 10 xdotool windowactivate --sync "$second" || true
wait_until 10 is_active "$second" || fail "the second chat window could not be activated"
wait_until 10 not demands_attention "$second" || fail "activating the window kept its attention state"
echo "ok: activating the window ends its attention state"

click_icon 2
wait_until 10 is_viewable "$contacts" || fail "a double-click on the tray icon did not bring the contact window back"
xdotool mousemove --window "$contacts" 60 42 click --repeat 2 --delay 80 1
silent=$(wait_for 30 client_window 127.0.0.4) || fail "a double-click on the first contact opened no chat window"
wait_until 10 is_active "$silent" || fail "the window opened by a double-click is not active ($(active_window))"
echo "ok: a double-click on a contact opens its chat window activated"

end_with_escape
