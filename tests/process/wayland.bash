# Helpers of the tests under headless Wayland compositors, sourced after
# lib.bash. start_compositor starts one (weston, sway, mutter or kwin) with a
# runtime directory of its own, its Wayland socket and its XWayland, and
# points the program at them: WAYLAND_DISPLAY (a full path, so that the
# program keeps its own runtime directory), and DISPLAY for XWayland. A
# compositor that cannot start here makes the test say SKIP and exit 77.
# Everything started is ended by lib.bash's clean-up.

COMPOSITOR_DIR="$SCRATCH/compositor"
WAYLAND_HELPERS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
COMPOSITOR_LOG="$SCRATCH/compositor.log"

skip() {
    echo "SKIP: $*"
    exit 77
}

# Runs a command as a user without privileges when the test runs as root:
# sway refuses to start as root. Meant for a background job, which the
# command replaces, so that the job's pid is the command's.
unprivileged() {
    if (($(id -u) == 0)); then
        exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    fi
    exec "$@"
}

# The compositor's runtime directory, owned by whoever runs it. The scratch
# directory is opened for it to pass through.
make_compositor_dir() {
    chmod 0711 "$SCRATCH"
    mkdir -m 0700 "$COMPOSITOR_DIR"
    if [[ "${1:-}" == unprivileged ]] && (($(id -u) == 0)); then
        chown 65534:65534 "$COMPOSITOR_DIR"
    fi
}

# A session bus of the compositor's own (mutter and kwin need one).
start_compositor_bus() {
    dbus-daemon --session --nofork --address="unix:path=$SCRATCH/compositor-bus" \
        >"$SCRATCH/compositor-bus.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 10 test -S "$SCRATCH/compositor-bus" || skip "no session bus for the compositor"
    COMPOSITOR_BUS="unix:path=$SCRATCH/compositor-bus"
}

# start_compositor NAME: starts it and waits until its Wayland socket and its
# X server answer.
start_compositor() {
    COMPOSITOR=$1
    command -v "$(compositor_binary "$1")" >/dev/null || skip "$1 is not installed"
    "start_$1"
    COMPOSITOR_PID=$!
    BACKGROUND_PIDS+=("$COMPOSITOR_PID")
    wait_until 30 compositor_settled || skip "$1 did not start: $(tail -n 5 "$COMPOSITOR_LOG")"
    process_gone "$COMPOSITOR_PID" && skip "$1 ended at its start: $(tail -n 5 "$COMPOSITOR_LOG")"
    WAYLAND_DISPLAY=$(wayland_socket)
    export WAYLAND_DISPLAY
    wait_until 30 x_display_known || skip "$1 started no XWayland: $(tail -n 5 "$COMPOSITOR_LOG")"
    export DISPLAY
    x_authority
    wait_until 30 xwininfo -root >/dev/null 2>&1 || skip "$1's XWayland does not answer on $DISPLAY"
    echo "$1 $(compositor_version "$1") on $WAYLAND_DISPLAY, XWayland on $DISPLAY"
}

compositor_binary() {
    case "$1" in
    kwin) echo kwin_wayland ;;
    *) echo "$1" ;;
    esac
}

compositor_version() {
    dpkg-query -W -f='${Version}' "$(compositor_binary "$1" | tr _ -)" 2>/dev/null || echo "(version unknown)"
}

compositor_settled() {
    wayland_socket >/dev/null || process_gone "$COMPOSITOR_PID"
}

# The compositor's Wayland socket (sway names its own).
wayland_socket() {
    local socket
    for socket in "$COMPOSITOR_DIR"/wayland-*; do
        if [[ -S "$socket" ]]; then
            echo "$socket"
            return 0
        fi
    done
    return 1
}

# The X display the compositor's XWayland took, from what it reported.
x_display_known() {
    DISPLAY=$(grep -ao -m 1 -E "$X_DISPLAY_PATTERN" "$X_DISPLAY_REPORT" 2>/dev/null | grep -o ':[0-9]*' | head -n 1)
    [[ -n "$DISPLAY" ]]
}

