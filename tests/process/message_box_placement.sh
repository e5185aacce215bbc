#!/usr/bin/env bash
# Under a window manager, at scale 1 and 2: a message box without an owner
# (here the start stopped by a port that another program holds) opens titled
# "Kestrova" and centred on the work area, frame included, and takes OK.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager

# centred WINDOW SLACK: true when the middle of the window's frame is within
# SLACK pixels of the middle of the work area, across and down.
centred() {
    local x y width height ax ay aw ah
    read -r x y width height < <(frame_geometry "$1")
    read -r ax ay aw ah < <(work_area)
    (((2 * x + width - 2 * ax - aw) ** 2 <= (2 * $2) ** 2 && (2 * y + height - 2 * ay - ah) ** 2 <= (2 * $2) ** 2))
}

port=$(free_port)
nc -4 -l -k 127.0.0.1 "$port" </dev/null >/dev/null 2>&1 &
BACKGROUND_PIDS+=($!)
wait_until 60 listening_on "$port" || fail "netcat does not listen on the port"

for QT_SCALE_FACTOR in 1 2; do
    export QT_SCALE_FACTOR
    dir=$(new_work_dir_scanning_nothing "scale$QT_SCALE_FACTOR" "$port")
    start_kestrova "$dir"
    box=$(wait_for 60 framed_message_box) || fail "at scale $QT_SCALE_FACTOR no message box appeared: $(cat "$dir/stderr")"
    # The placement keeps a pixel free for a border and halves round, in the
    # toolkit's pixels, which are QT_SCALE_FACTOR of the screen's.
    wait_until 10 centred "$box" $((2 * QT_SCALE_FACTOR)) ||
        fail "at scale $QT_SCALE_FACTOR the message box $(frame_geometry "$box") is not centred on the work area $(work_area)"
    echo "ok: at scale $QT_SCALE_FACTOR the message box $(frame_geometry "$box") is centred on the work area $(work_area)"
    timeout 5 xdotool windowactivate --sync "$box" key Return || true
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "at scale $QT_SCALE_FACTOR the program ended with status $EXIT_STATUS, expected 3"
done
