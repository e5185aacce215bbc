#!/usr/bin/env bash
# Takes the README's screenshots as a user sees Kestrova: on a virtual X
# display with a window manager (openbox), a tray host (trayer) and a
# notification daemon (dunst) on a session bus of its own. The unread mark
# and the notification are taken twice: at scale 1, and with the toolkit and
# the daemon scaling by 2 on a screen and a tray twice the size, and so is a
# minimised chat window that comes forward when its notification is clicked.
#   tests/screenshots/make-screenshots.sh BUILD_DIRECTORY [OUTPUT_DIRECTORY]
set -euo pipefail
build=$(realpath "$1")
output=$(realpath -m "${2:-$(dirname "$0")/../../docs}")
mkdir -p "$output"
cmake --build "$build" --target kestrova_screenshots
program="$build/tests/screenshots/kestrova_screenshots"
# The process tests' helpers: the display, the window manager, the tray host,
# the session bus and the clean-up of them all.
source "$(dirname "$0")/../process/lib.bash" "$program"

notifications_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q 'boolean true'
}

# start_notification_daemon SCALE: dunst below the tray in the top right
# corner, its notifications staying until they are closed; a click on one
# opens it, as on most desktops. It scales its sizes and offsets, but not
# its font.
start_notification_daemon() {
    cat >"$SCRATCH/dunstrc" <<CONF
[global]
    origin = top-right
    offset = 8x30
    width = 320
    scale = $1
    font = DejaVu Sans $((9 * $1))
    show_indicators = no
    frame_width = 1
    frame_color = "#8aa4c8"
    padding = 8
    horizontal_padding = 10
    icon_position = off
    format = "<b>%s</b>\n%b"
    mouse_left_click = do_action, close_current
[urgency_normal]
    background = "#26313d"
    foreground = "#f2f2f2"
    timeout = 0
CONF
    dunst -config "$SCRATCH/dunstrc" >"$SCRATCH/dunst.log" 2>&1 &
    DUNST_PID=$!
    BACKGROUND_PIDS+=("$DUNST_PID")
    wait_until 10 notifications_owned || fail "dunst did not start: $(cat "$SCRATCH/dunst.log")"
}

stop_notification_daemon() {
    kill -TERM "$DUNST_PID"
    wait_until 10 process_gone "$DUNST_PID" || fail "dunst did not end"
    wait "$DUNST_PID" 2>/dev/null || true
}

# start_desktop SCALE: a display with a desktop colour in place of the bare
# server's black, the window manager, the tray and the notification daemon.
start_desktop() {
    SCREEN_SIZE="$((1240 * $1))x$((380 * $1))"
    TRAY_HEIGHT=$((24 * $1))
    start_display
    xsetroot -solid '#4a6a8a'
    start_window_manager
    start_tray
    start_notification_daemon "$1"
}

start_session_bus
start_desktop 1
timeout 180 "$program" "$output"
stop_notification_daemon
start_desktop 2
QT_SCALE_FACTOR=2 timeout 180 "$program" "$output" -scale2
echo "screenshots written to $output"
