#!/usr/bin/env bash
# Under kwin_wayland (KDE's compositor, headless), natively and through its
# XWayland, without a notification area. Through XWayland, the program's
# default, KWin keeps the keyboard where the user types when a message
# opens a chat window; natively the program starts and takes messages
# without a word on standard error, and, as KWin's own scripts see it, the
# chat window that a message opened is shown and has the keyboard (which
# KWin gives every new native window) while the contact window is still
# shown, not minimised.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/wayland.bash"

start_compositor kwin
xwayland_checks kept
native_checks
wait_until 20 kwin_has_window "127.0.0.2|true|false" || fail "KWin shows no active chat window: $(kwin_windows)"
wait_until 20 second_passed || fail "the program's first second does not end"
kwin_has_window "Kestrova|false|false" || fail "KWin does not show the contact window: $(kwin_windows)"
echo "ok: natively the chat window took the keyboard, the contact window stays shown"