# The authority file of the X server, where the compositor made one.
x_authority() {
    local file
    file=$(cat "$COMPOSITOR_DIR/x-authority" 2>/dev/null || ls "$COMPOSITOR_DIR"/.mutter-Xwaylandauth.* 2>/dev/null || true)
    if [[ -n "$file" ]]; then
        export XAUTHORITY=${file%%$'\n'*}
    fi
}

start_weston() {
    make_compositor_dir
    X_DISPLAY_REPORT=$COMPOSITOR_LOG
    X_DISPLAY_PATTERN='xserver listening on display :[0-9]+'
    XDG_RUNTIME_DIR=$COMPOSITOR_DIR weston --backend=headless-backend.so --socket=wayland-kestrova \
        --width=1280 --height=800 --xwayland --idle-time=0 >"$COMPOSITOR_LOG" 2>&1 &
}

# Sway without a bar: no notification area. Its XWayland starts with the
# first X client; the display it will take is known at once. Sway runs as
# another user when the test runs as root, and its X server lets that
# user's clients in only: it is told to let this one's in too.
start_sway() {
    make_compositor_dir unprivileged
    X_DISPLAY_REPORT="$COMPOSITOR_DIR/x-display"
    X_DISPLAY_PATTERN=':[0-9]+'
    cat >"$SCRATCH/sway.config" <<EOF
xwayland enable
output HEADLESS-1 resolution 1280x800
focus_follows_mouse no
exec sh -c 'xhost +si:localuser:$(id -un) >/dev/null && echo "\$DISPLAY" >$X_DISPLAY_REPORT'
EOF
    chmod 0644 "$SCRATCH/sway.config"
    unprivileged env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$COMPOSITOR_DIR" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$SCRATCH/sway.config" >"$COMPOSITOR_LOG" 2>&1 &
}

start_mutter() {
    make_compositor_dir
    start_compositor_bus
    X_DISPLAY_REPORT=$COMPOSITOR_LOG
    X_DISPLAY_PATTERN='Using public X11 display :[0-9]+'
    XDG_RUNTIME_DIR=$COMPOSITOR_DIR DBUS_SESSION_BUS_ADDRESS=$COMPOSITOR_BUS \
        mutter --wayland --headless --virtual-monitor 1280x800 --wayland-display=wayland-kestrova \
        >"$COMPOSITOR_LOG" 2>&1 &
}

# KWin runs from a copy, which has no file capability (the sandbox refuses to
# run it with one) and keeps its name, by which it finds its own platform.
start_kwin() {
    make_compositor_dir
    start_compositor_bus
    mkdir "$SCRATCH/kwin"
    cp /usr/bin/kwin_wayland "$SCRATCH/kwin/kwin_wayland"
    X_DISPLAY_REPORT="$COMPOSITOR_DIR/x-display"
    X_DISPLAY_PATTERN=':[0-9]+'
    # What KWin starts once its XWayland is up, with its display.
    printf '#!/bin/sh\necho "$XAUTHORITY" >%s/x-authority\necho "$DISPLAY" >%s\n' \
        "$COMPOSITOR_DIR" "$X_DISPLAY_REPORT" >"$SCRATCH/kwin/report-display"
    chmod +x "$SCRATCH/kwin/report-display"
    XDG_RUNTIME_DIR=$COMPOSITOR_DIR DBUS_SESSION_BUS_ADDRESS=$COMPOSITOR_BUS \
        QT_LOGGING_RULES="kwin_scripting.debug=true" "$SCRATCH/kwin/kwin_wayland" \
        --virtual --xwayland --socket wayland-kestrova --width 1280 --height 800 --no-lockscreen --no-global-shortcuts "$SCRATCH/kwin/report-display" >"$COMPOSITOR_LOG" 2>&1 &
}

