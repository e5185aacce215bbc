#!/usr/bin/env bash
# Under sway (headless, without a bar, so without a notification area),
# which gives every new window the keyboard, natively and through its
# XWayland. By default the program runs through XWayland; asked for Wayland,
# natively. Either way it starts without a word on standard error, its
# contact window stays reachable, and a chat window opened by a message
# while the user types elsewhere takes the keyboard but refuses the keys
# until the user turns to it, so that nothing reaches the wrong peer; its
# message waits unread, notified, until then. Through XWayland, Escape in
# the contact window while a message waits unread asks first, in a box that
# takes the keyboard, and Alt+Q there ends the program. A screen reader
# hears that the box of the window that refuses keys holds them back, and how
# to turn to it with the keyboard.
# Natively the program is ended by the clean-up's signal: the toolkit's
# Wayland platform (Qt 6.4) at times fails an assertion of the Wayland
# library as the program ends.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/wayland.bash"
source "$(dirname "$0")/accessibility.bash"

command -v wtype >/dev/null || skip "wtype is not installed"
start_session_bus
start_notification_service
start_accessibility_bus
AT_SPI_CHECKS=1
start_compositor sway
hold_virtual_keyboard

start_kestrova_named xwayland ""
wait_until 30 runs_on xcb || fail "the program did not run through XWayland: $(kestrova_platform)"
contacts=$(wait_for 60 named_window Kestrova) || fail "no contact window on XWayland"
INPUT=sway keyboard_scenario xwayland taken
wait_until 20 second_passed || fail "the program's first second does not end"
has_contact_window || fail "the contact window is not shown"
SWAY_CONTACTS=$(sway_window Kestrova | first_line) || fail "the contact window is not in sway's tree"
SWAY_CONTACTS=${SWAY_CONTACTS%% *}
notified_before=$(notification_field Notify id | wc -l)
peer_send xwayland_second "waits unread at the end"
wait_until 20 notification_of 127.0.0.3 "$notified_before" >/dev/null ||
    fail "the message into the window the user left does not wait unread"
sway_focus Kestrova
wait_until 10 sway_focused Kestrova || fail "the contact window did not take the keyboard"
wtype -k Escape
quit_asked sway
echo "ok: through XWayland"

start_kestrova_named native wayland
wait_until 30 runs_on wayland || fail "the program did not run natively: $(kestrova_platform)"
wait_until 60 sway_window Kestrova >/dev/null || fail "no contact window in sway's tree"
INPUT=sway keyboard_scenario native taken
wait_until 20 second_passed || fail "the program's first second does not end"
sway_window Kestrova >/dev/null || fail "the contact window left sway's tree"
stderr_is_empty
echo "ok: natively"
