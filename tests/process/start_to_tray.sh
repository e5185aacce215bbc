#!/usr/bin/env bash
# With a good settings file the contact window "Kestrova" appears centred on
# the screen with the icon in the tray; about a second later the window hides
# while the icon stays and the program goes on listening.
source "$(dirname "$0")/lib.bash"

window_hidden() {
    ! is_viewable "$1"
}

# True when the window's centre lies within 2 pixels of the screen's centre.
centred() {
    local x y width height screen_width screen_height
    read -r x y width height < <(window_geometry "$1")
    read -r screen_width screen_height < <(screen_size)
    (((2 * x + width - screen_width) ** 2 <= 16 && (2 * y + height - screen_height) ** 2 <= 16))
}

start_display
start_tray
port=$(free_port)
dir=$(new_work_dir run)
printf '%s\n2 1\n127.0.0.\n' "$port" >"$dir/settings.Kestrova"
start_kestrova "$dir"

wait_until 60 has_viewable_window Kestrova || fail "the contact window did not appear: $(cat "$dir/stderr")"
window=$(viewable_windows Kestrova)
centred "$window" || fail "the contact window is not centred: $(window_geometry "$window"), screen $(screen_size)"
tray_has_icon kestrova || fail "no tray icon while the window is shown"
echo "ok: the contact window appeared centred, with the tray icon"

wait_until 20 window_hidden "$window" || fail "the contact window did not hide"
if process_gone "$KESTROVA_PID"; then
    fail "the program ended: $(cat "$dir/stderr")"
fi
listening_on "$port" || fail "the program does not listen on port $port"
tray_has_icon kestrova || fail "no tray icon while the window is hidden"
echo "ok: the window hid into the tray and the program listens"