# kwin_windows: "TITLE|ACTIVE|MINIMISED" of every window KWin manages, as
# a script run in KWin tells them (its output goes to KWin's log).
kwin_windows() {
    KWIN_LISTS=$((${KWIN_LISTS:-0} + 1))
    local marker="kestrova-list-$KWIN_LISTS" script="$SCRATCH/kwin/list-$KWIN_LISTS.js"
    cat >"$script" <<EOF
var windows = workspace.clientList();
for (var i = 0; i < windows.length; i++)
    print("$marker|" + windows[i].caption + "|" + windows[i].active + "|" + windows[i].minimized);
print("$marker-end");
EOF
    kwin_call loadScript string:"$script" string:"$marker"
    kwin_call start
    wait_until 10 grep -aq "$marker-end" "$COMPOSITOR_LOG" || fail "KWin ran no script"
    grep -a "js: $marker|" "$COMPOSITOR_LOG" | sed "s/^js: $marker|//"
}

kwin_call() {
    local method=$1
    shift
    DBUS_SESSION_BUS_ADDRESS=$COMPOSITOR_BUS dbus-send --session --print-reply --dest=org.kde.KWin \
        /Scripting "org.kde.kwin.Scripting.$method" "$@" >/dev/null
}

# kwin_has_window LINE: true when KWin lists a window as LINE says.
kwin_has_window() {
    kwin_windows | grep -qxF "$1"
}

# The platform plugin the program's process has loaded: xcb or wayland.
kestrova_platform() {
    local pid
    pid=$(pgrep -P "$KESTROVA_PID" | first_line) || return 1
    grep -o 'platforms/libq[a-z-]*\.so' "/proc/$pid/maps" | sort -u | sed 's/.*libq//; s/[.]so//; s/-generic//'
}

# True when the program runs on the platform $1.
runs_on() {
    [[ "$(kestrova_platform)" == "$1" ]]
}

# Fails when the program wrote anything on standard error.
stderr_is_empty() {
    [[ ! -s "$dir/stderr" ]] || fail "the program wrote on standard error: $(cat "$dir/stderr")"
}

# start_kestrova_named NAME PLATFORM: starts the program in a new working
# directory NAME on a free port, scanning nothing, with the toolkit's
# platform PLATFORM (empty: the program's own choice), and waits until it
# listens. Sets port and dir.
start_kestrova_named() {
    port=$(free_port)
    dir=$(new_work_dir_scanning_nothing "$1" "$port")
    if [[ -n "$2" ]]; then
        export QT_QPA_PLATFORM=$2
    else
        unset QT_QPA_PLATFORM
    fi
    start_kestrova "$dir"
    wait_until 60 listening_on "$port" || fail "the program does not listen: $(cat "$dir/stderr")"
    LISTENING_SINCE=$(date +%s)
}

# True once three seconds have passed since the program listened: its window
# goes to the tray's place one second after that, and where it stays shown
# that leaves no trace to wait for.
second_passed() {
    (($(date +%s) - LISTENING_SINCE >= 3))
}

# The program has ended with status 0 and nothing on standard error.
ended_quietly() {
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 0)) || fail "the program ended with status $EXIT_STATUS: $(cat "$dir/stderr")"
    stderr_is_empty
}

# sway_window TITLE: "ID FOCUSED" of sway's window titled exactly TITLE,
# native or XWayland's.
sway_window() {
    swaymsg -s "$(sway_socket)" -t get_tree | python3 "$WAYLAND_HELPERS/sway_tree.py" "$1"
}

sway_socket() {
    ls "$COMPOSITOR_DIR"/sway-ipc.*.sock | first_line
}

# True when sway's window titled $1 has the keyboard.
sway_focused() {
    local id focused
    read -r id focused < <(sway_window "$1") && ((focused == 1))
}

# sway_focus TITLE: moves the keyboard to the window, as the user does with
# sway's keys.
sway_focus() {
    local id focused
    read -r id focused < <(sway_window "$1") || fail "no window $1 to turn to"
    swaymsg -s "$(sway_socket)" "[con_id=$id] focus" >/dev/null
}

