#!/usr/bin/env bash
# A whole run on a desktop without a sound device and without a session bus
# (a bare window manager: no bus address in the environment, none in the
# runtime directory) writes nothing on standard error: start, a peer that
# connects, writes and leaves (all three sounds), the way back from the tray
# and Escape. ALSA_CARD names a card that no machine has, so the sound
# library finds no device here either.
source "$(dirname "$0")/lib.bash"

export ALSA_CARD=kestrova-no-such-card
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$SCRATCH/bare-runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
start_display
start_window_manager
start_tray
port=$(free_port)
dir=$(new_work_dir_scanning_nothing run "$port")
cp "$(dirname "$0")"/../../res/*.wav "$dir/"
start_kestrova "$dir"
wait_until 60 listening_on "$port" || fail "the program does not listen: $(cat "$dir/stderr")"
contacts=$(wait_for 60 named_window Kestrova) || fail "the contact window did not appear"
wait_until 60 shown_then_hidden "$contacts" || fail "the contact window did not go to the tray"

start_peer visitor 127.0.0.2 "$port"
peer_send visitor "is anyone there?"
wait_until 30 has_client_window 127.0.0.2 || fail "no chat window opened for the message"
exec {PEER_FD_visitor}>&-
wait_until 30 connection_gone "$port" 127.0.0.2 || fail "the program did not close the peer's connection"

click_icon 2
wait_until 10 is_viewable "$contacts" || fail "a double-click on the tray icon did not bring the window back"
timeout 5 xdotool windowactivate --sync "$contacts" key Escape || true
wait_for_exit "$KESTROVA_PID"
((EXIT_STATUS == 0)) || fail "Escape ended the program with status $EXIT_STATUS"
[[ ! -s "$dir/stderr" ]] || fail "the run wrote $(wc -l <"$dir/stderr") lines on standard error: $(head -n 5 "$dir/stderr")"
echo "ok: a whole run without a sound device wrote nothing on standard error"

# A bus started for the program (an autolaunch) leaves its address in the
# home directory, under the machine's id and the display's number.
bus_file="$HOME/.dbus/session-bus/$(cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id)-${DISPLAY#:}"
[[ ! -e "$bus_file" ]] || fail "a session bus was started for the program: $bus_file"
echo "ok: no session bus was started for the program"
