#!/usr/bin/env bash
# The desktop menu's start of an installed Kestrova, run as the desktop entry's
# Exec line says with HOME and XDG_CONFIG_HOME in the scratch directory, in a
# network namespace of the test's own: the launcher writes settings for the
# machine's own network, which here is 198.51.100.0/24 on a veth pair whose
# two ends are both in the namespace: nothing leaves it.
# - Without a network address no settings file is written, and Kestrova says
#   in its box that it is missing, where it looked for it and what to write
#   in it: exit status 3.
# - The first start makes ~/.config/kestrova with a settings file for the
#   machine's /24; the contact window appears and Kestrova listens on 8765.
# - A second start leaves that file as it is.
# - Under XDG_CONFIG_HOME, a settings file written by hand is used as written.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/accessibility.bash"

APP_ID=io.github.kestrova.Kestrova
NAMESPACE="kestrova$$-menu"
ADDRESS="${SUBNET}10"

in_namespace() {
    ip netns exec "$NAMESPACE" "$@"
}

listening_in_namespace() {
    [[ -n "$(in_namespace ss -ltnH "sport = :$1")" ]]
}

contact_window_exists() {
    xdotool search --name '^Kestrova$' >/dev/null 2>&1
}

# start_from_menu HOME [XDG_CONFIG_HOME]: runs the desktop entry's Exec line
# from HOME, with the installed bin/ first on PATH, and sets KESTROVA_PID.
start_from_menu() {
    local home=$1 config=${2:-} exec
    local -a environment=(HOME="$home" PATH="$PREFIX/bin:$PATH")
    if [[ -n "$config" ]]; then
        environment+=(XDG_CONFIG_HOME="$config")
    fi
    exec=$(sed -n 's/^Exec=//p' "$PREFIX/share/applications/$APP_ID.desktop")
    mkdir -p "$home"
    # The Exec line is split into words as the desktop does; it has no field codes.
    # shellcheck disable=SC2086
    (cd "$home" && exec ip netns exec "$NAMESPACE" timeout --kill-after=5 120 \
        env -u XDG_CONFIG_HOME "${environment[@]}" $exec >"$home/stdout" 2>"$home/stderr") &
    KESTROVA_PID=$!
    BACKGROUND_PIDS+=("$KESTROVA_PID")
}

# wait_running HOME PORT: waits for the contact window and the listening port.
wait_running() {
    wait_until 60 contact_window_exists || fail "no window Kestrova appeared: $(cat "$1/stderr")"
    wait_until 30 listening_in_namespace "$2" || fail "Kestrova does not listen on port $2"
}

stop_kestrova() {
    kill -TERM "$KESTROVA_PID"
    wait_for_exit "$KESTROVA_PID"
    wait_until 10 not contact_window_exists || fail "the contact window outlived the program"
}

not() {
    ! "$@"
}

file_identity() {
    stat -c '%i %s %y' "$1"
}

check_missing_settings_without_address() {
    local home="$SCRATCH/no-address" shown
    start_from_menu "$home"
    wait_until 60 has_message_box || fail "no message box appeared: $(cat "$home/stderr")"
    shown=$(wait_for 30 message_box_text) || fail "the box has no text a screen reader reads"
    [[ "$shown" == "setting.Kestrova is missing"$'\n'* ]] || fail "the box does not begin with the old text: $shown"
    grep -Fxq "$home/.config/kestrova/settings.Kestrova" <<<"$shown" || fail "the box names no full path: $shown"
    [[ "$shown" == *"the port, the first and the last host number"*"subnet prefix"* ]] ||
        fail "the box does not say what to write: $shown"
    [[ "$shown" == *$'\n8765\n1 254\n192.168.1.' ]] || fail "the box shows no example: $shown"
    wait_until 20 box_confirmed || fail "the message box did not take OK"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 3)) || fail "exit status $EXIT_STATUS, expected 3"
    [[ -d "$home/.config/kestrova" ]] || fail "the folder ~/.config/kestrova was not made"
    [[ ! -e "$home/.config/kestrova/settings.Kestrova" ]] || fail "settings written without an address"
    grep -q "no IPv4 network address" "$home/stderr" || fail "the launcher did not say why: $(cat "$home/stderr")"
    grep -Fxq "setting.Kestrova is missing" "$home/stderr" ||
        fail "Kestrova did not say that the file is missing: $(cat "$home/stderr")"
    echo "ok: without an address, no settings file; Kestrova's box says where it looked and what to write, and it ends with 3"
}

add_address() {
    in_namespace ip link add eth0 type veth peer name eth1
    in_namespace ip link set eth1 up
    in_namespace ip addr add "$ADDRESS/24" dev eth0
    in_namespace ip link set eth0 up
}

check_first_and_second_start() {
    local home="$SCRATCH/home" settings before
    settings="$home/.config/kestrova/settings.Kestrova"
    start_from_menu "$home"
    wait_running "$home" 8765
    [[ "$(cat "$settings")" == $'8765\n1 254\n'"$SUBNET" ]] || fail "settings written: $(cat "$settings")"
    echo "ok: the first start wrote $settings for ${SUBNET}0/24 and Kestrova runs on port 8765"
    stop_kestrova

    before=$(file_identity "$settings")
    start_from_menu "$home"
    wait_running "$home" 8765
    [[ "$(file_identity "$settings")" == "$before" ]] || fail "the second start changed the settings file"
    echo "ok: a second start left the settings file as it was"
    stop_kestrova
}

check_handwritten_settings() {
    local home="$SCRATCH/home-by-hand" config="$SCRATCH/config" written=$'8766 2 1 198.51.100.\n# by hand\n'
    mkdir -p "$config/kestrova"
    printf '%s' "$written" >"$config/kestrova/settings.Kestrova"
    start_from_menu "$home" "$config"
    wait_running "$home" 8766
    ! listening_in_namespace 8765 || fail "Kestrova listens on the default port 8765"
    [[ "$(cat "$config/kestrova/settings.Kestrova"; echo .)" == "$written." ]] ||
        fail "the settings file written by hand was changed"
    [[ ! -e "$home/.config/kestrova" ]] || fail "a folder was made in ~/.config despite XDG_CONFIG_HOME"
    echo "ok: the settings file written by hand under XDG_CONFIG_HOME is used as written"
    stop_kestrova
}

# True when a client inside the namespace can reach the display; it does so
# through the display's socket file, not the abstract socket of this namespace.
display_reachable_in_namespace() {
    ip netns exec "$NAMESPACE" xwininfo -root >/dev/null 2>&1
}

check_preconditions
install_kestrova
add_namespace "$NAMESPACE"
start_display
wait_until 60 display_reachable_in_namespace ||
    fail "the display $DISPLAY cannot be reached from the namespace: $(ls -l /tmp/.X11-unix)"
start_session_bus
start_accessibility_bus
check_missing_settings_without_address
add_address
check_first_and_second_start
check_handwritten_settings