# The headless sway has no keyboard of its own, and wtype's lives only while
# it types: a client that binds the keyboard when one appears would miss the
# keys. A virtual keyboard that stays for the test's length keeps one there.
hold_virtual_keyboard() {
    wtype -s 600000 >/dev/null 2>&1 &
    BACKGROUND_PIDS+=($!)
}

# What the user does: INPUT is x11 (xdotool on the X server of XWayland) or
# sway (wtype's virtual keyboard, for native and XWayland windows alike). On
# sway the user turns to a window by moving the keyboard away and back to it
# (the headless sway has no pointer).
find_chat() {
    case "$INPUT" in
    x11) client_window "$1" ;;
    sway) sway_window "$1" >/dev/null && echo "$1" ;;
    esac
}

turn_to() {
    local x y width height
    case "$INPUT" in
    x11)
        timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null || true
        wait_until 10 is_active "$1" || fail "window $1 could not be activated"
        read -r x y width height < <(window_geometry "$1")
        xdotool mousemove --window "$1" 30 $((height - 18)) click 1
        ;;
    sway)
        sway_focus Kestrova
        wait_until 10 sway_focused Kestrova || fail "the contact window did not take the keyboard"
        sway_focus "$1"
        wait_until 10 sway_focused "$1" || fail "window $1 did not take the keyboard"
        ;;
    esac
}

type_text() {
    case "$INPUT" in
    x11) xdotool type --delay 40 "$1" ;;
    sway) wtype -d 40 "$1" ;;
    esac
}

press_return() {
    case "$INPUT" in
    x11) xdotool key Return ;;
    sway) wtype -k Return ;;
    esac
}

has_keyboard() {
    case "$INPUT" in
    x11) is_active "$1" ;;
    sway) sway_focused "$1" ;;
    esac
}

