#!/usr/bin/env bash
# Under a window manager with a tray: a right-click on the tray icon opens
# its menu, "Show Kestrova" and "Quit". "Show Kestrova" brings the contact
# window back as a double-click does (the icon goes); "Quit" ends the
# program as Escape does, with exit status 0.
source "$(dirname "$0")/lib.bash"

tray_lacks_icon() {
    ! tray_has_icon kestrova
}

start_display
start_window_manager
start_tray
start_kestrova_in_tray

choose_from_menu 1
wait_until 10 is_viewable "$contacts" || fail "\"Show Kestrova\" did not bring the contact window back"
wait_until 10 tray_lacks_icon || fail "the tray icon stayed after the window came back"
wait_until 10 not popup_menu || fail "the menu stayed open"
echo "ok: \"Show Kestrova\" brought the contact window back and took the icon away"

xdotool windowminimize "$contacts"
wait_until 10 window_hidden "$contacts" || fail "the minimised contact window did not go to the tray"
wait_until 10 tray_has_icon kestrova || fail "no tray icon after minimising"
choose_from_menu 2
wait_until 20 process_gone "$KESTROVA_PID" || fail "\"Quit\" did not end the program"
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "\"Quit\" ended the program with status $EXIT_STATUS: $(cat "$dir/stderr")"
[[ ! -s "$dir/stderr" ]] || fail "the program wrote on standard error: $(cat "$dir/stderr")"
wait_until 10 tray_lacks_icon || fail "the icon stayed in the tray after the program ended"
echo "ok: \"Quit\" ended the program with status 0 and its icon went"
