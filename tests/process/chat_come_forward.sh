#!/usr/bin/env bash
# Under a window manager with a tray and a notification service of the
# test's own: a chat window that the user minimised, or that lies behind the
# contact window, comes forward, restored and active, when the user clicks
# its notification, and when the user opens its contact again with Enter or
# a double-click; what waited in it is read then.
source "$(dirname "$0")/lib.bash"

# restored_and_active WINDOW: shown, not minimised, and the active window.
restored_and_active() {
    is_viewable "$1" && ! is_iconic "$1" && is_active "$1"
}

to_contacts() {
    timeout 10 xdotool windowactivate --sync "$contacts" || true
    wait_until 10 is_active "$contacts" || fail "the contact window could not be activated"
}

minimise_chat() {
    xdotool windowminimize "$chat"
    wait_until 10 is_iconic "$chat" || fail "the chat window did not minimise"
}

check_notification_restores() {
    local id
    minimise_chat
    peer_send peer "while minimised"
    wait_until 30 tray_icon_marked || fail "the message into the minimised window left the tray icon unmarked"
    id=$(wait_for 30 notification_field Notify id | tail -n 1) || fail "no notification"
    invoke_notification "$id" default
    wait_until 20 restored_and_active "$chat" ||
        fail "clicking the notification left the chat window minimised or inactive ($(xprop -id "$chat" WM_STATE | tail -n 1))"
    wait_until 20 tray_icon_unmarked || fail "the mark stayed after the notification was clicked"
    echo "ok: clicking the notification of a minimised chat window restored it, active, and read it"
}

# open_contact HOW: the user turns to the contact window, which puts the chat
# window behind it, and opens the peer's contact with the keyboard's Enter or a double-click on its
# row, the first of the list.
open_contact() {
    to_contacts
    if [[ "$1" == Enter ]]; then
        xdotool key Return
    else
        xdotool mousemove --window "$contacts" 60 42 click --repeat 2 --delay 80 1
    fi
}

# check_contact_brings_forward HOW STATE: the contact window comes back from
# the tray where it is there, the chat window is minimised or left behind the
# contact window, and the user opens the contact.
check_contact_brings_forward() {
    local how=$1 state=$2
    if ! is_viewable "$contacts"; then
        click_icon 2
        wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
    fi
    if [[ "$state" == minimised ]]; then
        minimise_chat
    fi
    open_contact "$how"
    wait_until 20 restored_and_active "$chat" || fail "$how on the contact left its $state chat window where it was"
    echo "ok: $how on the contact brought its $state chat window forward, restored and active"
}

start_desktop_with_notifications
start_kestrova_in_tray
start_peer peer 127.0.0.2 "$port"
peer_send peer "hello"
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the peer"
check_notification_restores
check_contact_brings_forward Enter minimised
check_contact_brings_forward Enter behind
check_contact_brings_forward double-click minimised