# keyboard_scenario NAME KEYBOARD: the user types into the chat window of one
# peer when a message from another opens a second window. KEYBOARD says what
# the compositor does with the keyboard then: "kept" where the user types,
# or "taken" by the new window, which then refuses the keys. Either way
# nothing typed reaches the second peer, and once the user turns to the new
# window it takes what is typed there.
keyboard_scenario() {
    local first="$1_first" second="$1_second" window_first window_second
    local notified_before
    notified_before=$(notification_field Notify id | wc -l)
    start_peer "$first" 127.0.0.2 "$port"
    start_peer "$second" 127.0.0.3 "$port"
    wait_until 20 accepted "$port" 127.0.0.3 || fail "the program did not take the peers"
    peer_send "$first" "hello from the first peer"
    window_first=$(wait_for 30 find_chat 127.0.0.2) || fail "no chat window opened for the first peer"
    turn_to "$window_first"
    type_text "typed to the first "
    peer_send "$second" "interrupting"
    window_second=$(wait_for 30 find_chat 127.0.0.3) || fail "no chat window opened for the second peer"
    if [[ "$2" == taken ]]; then
        wait_until 10 has_keyboard "$window_second" || fail "the second window did not take the keyboard"
    fi
    if [[ "$2" == taken && -n "${AT_SPI_CHECKS:-}" ]]; then
        wait_until 20 message_box_is 127.0.0.3 \
            "^Message, keys held back\|This window opened by itself.*switch to another window and back.*to write to 127\.0\.0\.3\|editable$" ||
            fail "the box that refuses keys says '$(accessibility message-box 127.0.0.3)' to a screen reader"
        echo "ok: a screen reader hears that the box holds keys back and how to turn to it"
    fi
    type_text "peer only"
    press_return
    if [[ "$2" == taken && -n "${NOTIFICATIONS_FD:-}" ]]; then
        wait_until 20 notification_of 127.0.0.3 "$notified_before" >/dev/null ||
            fail "no notification of the message in the window that took the keyboard"
        not notification_closed 127.0.0.3 "$notified_before" ||
            fail "the window the compositor activated by itself was taken as read"
        echo "ok: the message in the window that refuses keys waits unread, notified"
    fi
    if [[ "$2" == kept ]]; then
        wait_until 20 peer_got "$first" 'typed to the first peer only|' ||
            fail "the first peer received '$(peer_received "$first")'"
        has_keyboard "$window_first" || fail "the first window lost the keyboard"
        echo "ok: the keyboard stayed where the user typed; all the text went to the first peer"
    fi
    turn_to "$window_second"
    if [[ "$2" == taken && -n "${AT_SPI_CHECKS:-}" ]]; then
        wait_until 20 message_box_is 127.0.0.3 "^Message\|Enter sends the message to 127\.0\.0\.3\|editable$" ||
            fail "the box turned to says '$(accessibility message-box 127.0.0.3)' to a screen reader"
    fi
    type_text "reply"
    press_return
    wait_until 20 peer_got "$second" 'reply|' ||
        fail "the second window, turned to, did not send: '$(peer_received "$second")'"
    [[ "$(peer_received "$second")" == "reply|" ]] ||
        fail "the second peer received '$(peer_received "$second")', not only what was typed for it"
    if [[ "$2" == taken && -n "${NOTIFICATIONS_FD:-}" ]]; then
        wait_until 20 notification_closed 127.0.0.3 "$notified_before" ||
            fail "the window the user turned to was not read: its notification stayed"
        echo "ok: turned to, the conversation is read and its notification closed"
    fi
    if [[ "$2" == taken ]]; then
        [[ -z "$(peer_received "$first")" ]] || fail "the first peer received '$(peer_received "$first")'"
        turn_to "$window_first"
        press_return
        wait_until 20 peer_got "$first" '|' || fail "the first window did not send"
        [[ "$(peer_received "$first")" == "typed to the first |" ]] ||
            fail "the first peer received '$(peer_received "$first")'"
        echo "ok: the window that took the keyboard refused the keys until the user turned to it"
    fi
    echo "ok: nothing typed for the first peer reached the second"
}

# quit_asked INPUT: while a message waits unread, Escape in the contact
# window (pressed before) brings up the box that asks first, and the program
# runs on; the compositor gives the box the keyboard, and Alt+Q there ends
# the program, with status 0 and nothing on standard error. INPUT is x11 or
# sway, as for keyboard_scenario.
quit_asked() {
    local box
    box=$(wait_for 30 asking_box "$1") || fail "Escape with a message unread asked nothing"
    process_gone "$KESTROVA_PID" && fail "Escape ended the program while a message waited unread"
    wait_until 10 box_has_keyboard "$1" "$box" || fail "the box that asks did not take the keyboard"
    wait_until 20 quit_pressed "$1" || fail "Alt+Q in the box did not end the program"
    ended_quietly
    echo "ok: Escape with a message unread asked first, and Alt+Q in the box ended the program"
}

# asking_box INPUT: prints the box's X window (x11), or its id in sway's tree:
# the window titled "Kestrova" beside the contact window, whose id in sway's
# tree is SWAY_CONTACTS.
asking_box() {
    case "$1" in
    x11) framed_message_box ;;
    sway) sway_window Kestrova | awk -v contacts="$SWAY_CONTACTS" '$1 != contacts { print $1; found = 1 }
                                                                   END { exit !found }' ;;
    esac
}

box_has_keyboard() {
    case "$1" in
    x11) is_active "$2" ;;
    sway) sway_window Kestrova | grep -qx "$2 1" ;;
    esac
}

# quit_pressed INPUT: presses Alt+Q and waits a little for the program to
# end; meant for wait_until, which presses again where the first press came
# too early for the box. The presses are seconds apart: under sway, wtype's
# presses many times a second (each with a virtual keyboard of its own) were
# none of them taken.
quit_pressed() {
    process_gone "$KESTROVA_PID" && return 0
    case "$1" in
    x11) xdotool key alt+q ;;
    sway) wtype -M alt q -m alt ;;
    esac
    wait_until 3 process_gone "$KESTROVA_PID"
}

