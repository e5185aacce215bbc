#!/usr/bin/env bash
# Under a window manager with a tray: when the tray host ends while the
# contact window is away in it, the window comes back as a normal minimised
# one, which the window manager lists for its taskbar; when a host starts
# again the window goes back into its tray, with the icon. A window that the
# user has opened meanwhile stays open when the host returns.
source "$(dirname "$0")/lib.bash"

# True when the window manager lists the window, minimised: reachable from a
# taskbar.
minimised_in_taskbar() {
    is_iconic "$1" && xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")"
}

# True when the window is neither shown nor listed: away in the tray.
withdrawn() {
    window_hidden "$1" && ! xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")"
}

start_display
start_window_manager
start_tray
start_kestrova_in_tray

for round in 1 2; do
    stop_tray
    wait_until 20 minimised_in_taskbar "$contacts" ||
        fail "round $round: the tray ended and the contact window did not come back minimised: $(xprop -id "$contacts" WM_STATE)"
    echo "ok: round $round: the tray host ended and the contact window came back minimised, in the window list"
    start_tray
    wait_until 20 withdrawn "$contacts" || fail "round $round: a tray came back and the contact window stayed out of it"
    wait_until 20 tray_has_icon kestrova || fail "round $round: the icon did not come back into the new tray"
    echo "ok: round $round: a new tray host took the contact window back, with its icon"
done

# The user opens the window from the taskbar while there is no tray; a
# message then marks the icon, so that the icon in the new tray shows that
# the program has seen the tray come.
stop_tray
wait_until 20 minimised_in_taskbar "$contacts" || fail "the contact window did not come back minimised"
timeout 10 xdotool windowactivate --sync "$contacts" || true
wait_until 10 is_viewable "$contacts" || fail "the contact window could not be opened from the taskbar"
start_peer first 127.0.0.2 "$port"
peer_send first "while the tray was away"
wait_for 30 client_window 127.0.0.2 >/dev/null || fail "no chat window opened for the message"
start_tray
wait_until 20 tray_has_icon kestrova || fail "the marked icon did not come into the new tray"
is_viewable "$contacts" || fail "the contact window the user opened went into the new tray"
echo "ok: the contact window the user opened stayed open when a tray came back"

end_with_escape
[[ ! -s "$dir/stderr" ]] || fail "the program wrote on standard error: $(cat "$dir/stderr")"
