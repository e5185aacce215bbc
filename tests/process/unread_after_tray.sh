#!/usr/bin/env bash
# Under a window manager with a tray and a notification service of the
# test's own: a message that arrives while the contact window is away in the
# tray, its chat windows hidden with it, stays unread when the contact window
# comes back with its chat windows: the tray icon keeps its mark and the
# notification stays, until the user turns to that chat window.
source "$(dirname "$0")/lib.bash"

more_closes_than() {
    (($(notification_field CloseNotification id | wc -l) > $1))
}

start_desktop_with_notifications
start_kestrova_in_tray
start_peer peer 127.0.0.2 "$port"
peer_send peer "hello"
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the peer"
timeout 10 xdotool windowactivate --sync "$chat" || true
wait_until 10 tray_icon_unmarked || fail "the mark stayed once the chat window was read"

click_icon 2
wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
xdotool windowminimize "$contacts"
wait_until 10 window_hidden "$chat" || fail "the chat window did not hide with the minimised contact window"
peer_send peer "while away"
wait_until 30 tray_icon_marked || fail "the message that came while away left the tray icon unmarked"
wait_until 30 notified 127.0.0.2 "while away" || fail "no notification for the message"
closes=$(notification_field CloseNotification id | wc -l)

# activated_since_spy WINDOW: true when the window manager has made the
# window the active one since the record of active windows began (its first
# line is the one active then).
activated_since_spy() {
    tail -n +2 "$SCRATCH/active" | grep -q "$(printf '0x%x' "$1")\$"
}

# Every window that the window manager makes the active one from now on, in
# order: once the contact window is, any activation of the chat window as it
# came back would stand before it.
stdbuf -oL xprop -root -spy _NET_ACTIVE_WINDOW >"$SCRATCH/active" 2>&1 &
BACKGROUND_PIDS+=($!)
wait_until 10 test -s "$SCRATCH/active" || fail "the active window cannot be followed"
click_icon 2
wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
wait_until 10 is_viewable "$chat" || fail "the chat window did not come back with the contact window"
wait_until 10 activated_since_spy "$contacts" || fail "the contact window that came back was not made the active one"
not activated_since_spy "$chat" ||
    fail "the chat window took the keyboard as it came back: $(cat "$SCRATCH/active")"
tray_icon_marked || fail "coming back from the tray read the conversation"
(($(notification_field CloseNotification id | wc -l) == closes)) ||
    fail "coming back from the tray closed the notification"
echo "ok: the contact window came back with its chat window, which stayed unread and did not take the keyboard"

timeout 10 xdotool windowactivate --sync "$chat" || true
# With nothing unread the icon leaves the tray while the contact window is shown.
wait_until 10 not tray_has_icon kestrova || fail "turning to the chat window did not read it"
wait_until 10 more_closes_than "$closes" || fail "turning to the chat window did not close its notification"
echo "ok: turning to the chat window read it and closed its notification"
