#!/usr/bin/env bash
# Under a window manager: after Send, whether clicked with the pointer or
# pressed with Space from the keyboard, the keyboard is back in the message
# box. What is typed next is the next message: no letter is lost, and neither
# Space nor Return presses Send again with an empty box.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_listening_kestrova
start_peer peer 127.0.0.2 "$port"
peer_send peer "hello"
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the peer"
timeout 10 xdotool windowactivate --sync "$chat" || true
wait_until 10 is_active "$chat" || fail "the chat window could not be activated"

# received_is TEXT: true once the peer has received exactly TEXT (NULs as "|").
received_is() {
    [[ "$(peer_received peer)" == "$1" ]]
}

xdotool type --delay 40 "clicked away"
# Send sits in the bottom right corner, inside the layout's margins.
read -r _ _ width height < <(window_geometry "$chat")
xdotool mousemove --window "$chat" $((width - 25)) $((height - 22)) click 1
wait_until 20 received_is "clicked away|" ||
    fail "the click on Send did not send the box: the peer received '$(peer_received peer)'"
xdotool type --delay 40 "typed right after clicking Send"
xdotool key Return
wait_until 20 received_is "clicked away|typed right after clicking Send|" ||
    fail "after a click on Send the peer received '$(peer_received peer)'"
echo "ok: after a click on Send the keyboard is in the message box"

xdotool type --delay 40 "tabbed"
xdotool key Tab space
wait_until 20 received_is "clicked away|typed right after clicking Send|tabbed|" ||
    fail "Tab and Space did not send the box: the peer received '$(peer_received peer)'"
xdotool type --delay 40 "next"
xdotool key Return
wait_until 20 received_is "clicked away|typed right after clicking Send|tabbed|next|" ||
    fail "after Space on Send the peer received '$(peer_received peer)'"
echo "ok: after Space on Send the keyboard is in the message box"
