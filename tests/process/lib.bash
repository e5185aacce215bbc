# Helpers of the process-level tests, sourced by each tests/process/*.sh with
# the kestrova binary as its first argument. A test gets a scratch directory,
# a private virtual X display (and a tray host when it asks for one), bounded
# waits, and the clean-up of everything it started, also when it fails.
# Tests in the machine's own network namespace give Kestrova an empty scan
# range under 127.0.0., so that it scans nothing
# (new_work_dir_scanning_nothing). Kestrova runs under `timeout`, so no test
# can hang on it.

set -euo pipefail

if (($# < 1)); then
    echo "usage: $0 path/to/kestrova" >&2
    exit 2
fi
KESTROVA=$(realpath "$1")
SCRATCH=$(mktemp -d)
BACKGROUND_PIDS=()

# The tests drive real X windows, never the developer's desktop or buses.
export QT_QPA_PLATFORM=xcb
export DBUS_SESSION_BUS_ADDRESS="unix:path=$SCRATCH/no-session-bus"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SCRATCH/no-system-bus"
unset WAYLAND_DISPLAY

# Each test has a home of its own, with its settings, caches, data and
# runtime folder in its scratch directory: nothing it does reaches the user's
# desktop settings, and nothing an earlier run left changes its outcome.
# Desktop settings that a helper writes (the accessibility bus's switch) go
# to a key file in that home instead of the user's dconf database.
export HOME="$SCRATCH/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$SCRATCH/runtime"
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Ends what the test started: politely first, so that every program can
# release what it holds. Only the shell's own children are signalled, so a
# number that the system has given to another process since is left alone.
cleanup() {
    local pid
    for pid in "${BACKGROUND_PIDS[@]}"; do
        if child_of_this_shell "$pid"; then
            kill -TERM "$pid" 2>/dev/null || true
        fi
    done
    for pid in "${BACKGROUND_PIDS[@]}"; do
        if child_of_this_shell "$pid" && ! wait_until 5 process_gone "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$SCRATCH"
}
trap cleanup EXIT

child_of_this_shell() {
    [[ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | awk '{ print $2 }')" == "$$" ]]
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_until SECONDS COMMAND...: runs the command every 50 ms until it
# succeeds (status 0) or the seconds have passed (status 1).
wait_until() {
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.05
    done
}

# wait_for SECONDS COMMAND...: waits as wait_until does, and prints what the
# command printed when it succeeded. A window found by a wait is taken from
# that same look: a search of the window tree while the window manager
# reparents a window can come back empty, so a second look may miss it.
wait_for() {
    local seconds=$1
    shift
    wait_until "$seconds" capture_output "$@" && echo "$CAPTURED_OUTPUT"
}

# Runs the command and keeps what it printed in CAPTURED_OUTPUT.
capture_output() {
    CAPTURED_OUTPUT=$("$@")
}

# True when the process has ended (a zombie that is not yet reaped counts).
process_gone() {
    [[ ! -e "/proc/$1" ]] || [[ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" == Z ]]
}

# Starts Xvfb on a free display number (a screen of SCREEN_SIZE, 1280x1024
# when that is unset) and exports DISPLAY. The number is
# picked at random and tried, so that runs beside each other (whose servers
# start on low numbers) do not meet; a server that cannot take the number, or
# that clients cannot reach, is ended and another number tried.
start_display() {
    local _
    for _ in $(seq 10); do
        if try_display $((100 + RANDOM % 800)); then
            return 0
        fi
    done
    fail "Xvfb did not start: $(cat "$SCRATCH/xvfb.log")"
}

try_display() {
    local number="$1" number_file="$SCRATCH/display-number" pid
    rm -f "$number_file"
    Xvfb ":$number" -displayfd 3 -nolisten tcp -noreset -screen 0 "${SCREEN_SIZE:-1280x1024}x24" \
        3>"$number_file" 2>"$SCRATCH/xvfb.log" &
    pid=$!
    if wait_until 30 display_settled "$number_file" "$pid" && [[ -s "$number_file" ]] &&
        DISPLAY=":$number" xwininfo -root >/dev/null 2>&1; then
        BACKGROUND_PIDS+=("$pid")
        export DISPLAY=":$number"
        return 0
    fi
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
}

# True once the server has reported its display number or has ended.
display_settled() {
    [[ -s "$1" ]] || process_gone "$2"
}

# Starts a notification area (an XEmbed tray host) on the display.
start_tray() {
    trayer --edge top --align right --widthtype request --height "${TRAY_HEIGHT:-24}" --SetDockType false \
        >"$SCRATCH/trayer.log" 2>&1 &
    TRAY_PID=$!
    BACKGROUND_PIDS+=("$TRAY_PID")
    wait_until 10 tray_panel >/dev/null || fail "trayer did not start: $(cat "$SCRATCH/trayer.log")"
}

# Ends the tray host that start_tray started, as a crash of the panel would.
stop_tray() {
    kill -TERM "$TRAY_PID"
    wait_until 10 process_gone "$TRAY_PID" || fail "trayer did not end"
    wait "$TRAY_PID" 2>/dev/null || true
}

# Prints the id of the tray host's panel window.
tray_panel() {
    xwininfo -root -tree | awk '$2 == "\"panel\":" && /"trayer"/ { print $1; found = 1 }
                                    END { exit !found }'
}

# Prints the ids of the icon windows named $1 embedded in the tray's panel.
tray_icons() {
    xwininfo -id "$(tray_panel)" -tree | awk -v name="\"$1\":" '$2 == name { print $1 }'
}

# True when an icon window named $1 is embedded, viewable, in the tray's panel.
tray_has_icon() {
    local id
    for id in $(tray_icons "$1"); do
        is_viewable "$id" && return 0
    done
    return 1
}

is_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

window_hidden() {
    ! is_viewable "$1"
}

# Prints the first line of its input and fails when there is none. It reads
# the input to its end: `head` would leave the writer to a SIGPIPE, which
# pipefail turns into a failure when a second line comes after it has gone.
first_line() {
    awk 'NR == 1 { print } END { exit NR == 0 }'
}

# True when the command fails.
not() {
    ! "$@"
}

# click_icon COUNT: clicks the middle of the tray icon with the real pointer.
click_icon() {
    local icon x y width height
    icon=$(tray_icons kestrova | first_line)
    [[ -n "$icon" ]] || fail "no tray icon to click"
    read -r x y width height < <(window_geometry "$icon")
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click --repeat "$1" --delay 80 1
}

# Prints the id of the program's viewable popup window, its menu: a top-level
# window of its class that the window manager does not frame.
popup_menu() {
    local id
    for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
        if xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && is_viewable "$id" &&
            xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"kestrova"'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# open_menu: right-clicks the middle of the icon and prints the menu's id once
# it shows. An icon just shown may still be moved into its place in the
# panel, so a click can miss it: the caller tries again, at the icon's place
# as it is then.
open_menu() {
    local icon x y width height
    icon=$(tray_icons kestrova | first_line) || return 1
    read -r x y width height < <(window_geometry "$icon")
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 3
    wait_for 3 popup_menu
}

# choose_from_menu ENTRY: opens the icon's menu and clicks its entry (1, the
# first of its two, or 2), each in its own half of the menu.
choose_from_menu() {
    local x y width height menu
    menu=$(wait_for 30 open_menu) || fail "a right-click on the icon opened no menu"
    read -r x y width height < <(window_geometry "$menu")
    xdotool mousemove $((x + width / 2)) $((y + height * (2 * $1 - 1) / 4)) click 1
}

# Prints the ids of the viewable top-level windows named exactly $1.
viewable_windows() {
    local id
    for id in $(xwininfo -root -children | awk -v name="\"$1\":" '$2 == name { print $1 }'); do
        if is_viewable "$id"; then
            echo "$id"
        fi
    done
}

has_viewable_window() {
    [[ -n "$(viewable_windows "$1")" ]]
}

# True when the window is a dialog: the program's message boxes are, its
# contact and chat windows are normal windows.
is_dialog() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG
}

# Prints the ids of the program's viewable top-level message boxes, captioned
# "Kestrova" as its windows are titled.
message_boxes() {
    local id
    for id in $(viewable_windows Kestrova); do
        if is_dialog "$id"; then
            echo "$id"
        fi
    done
}

has_message_box() {
    [[ -n "$(message_boxes)" ]]
}

# Prints the id of the program's viewable message box under a window
# manager: a dialog titled "Kestrova" that the window manager has framed.
framed_message_box() {
    local id
    for id in $(named_windows Kestrova); do
        if is_viewable "$id" && is_dialog "$id" && xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '= '; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Confirms the framed message box with Return; true once the program has
# ended. Meant for wait_until.
framed_box_confirmed() {
    local box
    process_gone "$KESTROVA_PID" && return 0
    box=$(framed_message_box) || return 1
    timeout 5 xdotool windowactivate --sync "$box" key Return 2>/dev/null || true
    process_gone "$KESTROVA_PID"
}

# True when the window is a normal one (its first type), as the contact and
# chat windows are. A window that has gone meanwhile is neither.
is_normal_window() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL'
}

# True when the contact window, "Kestrova" and a normal window, is a viewable
# top-level window.
has_contact_window() {
    local id
    for id in $(viewable_windows Kestrova); do
        is_normal_window "$id" && return 0
    done
    return 1
}

# Prints "x y width height" of a window, in root coordinates.
window_geometry() {
    xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                                  /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
                                  END { print x + 0, y + 0, w + 0, h + 0 }'
}

# Prints "width height" of the screen.
screen_size() {
    window_geometry "$(xwininfo -root | awk '/Window id:/ { print $4 }')" | awk '{ print $3, $4 }'
}

# Confirms the program's message box with Return, as a user would; true once
# no box is left. Meant for wait_until.
box_confirmed() {
    local box
    box=$(message_boxes)
    box=${box%%$'\n'*}
    if [[ -z "$box" ]]; then
        return 0
    fi
    timeout 5 xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    return 1
}

# True when something listens on the TCP port.
listening_on() {
    [[ -n "$(ss -ltnH "sport = :$1")" ]]
}

# Prints a TCP port that nothing listens on, below the range Linux picks
# local ports of outgoing connections from.
free_port() {
    local port _
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 12000))
        if ! listening_on "$port"; then
            echo "$port"
            return 0
        fi
    done
    fail "no free port found"
}

# new_work_dir NAME: a fresh working directory for one run of the program.
new_work_dir() {
    mkdir "$SCRATCH/$1"
    echo "$SCRATCH/$1"
}

# new_work_dir_scanning_nothing NAME PORT: a fresh working directory whose
# settings file has the port and the empty scan range 2 to 1 under 127.0.0.
new_work_dir_scanning_nothing() {
    local dir
    dir=$(new_work_dir "$1")
    printf '%s\n2 1\n127.0.0.\n' "$2" >"$dir/settings.Kestrova"
    echo "$dir"
}

# start_kestrova DIR: starts the program in DIR with its output in DIR/stdout
# and DIR/stderr, and sets KESTROVA_PID (the pid of its `timeout` guard, which
# passes the exit status and signals through). What shown_then_hidden reads
# of the window manager's record starts here.
start_kestrova() {
    CLIENTS_FROM=0
    if [[ -f "$SCRATCH/clients" ]]; then
        CLIENTS_FROM=$(wc -l <"$SCRATCH/clients")
    fi
    (cd "$1" && exec timeout --kill-after=5 120 "$KESTROVA" >stdout 2>stderr) &
    KESTROVA_PID=$!
    BACKGROUND_PIDS+=("$KESTROVA_PID")
}

# start_listening_kestrova [NAME]: starts the program on a free port in a new
# working directory NAME (run when none) that scans nothing, sets port and
# dir, and waits until it listens.
start_listening_kestrova() {
    port=$(free_port)
    dir=$(new_work_dir_scanning_nothing "${1:-run}" "$port")
    start_kestrova "$dir"
    wait_until 60 listening_on "$port" || fail "the program does not listen: $(cat "$dir/stderr")"
}

# start_kestrova_in_tray [NAME]: starts the program on a free port in a new
# working directory NAME (run when none) that scans nothing, sets port, dir
# and contacts (the contact window's id), and waits until it listens and the
# contact window has gone to the tray, the icon shown.
start_kestrova_in_tray() {
    start_listening_kestrova "${1:-run}"
    contacts=$(wait_for 60 named_window Kestrova) || fail "the contact window did not appear: $(cat "$dir/stderr")"
    wait_until 60 shown_then_hidden "$contacts" || fail "the contact window did not go to the tray"
    wait_until 10 tray_has_icon kestrova || fail "no tray icon"
}

# end_with_escape: ends the program with Escape in its contact window, and
# fails unless it ended with status 0. Where messages wait unread, the box
# that asks first is answered with Quit.
end_with_escape() {
    timeout 5 xdotool windowactivate --sync "$contacts" key Escape || true
    wait_until 30 ended_or_quit_answered || fail "Escape did not end the program"
    wait_for_exit "$KESTROVA_PID"
    ((EXIT_STATUS == 0)) || fail "Escape ended the program with status $EXIT_STATUS: $(cat "$dir/stderr")"
}

# True once the program has ended; where messages wait unread, it first
# answers the box that asks whether to end, with Quit (Alt+Q). Meant for
# wait_until.
ended_or_quit_answered() {
    local box
    process_gone "$KESTROVA_PID" && return 0
    box=$(framed_message_box) || box=$(message_boxes | first_line) || return 1
    timeout 5 xdotool windowactivate --sync "$box" key alt+q 2>/dev/null || true
    process_gone "$KESTROVA_PID"
}

# Waits for a started program to end and sets EXIT_STATUS to its exit status.
# It must run in the shell that started the program, not in a $(...) subshell,
# which cannot wait for its parent's children.
wait_for_exit() {
    EXIT_STATUS=0
    wait "$1" || EXIT_STATUS=$?
}

# install_kestrova: installs the build that made the program under test into
# a fresh prefix in the scratch directory, and sets PREFIX to it.
install_kestrova() {
    PREFIX="$SCRATCH/prefix"
    cmake --install "$(dirname "$KESTROVA")" --prefix "$PREFIX" >"$SCRATCH/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$SCRATCH/install.log")"
}

# Starts openbox, a window manager that frames, places, focuses and iconifies
# windows as desktops do, and waits until it manages the screen. From then on
# every change of its list of managed windows is kept in $SCRATCH/clients, so
# that a window that was shown and hidden again between two looks is known.
start_window_manager() {
    openbox --sm-disable >"$SCRATCH/openbox.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 20 window_manager_running || fail "openbox did not start: $(cat "$SCRATCH/openbox.log")"
    stdbuf -oL xprop -root -spy _NET_CLIENT_LIST >"$SCRATCH/clients" 2>&1 &
    BACKGROUND_PIDS+=($!)
    wait_until 10 test -s "$SCRATCH/clients" || fail "the window list cannot be followed"
}

# True once the window $1 has been managed by the window manager (shown) and
# is no longer (hidden since), since the program was last started: the X
# server gives a later program the window ids of an earlier one.
shown_then_hidden() {
    tail -n "+$((CLIENTS_FROM + 1))" "$SCRATCH/clients" | awk -F '[ ,]+' -v id="$(printf '0x%x' "$1")" '
        { listed = 0; for (i = 1; i <= NF; i++) if ($i == id) listed = 1 }
        listed { seen = 1 } !listed && seen { gone = 1 } END { exit !gone }'
}

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Without a window manager: every map and unmap of a top-level window from now
# on is kept in $SCRATCH/maps, so that a window that was shown and hidden again
# between two looks is known. A window of its own, mapped once, shows that the
# record has begun.
follow_top_level_maps() {
    stdbuf -oL xev -root -event substructure >"$SCRATCH/maps" 2>&1 &
    BACKGROUND_PIDS+=($!)
    until grep -q '^MapNotify' "$SCRATCH/maps"; do
        xmessage -timeout 1 "map record" >/dev/null 2>&1 || fail "xmessage could not start"
    done
}

# True once the top-level window $1 has been mapped (shown) and unmapped
# (hidden) again, as the record of follow_top_level_maps holds it.
mapped_then_unmapped() {
    awk -v RS= -v window="event [^,]*, window $(printf '0x%x' "$1")," '
        $1 == "MapNotify" && $0 ~ window { mapped = 1 }
        $1 == "UnmapNotify" && $0 ~ window && mapped { unmapped = 1 }
        END { exit !unmapped }' "$SCRATCH/maps"
}

# Prints the ids of the top-level windows titled exactly $1, shown or not.
# xdotool matches names without regard to case, and the tray icon's window is
# named "kestrova": each name is compared again, exactly.
named_windows() {
    local id pattern
    pattern="^$(sed 's/[.]/[.]/g' <<<"$1")\$"
    for id in $(xdotool search --name "$pattern" 2>/dev/null); do
        if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "$1" ]]; then
            echo "$id"
        fi
    done
}

# Prints the id of the window titled exactly $1, whether it is shown or not.
named_window() {
    named_windows "$1" | first_line
}

# Prints the id of the visible client window titled exactly $1 (under a window
# manager, whose frames are the top-level windows).
client_window() {
    local id
    for id in $(named_windows "$1"); do
        if is_viewable "$id"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

has_client_window() {
    client_window "$1" >/dev/null
}

active_window() {
    xdotool getactivewindow 2>/dev/null
}

# True when the window $1 is the active one.
is_active() {
    [[ "$(active_window)" == "$1" ]]
}

# True once the window $1 is the active one, asking the window manager for
# it again on each look (meant for wait_until): a window shown meanwhile may
# have taken the keyboard.
activated() {
    is_active "$1" && return 0
    timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    is_active "$1"
}

# Prints the window's _NET_WM_STATE atoms.
net_wm_state() {
    xprop -id "$1" _NET_WM_STATE 2>/dev/null
}

demands_attention() {
    net_wm_state "$1" | grep -q _NET_WM_STATE_DEMANDS_ATTENTION
}

is_iconic() {
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'
}

# Prints "x y width height" of the window with its frame, in root coordinates.
frame_geometry() {
    local x y width height left right top bottom
    read -r x y width height < <(window_geometry "$1")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        awk -F'= ' '{ gsub(",", ""); print $2 } END { if (!NR) print "0 0 0 0" }')
    echo "$((x - ${left:-0})) $((y - ${top:-0})) $((width + ${left:-0} + ${right:-0})) $((height + ${top:-0} + ${bottom:-0}))"
}

# Prints "x y width height" of the screen's work area, as the window manager
# keeps it free of panels.
work_area() {
    xprop -root _NET_WORKAREA | awk -F'= ' '{ gsub(",", ""); split($2, a, " "); print a[1], a[2], a[3], a[4] }'
}

# True when the window with its frame lies within the work area.
inside_work_area() {
    local x y width height ax ay aw ah
    read -r x y width height < <(frame_geometry "$1")
    read -r ax ay aw ah < <(work_area)
    ((x >= ax && y >= ay && x + width <= ax + aw && y + height <= ay + ah))
}

# start_peer NAME ADDRESS PORT: a scripted peer, a plain socket from ADDRESS
# (127.0.0.x) to the program's port. What it receives goes to
# $SCRATCH/NAME.received; peer_send writes to it.
start_peer() {
    local fifo="$SCRATCH/$1.fifo"
    mkfifo "$fifo"
    nc -N -s "$2" 127.0.0.1 "$3" <"$fifo" >"$SCRATCH/$1.received" &
    BACKGROUND_PIDS+=($!)
    eval "exec {PEER_FD_$1}>\"\$fifo\""
}

# accepted PORT ADDRESS: true when the program has taken the connection from
# ADDRESS: it is established and nothing waits in the listen queue. The
# program lists connections in the order in which it takes them.
accepted() {
    [[ -n "$(ss -tnH state established "( sport = :$1 and dst $2 )")" ]] &&
        [[ "$(ss -ltnH "sport = :$1" | awk '{ print $2 }')" == 0 ]]
}

# connection_gone PORT ADDRESS: true when the program holds no connection
# from ADDRESS any longer, having closed its end.
connection_gone() {
    [[ -z "$(ss -tnH "( sport = :$1 and dst $2 )")" ]]
}

# peer_send NAME TEXT: sends TEXT and its terminating NUL, as one message.
peer_send() {
    local fd_name="PEER_FD_$1"
    printf '%s\0' "$2" >&"${!fd_name}"
}

# peer_received NAME: prints what the peer has received, NULs as "|".
peer_received() {
    tr '\0' '|' <"$SCRATCH/$1.received"
}

# peer_got NAME TEXT: true once the peer has received TEXT (NULs as "|").
peer_got() {
    [[ "$(peer_received "$1")" == *"$2"* ]]
}

# start_session_bus: a session bus of the test's own (start_bus);
# exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    start_bus session
    DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
    export DBUS_SESSION_BUS_ADDRESS
}

