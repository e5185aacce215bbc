#!/usr/bin/env bash
# What a screen reader finds of the program through the accessibility bus
# (AT-SPI), under a window manager without a tray: the contact window and a
# chat window are frames named as their titles, the contact list, the
# transcript and the message box are named, the transcript is read-only and
# its text readable, and every object the keyboard reaches has a name. The
# names stay while the windows are minimised or hidden. The box that asks
# before ending while a message waits unread is an alert described by its
# question, its default button holding the keyboard. Nothing is written on
# standard error, with a session bus that has no accessibility bus and with
# one that has.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/accessibility.bash"

# tree_is_right ADDRESS TEXT: true once the tree passes accessibility.py's
# check; what is wrong is kept in TREE_PROBLEMS.
tree_is_right() {
    TREE_PROBLEMS=$(accessibility check "$@" 2>&1)
}

# expect_tree ADDRESS TEXT WHEN: waits for the tree to pass the check, and
# fails with what was wrong and the whole tree when it does not.
expect_tree() {
    wait_until 30 tree_is_right "$1" "$2" ||
        fail "$3: $TREE_PROBLEMS"$'\n'"$(accessibility tree 2>&1)"
    echo "ok: the names and roles are right $3"
}

# end_quietly WINDOW WHEN: Escape in the contact window ends the program (the
# box that asks first while messages wait unread answered with Quit), which
# has written nothing on standard error.
end_quietly() {
    wait_until 20 activated "$1" || fail "the contact window could not be activated"
    xdotool key Escape
    wait_until 30 ended_or_quit_answered || fail "$2: Escape did not end the program"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 0)) || fail "Escape ended the program with status $EXIT_STATUS"
    [[ ! -s "$dir/stderr" ]] ||
        fail "$2: the program wrote on standard error: $(head -n 5 "$dir/stderr")"
    echo "ok: nothing on standard error $2"
}

start_display
start_window_manager
start_session_bus

start_listening_kestrova
start_peer first 127.0.0.2 "$port"
peer_send first "before any screen reader"
wait_for 30 client_window 127.0.0.2 >/dev/null || fail "no chat window opened for the peer"
end_quietly "$(named_window Kestrova)" "with a session bus but no accessibility bus"
exec {PEER_FD_first}>&-
rm -r "$dir"

start_accessibility_bus --as-desktop
start_listening_kestrova
start_peer peer 127.0.0.3 "$port"
peer_send peer "hello there"
chat=$(wait_for 30 client_window 127.0.0.3) || fail "no chat window opened for the peer"
contacts=$(named_window Kestrova)
# Without a tray the contact window minimises itself a second after it opens.
wait_until 30 is_iconic "$contacts" || fail "the contact window did not minimise itself"
expect_tree 127.0.0.3 "hello there" "while the contact window is minimised"

timeout 10 xdotool windowactivate --sync "$contacts" || true
wait_until 10 not is_iconic "$contacts" || fail "the contact window could not be restored"
expect_tree 127.0.0.3 "hello there" "with both windows shown"

xdotool windowminimize "$chat"
wait_until 10 is_iconic "$chat" || fail "the chat window could not be minimised"
peer_send peer "while minimised"
expect_tree 127.0.0.3 "while minimised" "while the chat window is minimised"

timeout 10 xdotool windowactivate --sync "$chat" || true
wait_until 10 not is_iconic "$chat" || fail "the chat window could not be restored"
xdotool windowminimize "$contacts"
wait_until 10 window_hidden "$chat" || fail "the chat window did not hide with the contact window"
peer_send peer "while hidden"
expect_tree 127.0.0.3 "while hidden" "while the chat window hides with the minimised contact window"

# The box that asks first while the message waits unread, as a screen reader
# finds it: an alert named as the windows are and described by its question,
# with its buttons named and Keep running holding the keyboard. Escape keeps
# the program running.
box_read() {
    BOX_TREE=$(accessibility tree 2>&1) &&
        grep -qF "alert 'Kestrova' ('Messages wait unread in one conversation. Quitting Kestrova closes every conversation. Quit anyway?')" <<<"$BOX_TREE" &&
        grep -qF "push button 'Quit'" <<<"$BOX_TREE" &&
        [[ "$(accessibility focused)" == "push button: Keep running" ]]
}
wait_until 20 activated "$contacts" || fail "the contact window could not be activated"
xdotool key Escape
wait_until 30 box_read || fail "the box that asks is not read as it should be: $BOX_TREE"
xdotool key Escape
wait_until 20 not framed_message_box || fail "Escape did not close the box"
process_gone "$KESTROVA_PID" && fail "Escape in the box ended the program"
echo "ok: the box that asks first is an alert described by its question, Keep running holding the keyboard"

end_quietly "$contacts" "with the accessibility bus"
