#!/usr/bin/env bash
# Every window of an installed Kestrova, shown or not, is tied to its menu entry: the class
# of its WM_CLASS is the desktop entry's StartupWMClass, for the contact
# window and for a chat window alike. Its icon list (_NET_WM_ICON) holds the
# three sizes of the icon once each, at scale 1 as at scale 2, where the
# toolkit gives the window manager each size times the scale.
source "$(dirname "$0")/lib.bash"

APP_ID=io.github.kestrova.Kestrova

desktop_entry_value() {
    sed -n "s/^$1=//p" "$PREFIX/share/applications/$APP_ID.desktop"
}

# Prints the class of the window's WM_CLASS (its second string).
window_class() {
    xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'
}

# Prints the sizes in the window's icon list, "WIDTHxHEIGHT" each, in order.
icon_sizes() {
    xprop -id "$1" _NET_WM_ICON | sed -n 's/^.*Icon (\([0-9]*\) x \([0-9]*\)):$/\1x\2/p' | paste -sd ' '
}

check_window() {
    local what=$1 window=$2 expected_icons=$3 class icons
    wait_until 10 test -n "$(icon_sizes "$window")" || fail "$what: the window has no icon list"
    class=$(window_class "$window")
    [[ "$class" == "$STARTUP_WM_CLASS" ]] ||
        fail "$what: WM_CLASS class \"$class\", the desktop entry's StartupWMClass \"$STARTUP_WM_CLASS\""
    icons=$(icon_sizes "$window")
    [[ "$icons" == "$expected_icons" ]] || fail "$what: icon sizes \"$icons\", expected \"$expected_icons\""
    echo "ok: $what: WM_CLASS $(xprop -id "$window" WM_CLASS | sed 's/^[^=]*= //'), icons $icons"
}

# run_at_scale SCALE ICON_SIZES: starts the installed program at the scale,
# has a peer write to it and checks its contact window and the chat window.
run_at_scale() {
    local scale=$1 expected_icons=$2 peer="127.0.0.$((10 + ${1%.*}))" contacts chat
    start_listening_kestrova_at_scale "$scale"
    contacts=$(wait_for 60 named_window Kestrova) || fail "scale $scale: the contact window did not appear"
    check_window "scale $scale, the contact window" "$contacts" "$expected_icons"
    start_peer "scale$scale" "$peer" "$port"
    peer_send "scale$scale" "hello"
    chat=$(wait_for 30 named_window "$peer") || fail "scale $scale: no chat window opened for the message"
    check_window "scale $scale, a chat window" "$chat" "$expected_icons"
    kill -TERM "$KESTROVA_PID"
    wait_for_exit "$KESTROVA_PID"
}

# As start_listening_kestrova, with the installed program and QT_SCALE_FACTOR.
start_listening_kestrova_at_scale() {
    port=$(free_port)
    dir=$(new_work_dir_scanning_nothing "scale-$1" "$port")
    (cd "$dir" && QT_SCALE_FACTOR=$1 exec timeout --kill-after=5 120 "$PREFIX/bin/kestrova" \
        >stdout 2>stderr) &
    KESTROVA_PID=$!
    BACKGROUND_PIDS+=("$KESTROVA_PID")
    wait_until 60 listening_on "$port" || fail "the program does not listen: $(cat "$dir/stderr")"
}

install_kestrova
STARTUP_WM_CLASS=$(desktop_entry_value StartupWMClass)
[[ -n "$STARTUP_WM_CLASS" ]] || fail "the desktop entry has no StartupWMClass"
start_display
start_window_manager
run_at_scale 1 "16x16 32x32 48x48"
run_at_scale 2 "32x32 64x64 96x96"
