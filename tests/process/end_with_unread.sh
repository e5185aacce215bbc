#!/usr/bin/env bash
# Under a window manager with a tray: while a message waits unread, Escape
# in the contact window does not end the program at once: a box asks, with
# "Keep running" as its default. Escape in the box keeps it running, with the
# conversation. From the tray, "Quit" in the icon's menu asks too, and
# "Quit" (Alt+Q) in the box ends the program with status 0. With nothing
# unread, Escape ends it at once, as always.
source "$(dirname "$0")/lib.bash"

# escape_in_contacts: the user turns to the contact window and presses Escape.
escape_in_contacts() {
    timeout 10 xdotool windowactivate --sync "$contacts" || true
    wait_until 10 is_active "$contacts" || fail "the contact window could not be activated"
    xdotool key Escape
}

start_display
start_window_manager
start_tray
start_kestrova_in_tray
start_peer peer 127.0.0.2 "$port"
peer_send peer "waiting unread"
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the peer"
wait_until 30 tray_icon_marked || fail "the message does not wait unread"
click_icon 2
wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"

escape_in_contacts
box=$(wait_for 30 framed_message_box) || fail "Escape with a message unread asked nothing"
process_gone "$KESTROVA_PID" && fail "Escape ended the program while a message waited unread"
timeout 10 xdotool windowactivate --sync "$box" key Escape || true
wait_until 10 not framed_message_box || fail "Escape did not close the box"
process_gone "$KESTROVA_PID" && fail "keeping it running ended the program"
is_viewable "$chat" || fail "the conversation went although the program was kept running"
echo "ok: Escape with a message unread asked first, and Escape in the box kept the program and its conversation"

xdotool windowminimize "$contacts"
wait_until 10 window_hidden "$contacts" || fail "the minimised contact window did not go to the tray"
wait_until 10 tray_has_icon kestrova || fail "no tray icon after minimising"
choose_from_menu 2
box=$(wait_for 30 framed_message_box) || fail "Quit in the tray's menu with a message unread asked nothing"
process_gone "$KESTROVA_PID" && fail "Quit in the tray's menu ended the program while a message waited unread"
timeout 10 xdotool windowactivate --sync "$box" key alt+q || true
wait_until 20 process_gone "$KESTROVA_PID" || fail "Quit in the box did not end the program"
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "Quit in the box ended the program with status $EXIT_STATUS: $(cat "$dir/stderr")"
echo "ok: from the tray, its menu's Quit asked first too, and Quit in the box ended the program with status 0"

start_kestrova_in_tray again
click_icon 2
wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
escape_in_contacts
wait_until 20 process_gone "$KESTROVA_PID" || fail "Escape with nothing unread did not end the program"
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "Escape ended the program with status $EXIT_STATUS"
echo "ok: with nothing unread, Escape ended the program at once"
