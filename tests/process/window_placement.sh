#!/usr/bin/env bash
# Every window opens within the screen's work area, frame included, at scale
# 1 and 2 on a 1280x800 screen: the contact window at the start, and chat
# windows opened while the contact window is hidden in the tray, shown near
# the left edge and shown near the bottom-right corner.
source "$(dirname "$0")/lib.bash"

SCREEN_SIZE=1280x800
start_display
start_window_manager
start_tray

expect_inside() {
    wait_until 10 inside_work_area "$1" ||
        fail "$2 at scale $QT_SCALE_FACTOR reaches past the work area $(work_area): $(frame_geometry "$1")"
}

# open_chat NAME ADDRESS: a peer writes first; sets CHAT to the window it opened.
open_chat() {
    start_peer "$1" "$2" "$port"
    peer_send "$1" "hello"
    CHAT=$(wait_for 30 client_window "$2") || fail "no chat window opened for $2"
}

# move_contacts X Y: brings the contact window to the frame position X, Y.
move_contacts() {
    timeout 10 xdotool windowmove --sync "$contacts" "$1" "$2" || true
}

for QT_SCALE_FACTOR in 1 2; do
    export QT_SCALE_FACTOR
    start_kestrova_in_tray "scale$QT_SCALE_FACTOR"

    open_chat hidden$QT_SCALE_FACTOR 127.0.0.2
    expect_inside "$CHAT" "a chat window opened while the contact window is hidden"

    # The contact window comes back where it opened.
    click_icon 2
    wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
    expect_inside "$contacts" "the contact window"
    move_contacts -100 200
    open_chat left$QT_SCALE_FACTOR 127.0.0.3
    expect_inside "$CHAT" "a chat window opened beside the contact window at the left edge"

    read -r _ _ aw ah < <(work_area)
    move_contacts $((aw - 60)) $((ah - 60))
    open_chat corner$QT_SCALE_FACTOR 127.0.0.4
    expect_inside "$CHAT" "a chat window opened beside the contact window in the bottom-right corner"
    echo "ok: at scale $QT_SCALE_FACTOR every window opened within the work area"

    end_with_escape
done
