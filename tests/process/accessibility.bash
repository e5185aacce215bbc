# Helpers of the process tests that read the program as a screen reader does,
# through the accessibility bus (AT-SPI) on the test's own session bus
# (lib.bash's start_session_bus). Sourced after lib.bash.

# start_accessibility_bus [--as-desktop]: the accessibility bus on the
# session bus. A program started from then on puts its tree on that bus:
# through the toolkit's own switch for the programs the test starts, or, with
# --as-desktop, because the bus was switched on as a desktop does when a
# screen reader runs (its IsEnabled, which the bus keeps in the desktop
# settings: here the key file of the test's own home). The bus's socket is
# made in the runtime directory, so that directory is one of the test's own.
start_accessibility_bus() {
    unset AT_SPI_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON
    export XDG_RUNTIME_DIR="$SCRATCH/accessibility-runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/at-spi.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 20 accessibility_bus_address >/dev/null ||
        fail "the accessibility bus did not start: $(cat "$SCRATCH/at-spi.log")"
    if [[ "${1:-}" == --as-desktop ]]; then
        accessibility_status Set string:IsEnabled variant:boolean:true >/dev/null ||
            fail "the accessibility bus could not be switched on"
        accessibility_status Get string:IsEnabled | grep -q 'boolean true' ||
            fail "the accessibility bus did not keep its switch: $(accessibility_status Get string:IsEnabled)"
    else
        export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    fi
}

# accessibility_status METHOD ARGUMENT...: gets or sets a property of the
# bus's org.a11y.Status.
accessibility_status() {
    timeout 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        "org.freedesktop.DBus.Properties.$1" string:org.a11y.Status "${@:2}"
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

# message_box_is ADDRESS PATTERN: what a screen reader meets in the message
# box of the chat window with ADDRESS ("name|description|states") matches
# the extended regular expression PATTERN.
message_box_is() {
    accessibility message-box "$1" 2>/dev/null | grep -q -E "$2"
}
