#!/usr/bin/env bash
# Under a window manager, at scale 1 and 2 on a 1280x800 screen: chat windows
# that messages open cascade. Three opened while the contact window is in the
# tray, then three more while it is shown, are six windows at six places,
# each at least a title bar's height from every other, so that no window
# covers another's title, and all within the work area, frame included.
source "$(dirname "$0")/lib.bash"

SCREEN_SIZE=1280x800
start_display
start_window_manager
start_tray

# title_bar WINDOW: the height of the window manager's frame above the window.
title_bar() {
    xprop -id "$1" _NET_FRAME_EXTENTS | awk -F'= ' '{ gsub(",", ""); split($2, e, " "); print e[3] + 0 }'
}

# framed WINDOW: true once the window manager has framed the window.
framed() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '
}

# apart A B: true when the frames of the windows A and B stand at least a
# title bar's height apart across or down.
apart() {
    local ax ay bx by title
    read -r ax ay _ _ < <(frame_geometry "$1")
    read -r bx by _ _ < <(frame_geometry "$2")
    title=$(title_bar "$1")
    ((${title:-0} > 0 && ((ax - bx) ** 2 >= title ** 2 || (ay - by) ** 2 >= title ** 2)))
}

# cascaded WINDOW...: true when every window is framed, within the work area
# and apart from every other.
cascaded() {
    local window other
    for window in "$@"; do
        framed "$window" && inside_work_area "$window" || return 1
        for other in "$@"; do
            [[ "$window" == "$other" ]] || apart "$window" "$other" || return 1
        done
    done
}

# open_chats HOST...: a peer from 127.0.0.HOST for each host writes first, all
# at once; adds the windows they opened to CHATS.
open_chats() {
    local host chat
    for host in "$@"; do
        start_peer "scale${QT_SCALE_FACTOR}_$host" "127.0.0.$host" "$port"
    done
    for host in "$@"; do
        peer_send "scale${QT_SCALE_FACTOR}_$host" "hello from $host"
    done
    for host in "$@"; do
        chat=$(wait_for 30 client_window "127.0.0.$host") || fail "no chat window opened for 127.0.0.$host"
        CHATS+=("$chat")
    done
}

expect_cascaded() {
    local window
    wait_until 10 cascaded "${CHATS[@]}" || {
        for window in "${CHATS[@]}"; do
            echo "$(xdotool getwindowname "$window"): $(frame_geometry "$window")" >&2
        done
        fail "at scale $QT_SCALE_FACTOR $1 the chat windows are not cascaded within the work area $(work_area)"
    }
    for window in "${CHATS[@]}"; do
        echo "scale $QT_SCALE_FACTOR, $(xdotool getwindowname "$window"): frame $(frame_geometry "$window")"
    done
    echo "ok: at scale $QT_SCALE_FACTOR $1 ${#CHATS[@]} chat windows stand apart within the work area"
}

for QT_SCALE_FACTOR in 1 2; do
    export QT_SCALE_FACTOR
    CHATS=()
    start_kestrova_in_tray "scale$QT_SCALE_FACTOR"

    open_chats 2 3 4
    expect_cascaded "with the contact window in the tray"

    click_icon 2
    wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
    open_chats 5 6 7
    expect_cascaded "with the contact window shown"

    end_with_escape
done