# notification_of PEER FROM: prints the id of the newest notification of the
# peer among those recorded after the first FROM.
notification_of() {
    paste <(notification_field Notify summary) <(notification_field Notify id) | tail -n "+$(($2 + 1))" |
        awk -v peer="$1" '$1 == peer { id = $2 } END { if (id == "") exit 1; print id }'
}

# notification_closed PEER FROM: true when that notification was closed.
notification_closed() {
    local id
    id=$(notification_of "$1" "$2") && notification_field CloseNotification id | grep -qx "$id"
}

# escape_in ID: Escape in the activated X window.
escape_in() {
    timeout 10 xdotool windowactivate --sync "$1" key Escape || true
}

# contact_window_stays ID: the contact window has gone past its second (a
# chat window opened by a message after it has gone to the tray's place
# shows that) and is still shown, not minimised. That message waits unread.
contact_window_stays() {
    start_peer late 127.0.0.5 "$port"
    wait_until 20 accepted "$port" 127.0.0.5 || fail "the program did not take the late peer"
    wait_until 20 second_passed || fail "the program's first second does not end"
    peer_send late "after the first second"
    wait_for 30 client_window 127.0.0.5 >/dev/null || fail "no chat window for the late peer"
    is_viewable "$1" || fail "the contact window is not shown"
    is_iconic "$1" && fail "the contact window was minimised, which cannot be undone here"
    echo "ok: the contact window stays shown"
}

# xwayland_checks KEYBOARD: the program's own choice on a compositor with
# XWayland is XWayland; there it starts without a word on standard error,
# and keeps the keyboard rule (keyboard_scenario KEYBOARD, typed with
# xdotool; "none" where the compositor has no keyboard: there, the X server
# of weston's headless XWayland crashes on the first key); its contact
# window, once past the time it goes to the missing tray's place, is still
# shown; where there is a keyboard, Escape with the late message unread
# asks first and Alt+Q in the box ends it (quit_asked), and where there is
# none the clean-up's signal does.
xwayland_checks() {
    start_kestrova_named xwayland ""
    wait_until 30 runs_on xcb || fail "the program did not run through XWayland: $(kestrova_platform)"
    contacts=$(wait_for 60 named_window Kestrova) || fail "no contact window on XWayland"
    if [[ "$1" != none ]]; then
        INPUT=x11 keyboard_scenario xwayland "$1"
    fi
    contact_window_stays "$contacts"
    if [[ "$1" == none ]]; then
        stderr_is_empty
    else
        escape_in "$contacts"
        quit_asked x11
    fi
    echo "ok: through XWayland"
}

# native_checks: asked for Wayland, the program runs natively, a message
# from a peer is taken (it opens a chat window), and nothing is written on
# standard error, neither at the start nor when the contact window goes to
# the missing tray's place. Without a way to type here, the program is ended
# by a signal.
native_checks() {
    start_kestrova_named native wayland
    wait_until 30 runs_on wayland || fail "the program did not run natively: $(kestrova_platform)"
    start_peer native_peer 127.0.0.2 "$port"
    wait_until 20 accepted "$port" 127.0.0.2 || fail "the program did not take the peer"
    peer_send native_peer "hello on Wayland"
    wait_until 20 message_taken "$port" 127.0.0.2 || fail "the program did not read the message"
    wait_until 20 second_passed || fail "the program's first second does not end"
    process_gone "$KESTROVA_PID" && fail "the program ended: $(cat "$dir/stderr")"
    stderr_is_empty
    echo "ok: natively"
}

# message_taken PORT ADDRESS: the program's end of the connection from
# ADDRESS has nothing left to read.
message_taken() {
    [[ "$(ss -tnH state established "( sport = :$1 and dst $2 )" | awk '{ print $1 }')" == 0 ]]
}
