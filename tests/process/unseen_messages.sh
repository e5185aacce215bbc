#!/usr/bin/env bash
# Under a window manager with a tray and a notification service of the
# test's own: a message into a chat window that is not the active one, or
# that is hidden with the minimised contact window, marks the tray icon and
# raises a notification naming the peer with the start of its text, escaped.
# Turning to the window clears the mark and closes the notification;
# activating a notification brings its hidden window forward, active, and
# clears the mark. A flooding peer makes the program call the service at
# most once every half second, the last call showing its newest message, and
# so does a peer that writes every 50 ms.
source "$(dirname "$0")/lib.bash"

# closed ID: true when the notification ID was closed.
closed() {
    notification_field CloseNotification id | grep -qx "$1"
}

# bounded WHAT FROM: fails unless the Notify calls from line FROM of the
# record on came at most once every half second (one more for each edge of
# their span), all of them replacing one notification.
bounded() {
    local times calls span ids
    mapfile -t times < <(notification_field Notify time | tail -n "+$2")
    calls=${#times[@]}
    span=$(/usr/bin/python3 -c 'import sys; t = [float(x) for x in sys.argv[1:]]; print(round(t[-1] - t[0], 3))' "${times[@]}")
    /usr/bin/python3 -c 'import sys; sys.exit(int(sys.argv[1]) > 2 + float(sys.argv[2]) / 0.5)' "$calls" "$span" ||
        fail "$1: $calls calls to the service in $span s"
    ids=$(notification_field Notify id | tail -n "+$2" | sort -u | wc -l)
    ((ids == 1)) || fail "$1: $ids notifications, not one replaced"
    echo "ok: $1 made $calls calls to the service in $span s, all replacing one notification"
}

start_desktop_with_notifications
start_kestrova_in_tray
start_peer first 127.0.0.2 "$port"
wait_until 20 accepted "$port" 127.0.0.2 || fail "the program did not take the connection"
wait_until 20 tray_icon_unmarked || fail "the tray icon is marked with nothing unread: $(tray_icon_marked_pixels) red pixels"

joiner=$'\u2060'
peer_send first 'hello <b>there</b> & https://example.org'
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the message"
wait_until 20 notified 127.0.0.2 "hello &lt;b&gt;there&lt;/b&gt; &amp; https:$joiner//example.org" ||
    fail "no notification with the peer and its escaped text: $(cat "$SCRATCH/notifications" 2>/dev/null)"
wait_until 20 tray_icon_marked || fail "the tray icon shows no mark: $(tray_icon_marked_pixels) red pixels"
is_active "$chat" && fail "the window opened by the message took the keyboard"
first_id=$(notification_field Notify id | tail -n 1)
echo "ok: a message into an inactive window marked the icon and raised notification $first_id"
echo "    $(tail -n 1 "$SCRATCH/notifications")"

timeout 10 xdotool windowactivate --sync "$chat" || true
wait_until 10 is_active "$chat" || fail "the chat window could not be activated"
wait_until 20 tray_icon_unmarked || fail "the mark stayed after the user turned to the window"
wait_until 20 closed "$first_id" || fail "the notification of the read conversation was not closed"
echo "ok: turning to the window cleared the mark and closed its notification"

click_icon 2
wait_until 10 is_viewable "$contacts" || fail "a double-click on the tray icon did not bring the contact window back"
xdotool windowminimize "$contacts"
wait_until 10 window_hidden "$chat" || fail "the chat window did not hide with the minimised contact window"
peer_send first "while you were away"
wait_until 20 notified 127.0.0.2 "while you were away" || fail "no notification for the hidden window"
wait_until 20 tray_icon_marked || fail "a message into the hidden window left the icon unmarked"
window_hidden "$chat" || fail "the hidden chat window was shown by its message"
echo "ok: a message into the window hidden with the contact window marked the icon and notified"

from=$(($(notification_field Notify id | wc -l) + 1))
printf 'flood %d\0' $(seq 1 2000) >&"$PEER_FD_first"
wait_until 60 notified 127.0.0.2 "flood 2000" || fail "the newest message of the flood was not notified last"
bounded "a flood of 2000 messages" "$from"

id=$(notification_field Notify id | tail -n 1)
invoke_notification "$id" default
wait_until 20 is_viewable "$chat" || fail "activating the notification did not show the chat window"
wait_until 20 is_active "$chat" || fail "the chat window brought forward is not active ($(active_window))"
wait_until 20 tray_icon_unmarked || fail "the mark stayed after the notification was activated"
echo "ok: activating the notification brought the hidden conversation forward, active, and cleared the mark"

from=$(($(notification_field Notify id | wc -l) + 1))
/usr/bin/python3 "$(dirname "$0")/peers.py" talk 127.0.0.1 "$port" 0.05 60 steady
wait_until 30 notified 127.0.0.1 "steady 60" || fail "the newest of a steady peer's messages was not notified last"
bounded "a peer writing every 50 ms for 3 s" "$from"

click_icon 2
wait_until 10 is_viewable "$contacts" || fail "a double-click on the tray icon did not bring the contact window back"
end_with_escape
[[ ! -s "$dir/stderr" ]] || fail "the program wrote on standard error: $(cat "$dir/stderr")"
