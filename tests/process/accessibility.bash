# Helpers of the process tests that read the program as a screen reader does,
# through the accessibility bus (AT-SPI) on the test's own session bus
# (lib.bash's start_session_bus). Sourced after lib.bash.

# start_accessibility_bus: the accessibility bus on the session bus, switched
# on as a desktop does when a screen reader runs. A program started from then
# on puts its tree on that bus. The bus's socket is made in the runtime
# directory, so that directory is one of the test's own.
start_accessibility_bus() {
    unset AT_SPI_BUS_ADDRESS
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
# focused, caret-line, box-text), bounded in time.
accessibility() {
    timeout 20 /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/accessibility.py" "$@"
}

# Prints the text of the program's message boxes; fails while there is none.
message_box_text() {
    accessibility box-text 2>/dev/null
}
