#!/usr/bin/env bash
# Under a window manager without a tray, with the keyboard alone and checked
# through the accessibility bus as a screen reader follows it: in a chat
# window Tab goes from the message box to Send, to the transcript and back,
# and Shift+Tab the other way; the transcript is read with the caret keys,
# from its newest line, where the caret goes when a message comes while the
# keyboard is elsewhere; Return sends; Escape closes the chat window, and in
# the contact window Escape ends the program, which has written nothing on
# standard error.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/accessibility.bash"

# focus_is TEXT: true once the object with the keyboard is TEXT ("role: name").
focus_is() {
    [[ "$(accessibility focused 2>/dev/null)" == "$1" ]]
}

# press KEY EXPECTED: presses the key and waits until the keyboard is on EXPECTED.
press() {
    xdotool key "$1"
    wait_until 20 focus_is "$2" ||
        fail "after $1 the keyboard is on '$(accessibility focused 2>&1)', not on '$2'"
}

# caret_line_is NAME TEXT: true once the caret of the text NAME is on the line TEXT.
caret_line_is() {
    [[ "$(accessibility caret-line "$1" 2>/dev/null)" == "$2" ]]
}

# read_line KEY EXPECTED: presses the key in the transcript and waits until
# its caret is on the line EXPECTED.
read_line() {
    xdotool key "$1"
    wait_until 20 caret_line_is "$transcript" "$2" ||
        fail "after $1 the transcript's caret is on '$(accessibility caret-line "$transcript" 2>&1)', not on '$2'"
}

received_is() {
    [[ "$(peer_received peer)" == "$1" ]]
}

start_display
start_window_manager
start_session_bus
start_accessibility_bus
start_listening_kestrova
start_peer peer 127.0.0.2 "$port"
peer_send peer "first line"
peer_send peer "newest line"
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the peer"
transcript="Conversation with 127.0.0.2"
wait_until 20 activated "$chat" || fail "the chat window could not be activated"
wait_until 20 focus_is "text: Message" || fail "the chat window opened with the keyboard on '$(accessibility focused 2>&1)'"

press Tab "push button: Send"
press Tab "text: $transcript"
press Tab "text: Message"
press shift+Tab "text: $transcript"
echo "ok: Tab and Shift+Tab go round the message box, Send and the transcript"

wait_until 20 caret_line_is "$transcript" "newest line" ||
    fail "the transcript's caret is on '$(accessibility caret-line "$transcript" 2>&1)', not on the newest line"
read_line Up "127.0.0.2 says:"
read_line Up "first line"
read_line ctrl+End "newest line"
echo "ok: the transcript is read with the caret keys from its newest line"

read_line Up "127.0.0.2 says:"
read_line Up "first line"
press Tab "text: Message"
xdotool type --delay 40 "typed alone"
xdotool key Return
wait_until 20 received_is "typed alone|" || fail "Return did not send: the peer received '$(peer_received peer)'"
echo "ok: Return sends"

# The caret that was left on an older line waits at the newest entry, which
# arrived while the keyboard was elsewhere.
peer_send peer "arrived meanwhile"
wait_until 20 caret_line_is "$transcript" "arrived meanwhile" ||
    fail "after a message the transcript's caret is on '$(accessibility caret-line "$transcript" 2>&1)'"
press shift+Tab "text: $transcript"
echo "ok: the caret goes to the newest entry while the keyboard is elsewhere"
xdotool key Escape
wait_until 20 window_hidden "$chat" || fail "Escape in the transcript did not close the chat window"
echo "ok: Escape closes the chat window"

contacts=$(named_window Kestrova)
wait_until 20 activated "$contacts" || fail "the contact window could not be activated"
wait_until 20 focus_is "list item: 127.0.0.2" ||
    fail "the contact window has the keyboard on '$(accessibility focused 2>&1)', not on its contact"
xdotool key Escape
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "Escape ended the program with status $EXIT_STATUS"
[[ ! -s "$dir/stderr" ]] || fail "the program wrote on standard error: $(head -n 5 "$dir/stderr")"
echo "ok: Escape in the contact window ends the program, which wrote nothing on standard error"
