#!/usr/bin/env bash
# Under weston (headless, no notification area, and no keyboard: it
# activates no window), natively and through its XWayland, the program's
# default there: it starts without a word on standard error, and its contact
# window stays shown where weston would lose a minimised one for good.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/wayland.bash"

start_compositor weston
xwayland_checks none
native_checks
