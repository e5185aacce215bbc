#!/usr/bin/env bash
# Under a window manager, with the keyboard alone: Enter on a selected contact
# of the contact window (the first, as the window comes back) opens that
# contact's chat window, activated with the keyboard in its message box, and
# so does the keypad's Enter; the contact window stays. Enter with no contact
# selected ends the program with status 0, with its chat windows.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_tray
start_listening_kestrova
contacts=$(wait_for 60 named_window Kestrova) || fail "the contact window did not appear"
# Taken one after the other, the peers are listed in this order.
for peer in five:127.0.0.5 six:127.0.0.6; do
    start_peer "${peer%%:*}" "${peer#*:}" "$port"
    wait_until 30 accepted "$port" "${peer#*:}" || fail "the program did not take the peer ${peer#*:}"
done
wait_until 60 shown_then_hidden "$contacts" || fail "the contact window did not go to the tray"
click_icon 2
wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"

# to_contacts: gives the contact window the keyboard, as a click on it would.
to_contacts() {
    timeout 10 xdotool windowactivate --sync "$contacts" || true
    wait_until 10 is_active "$contacts" || fail "the contact window could not be activated"
}

# received_is NAME TEXT: true once the peer has received exactly TEXT.
received_is() {
    [[ "$(peer_received "$1")" == "$2" ]]
}

# expect_chat_by_key KEYS... ADDRESS NAME: after the keys in the contact
# window, the chat window of ADDRESS is shown and active, and what is typed
# next goes to that peer (NAME).
expect_chat_by_key() {
    local address=${*: -2:1} name=${*: -1} chat
    to_contacts
    xdotool key --delay 100 "${@:1:$#-2}"
    chat=$(wait_for 30 client_window "$address") || fail "keys $* opened no chat window for $address"
    wait_until 10 is_active "$chat" || fail "the chat window of $address opened by keys $* is not active"
    is_viewable "$contacts" || fail "keys $* took the contact window away"
    xdotool type --delay 40 "typed to $address"
    xdotool key Return
    wait_until 20 received_is "$name" "typed to $address|" ||
        fail "after keys $* the peer $address received '$(peer_received "$name")'"
    echo "ok: keys $* opened the chat of $address with the keyboard in its box"
}

# The list's cursor comes to the first contact with the keyboard, selected.
expect_chat_by_key Return 127.0.0.5 five
expect_chat_by_key Down KP_Enter 127.0.0.6 six

# Control and Space take the selection from the contact.
to_contacts
xdotool key ctrl+space Return
wait_until 30 process_gone "$KESTROVA_PID" || fail "Enter with no contact selected did not end the program"
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "Enter ended the program with status $EXIT_STATUS: $(cat "$dir/stderr")"
for address in 127.0.0.5 127.0.0.6; do
    not has_client_window "$address" || fail "the chat window of $address outlived the program"
done
echo "ok: Enter with no contact selected ended the program with status 0"