# start_bus NAME: a bus of the test's own, with no services that it would
# start on demand, on which anyone may own any name; sets BUS_ADDRESS. Its
# socket is in the file system, which a program in a network namespace of
# its own reaches too.
start_bus() {
    cat >"$SCRATCH/$1-bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$SCRATCH/$1-bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$SCRATCH/$1-bus.conf" --nofork --nopidfile --print-address=1 \
        >"$SCRATCH/$1-bus-address" 2>"$SCRATCH/$1-bus.log" &
    BACKGROUND_PIDS+=($!)
    wait_until 10 test -s "$SCRATCH/$1-bus-address" ||
        fail "dbus-daemon did not start: $(cat "$SCRATCH/$1-bus.log")"
    BUS_ADDRESS=$(head -n 1 "$SCRATCH/$1-bus-address")
}

# start_scripted_service NAME [VARIABLE=VALUE...]: the scripted bus service
# NAME.py of this folder, with the variables in its environment, run by the
# system's own Python (the one with the bus and GLib bindings of the
# packages). What it records goes to $SCRATCH/NAME; SERVICE_FD steers it.
# Returns once it owns its name.
start_scripted_service() {
    local name=$1 fifo="$SCRATCH/$1.fifo"
    shift
    mkfifo "$fifo"
    env "$@" /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/$name.py" "$SCRATCH/$name" \
        <"$fifo" 2>"$SCRATCH/$name.log" &
    BACKGROUND_PIDS+=($!)
    exec {SERVICE_FD}>"$fifo"
    wait_until 20 test -s "$SCRATCH/$name.ready" ||
        fail "the scripted service $name.py did not start: $(cat "$SCRATCH/$name.log")"
}

