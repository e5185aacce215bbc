#!/usr/bin/env bash
# A whole run on a desktop without a sound device and without a session bus
# (a bare window manager: no bus address in the environment, none in the
# runtime directory) writes nothing on standard error: start, a peer that
# connects, writes and leaves (all three sounds), the way back from the tray
# and Escape. ALSA_CARD names a card that no machine has, so the sound
# library finds no device here either. The same run without a runtime
# directory at all (XDG_RUNTIME_DIR unset, as under ssh -X) writes nothing
# either, and leaves nothing in the temporary folder.
source "$(dirname "$0")/lib.bash"

export ALSA_CARD=kestrova-no-such-card
unset DBUS_SESSION_BUS_ADDRESS

# whole_run NAME PEER_ADDRESS: the run, from start to Escape, in a new
# working directory.
whole_run() {
    local name=$1 peer=$2 port dir contacts
    port=$(free_port)
    dir=$(new_work_dir_scanning_nothing "$name" "$port")
    cp "$(dirname "$0")"/../../res/*.wav "$dir/"
    start_kestrova "$dir"
    wait_until 60 listening_on "$port" || fail "$name: the program does not listen: $(cat "$dir/stderr")"
    contacts=$(wait_for 60 named_window Kestrova) || fail "$name: the contact window did not appear"
    wait_until 60 shown_then_hidden "$contacts" || fail "$name: the contact window did not go to the tray"

    start_peer "$name" "$peer" "$port"
    peer_send "$name" "is anyone there?"
    wait_until 30 has_client_window "$peer" || fail "$name: no chat window opened for the message"
    local fd_name="PEER_FD_$name"
    local peer_fd=${!fd_name}
    exec {peer_fd}>&-
    wait_until 30 connection_gone "$port" "$peer" || fail "$name: the program did not close the peer's connection"

    click_icon 2
    wait_until 10 is_viewable "$contacts" || fail "$name: a double-click on the tray icon did not bring the window back"
    end_with_escape
    [[ ! -s "$dir/stderr" ]] ||
        fail "$name: the run wrote $(wc -l <"$dir/stderr") lines on standard error: $(head -n 5 "$dir/stderr")"
}

# A bus started for the program (an autolaunch) leaves its address in the
# home directory, under the machine's id and the display's number.
check_no_bus_started() {
    local bus_file
    bus_file="$HOME/.dbus/session-bus/$(cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id)-${DISPLAY#:}"
    [[ ! -e "$bus_file" ]] || fail "a session bus was started for the program: $bus_file"
}

start_display
start_window_manager
start_tray

export XDG_RUNTIME_DIR="$SCRATCH/bare-runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
whole_run bare 127.0.0.2
echo "ok: a whole run without a sound device wrote nothing on standard error"
check_no_bus_started
echo "ok: no session bus was started for the program"

unset XDG_RUNTIME_DIR
export TMPDIR="$SCRATCH/tmp"
mkdir "$TMPDIR"
whole_run no_runtime_dir 127.0.0.3
[[ -z "$(ls -A "$TMPDIR")" ]] || fail "the run without a runtime directory left $(ls -A "$TMPDIR") in $TMPDIR"
check_no_bus_started
echo "ok: a whole run without XDG_RUNTIME_DIR wrote nothing on standard error and left nothing in $TMPDIR"
