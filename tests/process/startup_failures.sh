#!/usr/bin/env bash
# A bad or missing settings file stops the program at start: its message on
# standard error and in a box, as a screen reader reads the box, no contact
# window and no tray icon, and after OK the exit status 3. A message names the
# value that cannot be read and what stands there; the one for a missing file
# says where it was looked for and what to write in it, and where a start
# from the desktop menu (kestrova-start) keeps its file.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/accessibility.bash"

MALFORMED="settings.Kestrova is malformed: it needs the port, the first and the last host number and the subnet prefix"
TOO_LONG="settings.Kestrova: the subnet prefix is longer than 16 characters"
NOT_A_PORT="which is not between 1 and 65535"

# name | settings file ("-": none) | message (MISSING: the one for a missing file)
CASES=(
    "missing|-|MISSING"
    "blank||$MALFORMED"
    "no prefix|8765 2 1|$MALFORMED"
    "letters for the port|abc 2 1 127.0.0.|settings.Kestrova: the port is \"abc\", which is not a number"
    "letter for a host number|8765 x 1 127.0.0.|settings.Kestrova: the first host number is \"x\", which is not a number"
    "port 0|0 2 1 127.0.0.|settings.Kestrova: the port is \"0\", $NOT_A_PORT"
    "port 99999|99999 2 1 127.0.0.|settings.Kestrova: the port is \"99999\", $NOT_A_PORT"
    "prefix of 17 characters|8765 2 1 127.0.0.000000000|$TOO_LONG"
)

# The message for a missing settings file in the directory $1.
missing_message() {
    cat <<MESSAGE
setting.Kestrova is missing
Kestrova reads its settings from this file:
$1/settings.Kestrova
Write four values in it, separated by spaces or line ends: the port, the first and the last host number of the addresses to try, and the subnet prefix that goes before those numbers. For example, for port 8765 and the addresses 192.168.1.1 to 192.168.1.254:
8765
1 254
192.168.1.
Started from the desktop menu, or as kestrova-start, Kestrova reads them from $XDG_CONFIG_HOME/kestrova/settings.Kestrova instead, which kestrova-start writes for this machine's network on its first start.
MESSAGE
}

# Waits for the box, checking on the way that the contact window never shows.
wait_for_box() {
    local box
    box=$(message_boxes)
    if has_contact_window; then
        fail "$case_name: the contact window appeared"
    fi
    [[ -n "$box" ]]
}

run_case() {
    local case_name="$1" settings="$2" message="$3" dir shown
    dir=$(new_work_dir "${case_name// /-}")
    if [[ "$settings" != - ]]; then
        printf '%s\n' "$settings" >"$dir/settings.Kestrova"
    fi
    if [[ "$message" == MISSING ]]; then
        message=$(missing_message "$dir")
    fi
    start_kestrova "$dir"
    wait_until 60 wait_for_box || fail "$case_name: no message box appeared"
    if tray_has_icon kestrova; then
        fail "$case_name: a tray icon was added before the failure"
    fi
    shown=$(wait_for 30 message_box_text) || fail "$case_name: the box has no text a screen reader reads"
    [[ "$shown" == "$message" ]] || fail "$case_name: the box says \"$shown\", expected \"$message\""
    wait_until 20 box_confirmed || fail "$case_name: the message box did not take OK"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "$case_name: exit status $EXIT_STATUS, expected 3"
    [[ "$(cat "$dir/stderr")" == "$message" ]] ||
        fail "$case_name: standard error holds \"$(cat "$dir/stderr")\", expected \"$message\""
    echo "ok: $case_name"
}

start_display
start_tray
start_session_bus
start_accessibility_bus
for entry in "${CASES[@]}"; do
    IFS='|' read -r name settings message <<<"$entry"
    run_case "$name" "$settings" "$message"
done