# start_notification_service: the scripted notification service
# (notifications.py) on the test's session bus. Its calls are recorded in
# $SCRATCH/notifications; invoke_notification steers it.
start_notification_service() {
    start_scripted_service notifications
    NOTIFICATIONS_FD=$SERVICE_FD
}

# start_desktop_with_notifications: a virtual X display with a window
# manager and a tray, a session bus of the test's own and the scripted
# notification service on it.
start_desktop_with_notifications() {
    start_display
    start_window_manager
    start_tray
    start_session_bus
    start_notification_service
}

# invoke_notification ID ACTION: the user activates the notification ID
# ("default": a click on it).
invoke_notification() {
    echo "invoke $1 $2" >&"$NOTIFICATIONS_FD"
}

# notification_field CALL FIELD: prints FIELD of every recorded CALL, one a
# line, oldest first.
notification_field() {
    [[ -f "$SCRATCH/notifications" ]] || return 0
    python3 -c '
import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if entry["call"] == sys.argv[2]:
        print(entry[sys.argv[3]])' "$SCRATCH/notifications" "$1" "$2"
}

# notified SUMMARY BODY: true when the last Notify call has them.
notified() {
    [[ "$(notification_field Notify summary | tail -n 1)" == "$1" ]] &&
        [[ "$(notification_field Notify body | tail -n 1)" == "$2" ]]
}

# Prints how many pixels of the program's tray icon are the unread mark's red.
tray_icon_marked_pixels() {
    local icon
    icon=$(tray_icons kestrova | first_line) || return 1
    import -window "$icon" "$SCRATCH/icon.png" 2>/dev/null || return 1
    convert "$SCRATCH/icon.png" -alpha off -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 > 180 && $4 < 80 && $5 < 80 { n++ } END { print n + 0 }'
}

# True when the tray icon shows the unread mark (a few pixels of its red).
tray_icon_marked() {
    local pixels
    pixels=$(tray_icon_marked_pixels) && ((pixels >= 6))
}

tray_icon_unmarked() {
    local pixels
    pixels=$(tray_icon_marked_pixels) && ((pixels == 0))
}
