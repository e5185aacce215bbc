# Helpers of the process tests that read what the program shows as a screen
# reader does, through the accessibility bus (AT-SPI) on a session bus of the
# test's own. Sourced after lib.bash.

# Starts the session bus and the accessibility bus on it, and makes every
# program started afterwards expose its windows there.
start_accessibility_bus() {
    dbus-daemon --session --nofork --address="unix:path=$SCRATCH/session-bus" \
        >"$SCRATCH/session-bus.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$SCRATCH/session-bus"
    wait_until 10 test -S "$SCRATCH/session-bus" || fail "no session bus: $(cat "$SCRATCH/session-bus.log")"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/at-spi.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 10 accessibility_bus_ready || fail "no accessibility bus: $(cat "$SCRATCH/at-spi.log")"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

accessibility_bus_ready() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1
}

# Prints the text of the program's message boxes; fails while there is none.
message_box_text() {
    timeout 20 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/box_text.py" 2>/dev/null
}
