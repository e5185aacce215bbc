# Helpers of the process tests that read the program as a screen reader does,
# through the accessibility bus (AT-SPI). Sourced after lib.bash.

# start_session_bus: a private session bus, never the developer's, whose
# accessibility bus, named in the environment, is forgotten too.
start_session_bus() {
    unset AT_SPI_BUS_ADDRESS
    # A socket in the file system, which a program in a network namespace of
    # its own reaches too.
    dbus-daemon --session --nofork --address="unix:path=$SCRATCH/session-bus" \
        >"$SCRATCH/session-bus.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$SCRATCH/session-bus"
    wait_until 10 test -S "$SCRATCH/session-bus" ||
        fail "the session bus did not start: $(cat "$SCRATCH/session-bus.log")"
}

# start_accessibility_bus: the accessibility bus on the session bus, switched
# on as a desktop does when a screen reader runs. A program started from then
# on puts its tree on that bus. The bus's socket is made in the runtime
# directory, so that directory is one of the test's own.
start_accessibility_bus() {
    export XDG_RUNTIME_DIR="$SCRATCH/accessibility-runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/at-spi.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 20 accessibility_bus_address >/dev/null ||
        fail "the accessibility bus did not start: $(cat "$SCRATCH/at-spi.log")"
    timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
        variant:boolean:true >/dev/null || fail "the accessibility bus could not be switched on"
}

accessibility_bus_address() {
    timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null
}

# accessibility COMMAND...: runs accessibility.py (its commands: tree, check,
# focused, caret-line), bounded in time.
accessibility() {
    timeout 20 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/accessibility.py" "$@"
}

# Prints the text of the program's message boxes; fails while there is none.
message_box_text() {
    accessibility box-text 2>/dev/null
}
