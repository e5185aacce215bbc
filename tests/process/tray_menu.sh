#!/usr/bin/env bash
# Under a window manager with a tray: a right-click on the tray icon opens
# its menu, "Show Kestrova" and "Quit". "Show Kestrova" brings the contact
# window back as a double-click does (the icon goes); "Quit" ends the
# program as Escape does, with exit status 0.
source "$(dirname "$0")/lib.bash"

# Prints the id of the program's viewable popup window, its menu: a top-level
# window of its class that the window manager does not frame.
popup_menu() {
    local id
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && is_viewable "$id" &&
            xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"kestrova"'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# open_menu: right-clicks the middle of the icon and prints the menu's id once
# it shows. An icon just shown may still be moved into its place in the
# panel, so a click can miss it: the caller tries again, at the icon's place
# as it is then.
open_menu() {
    local icon x y width height
    icon=$(tray_icons kestrova | first_line) || return 1
    read -r x y width height < <(window_geometry "$icon")
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3
    wait_for 3 popup_menu
}

# choose_from_menu ENTRY: opens the icon's menu and clicks its entry (1, the
# first of its two, or 2), each in its own half of the menu.
choose_from_menu() {
    local x y width height menu
    menu=$(wait_for 30 open_menu) || fail "a right-click on the icon opened no menu"
    read -r x y width height < <(window_geometry "$menu")
    xdotool mousemove $((x + width / 2)) $((y + height * (2 * $1 - 1) / 4)) click 1
}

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
