#!/usr/bin/env bash
# The whole life of the program on a desktop with a tray. With a good settings
# file the contact window "Kestrova" appears centred with the icon in the tray;
# about a second later the window hides while the icon stays and the program
# goes on listening. A single click on the icon changes nothing; a double-click
# brings the window back and hides the icon; Escape then ends the program
# normally, with exit status 0 (which, in a sanitizer build, also says that
# the whole run leaked nothing).
source "$(dirname "$0")/lib.bash"

tray_lacks_icon() {
    ! tray_has_icon kestrova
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
follow_top_level_maps
port=$(free_port)
dir=$(new_work_dir_scanning_nothing run "$port")
start_kestrova "$dir"

# The window may have come and gone by the time it is first looked at on a
# busy machine: its placement is read whether it is shown or not, and its
# trip to the tray from the record of maps.
window=$(wait_for 60 named_window Kestrova) || fail "the contact window was not made: $(cat "$dir/stderr")"
wait_until 20 centred "$window" || fail "the contact window is not centred: $(window_geometry "$window"), screen $(screen_size)"
wait_until 60 mapped_then_unmapped "$window" || fail "the contact window was not shown and hidden again"
echo "ok: the contact window appeared centred, then hid"

window_hidden "$window" || fail "the contact window is shown again"
if process_gone "$KESTROVA_PID"; then
    fail "the program ended: $(cat "$dir/stderr")"
fi
listening_on "$port" || fail "the program does not listen on port $port"
tray_has_icon kestrova || fail "no tray icon while the window is hidden"
echo "ok: the window hid into the tray and the program listens"

# A second is far beyond the double-click interval: the click stands alone.
click_icon 1
if wait_until 1 is_viewable "$window"; then
    fail "a single click on the tray icon brought the window back"
fi
click_icon 2
wait_until 10 is_viewable "$window" || fail "a double-click on the tray icon did not bring the window back"
wait_until 10 tray_lacks_icon || fail "the tray icon stayed after the window came back"
echo "ok: a double-click on the tray icon brought the window back, a single click did not"

timeout 5 xdotool windowfocus --sync "$window" key Escape
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "Escape ended the program with status $EXIT_STATUS: $(cat "$dir/stderr")"
echo "ok: Escape ended the program normally"
