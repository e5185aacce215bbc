#!/usr/bin/env bash
# Under mutter (GNOME's compositor, headless), natively and through its
# XWayland, without a notification area. Through XWayland, the program's
# default, mutter keeps the keyboard where the user types when a message
# opens a chat window; natively the program starts and takes messages
# without a word on standard error.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/wayland.bash"

start_compositor mutter
xwayland_checks kept
native_checks
