#!/usr/bin/env bash
# Under a window manager without a notification area the contact window goes
# to the taskbar minimised one second after the start. A chat window opened
# before that and one opened after it are both shown and take messages.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_listening_kestrova
start_peer early 127.0.0.2 "$port"
peer_send early "before the hiding"
early=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the first message"
contacts=$(wait_for 60 named_window Kestrova) || fail "no contact window"
is_iconic "$contacts" && echo "note: the first chat window opened only after the hiding (a slow start)"

wait_until 20 is_iconic "$contacts" || fail "the contact window was not minimised in the tray's place"
start_peer late 127.0.0.3 "$port"
peer_send late "after the hiding"
late=$(wait_for 30 client_window 127.0.0.3) || fail "no chat window opened after the hiding"
peer_send early "still there"

for window in "$early" "$late"; do
    wait_until 5 is_viewable "$window" || fail "chat window $window is not shown"
    is_iconic "$window" && fail "chat window $window is iconified"
done
echo "ok: both chat windows are shown while the contact window is minimised"

timeout 10 xdotool windowactivate --sync "$early" || true
xdotool type --delay 40 "answer"
xdotool key Return
wait_until 20 peer_got early 'answer|' || fail "the early window did not send: '$(peer_received early)'"
echo "ok: the chat window takes and sends messages"
