#!/usr/bin/env bash
# A bad or missing settings file stops the program at start: its message on
# standard error and in a box, no contact window and no tray icon, and after OK
# the exit status 3.
source "$(dirname "$0")/lib.bash"

MALFORMED="settings.Kestrova is malformed: it needs the port, the first and the last host number and the subnet prefix"
TOO_LONG="settings.Kestrova: the subnet prefix is longer than 16 characters"

# name | settings file ("-": none) | message
CASES=(
    "missing|-|setting.Kestrova is missing"
    "blank||$MALFORMED"
    "no prefix|8765 2 1|$MALFORMED"
    "letters for a number|8765 two 1 127.0.0.|$MALFORMED"
    "prefix of 17 characters|8765 2 1 127.0.0.000000000|$TOO_LONG"
)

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
    local case_name="$1" settings="$2" message="$3" dir
    dir=$(new_work_dir "${case_name// /-}")
    if [[ "$settings" != - ]]; then
        printf '%s\n' "$settings" >"$dir/settings.Kestrova"
    fi
    start_kestrova "$dir"
    wait_until 60 wait_for_box || fail "$case_name: no message box appeared"
    if tray_has_icon kestrova; then
        fail "$case_name: a tray icon was added before the failure"
    fi
    wait_until 20 box_confirmed || fail "$case_name: the message box did not take OK"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "$case_name: exit status $EXIT_STATUS, expected 3"
    grep -Fxq "$message" "$dir/stderr" ||
        fail "$case_name: standard error lacks \"$message\": $(cat "$dir/stderr")"
    echo "ok: $case_name"
}

start_display
start_tray
for entry in "${CASES[@]}"; do
    IFS='|' read -r name settings message <<<"$entry"
    run_case "$name" "$settings" "$message"
done
