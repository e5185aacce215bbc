#!/usr/bin/env bash
# scripts/two-instances.sh, as a user runs it through sudo, on a display with
# a window manager and a tray: it starts two instances, each in a network
# namespace of its own, as the user who called sudo (here nobody). Both reach
# the display from their namespaces and show a tray icon, each lists the
# other, and a message typed into one opens a chat window in the other. Once
# Escape has ended both, the script removes its namespaces and working
# directories and ends with status 0.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"

SCRIPT=$(realpath "$(dirname "$0")/../../scripts/two-instances.sh")
FIRST=${SUBNET}1
SECOND=${SUBNET}2

# nobody must reach the program: a copy in a folder it may enter, inside the
# scratch directory, which it may cross but not read.
program_for_nobody() {
    chmod 0711 "$SCRATCH"
    install -D -m 0755 "$KESTROVA" "$SCRATCH/bin/kestrova"
    echo "$SCRATCH/bin/kestrova"
}

start_script() {
    : >"$SCRATCH/script.out"
    SUDO_USER=nobody "$SCRIPT" "$(program_for_nobody)" >"$SCRATCH/script.out" 2>&1 &
    SCRIPT_PID=$!
    BACKGROUND_PIDS+=("$SCRIPT_PID")
}

# started ADDRESS: prints "namespace pid" from the script's line for the
# instance at ADDRESS.
started() {
    sed -n "s/^${1//./\\.}: network namespace \([^,]*\), process \([0-9]*\)$/\1 \2/p" "$SCRATCH/script.out" |
        first_line
}

# lists NAMESPACE PID ADDRESS: true when the instance holds an established
# connection to ADDRESS, which is a contact in its list.
lists() {
    [[ -n "$(program_connections "$1" "$2" dst "$3")" ]]
}

# window_of PID TITLE: prints the id of the instance's window titled TITLE.
window_of() {
    local id
    for id in $(named_windows "$2"); do
        if [[ "$(xdotool getwindowpid "$id" 2>/dev/null)" == "$1" ]]; then
            echo "$id"
        fi
    done | first_line
}

# viewable_icons [PID]: prints the ids of the viewable tray icons of the
# program, or of the instance PID.
viewable_icons() {
    local id
    for id in $(tray_icons kestrova); do
        if is_viewable "$id" && [[ -z "${1:-}" || "$(xdotool getwindowpid "$id" 2>/dev/null)" == "$1" ]]; then
            echo "$id"
        fi
    done
}

two_icons() {
    (($(viewable_icons | wc -l) == 2))
}

# bring_back PID: double-clicks the instance's tray icon and prints the id of
# its contact window once that is shown again.
bring_back() {
    local icon contacts x y width height
    icon=$(viewable_icons "$1" | first_line) || fail "the instance $1 has no tray icon"
    read -r x y width height < <(window_geometry "$icon")
    xdotool mousemove $((x + width / 2)) $((y + height / 2)) click --repeat 2 --delay 80 1
    contacts=$(wait_for 20 window_of "$1" Kestrova) || fail "the instance $1 has no contact window"
    wait_until 10 is_viewable "$contacts" || fail "a double-click on the tray icon did not bring back the instance $1"
    echo "$contacts"
}

check_started() {
    wait_until 30 started "$SECOND" >/dev/null || fail "the script started no instances: $(cat "$SCRATCH/script.out")"
    read -r FIRST_NS FIRST_PID < <(started "$FIRST")
    read -r SECOND_NS SECOND_PID < <(started "$SECOND")
    NAMESPACES+=("$FIRST_NS" "$SECOND_NS")
    wait_until 60 lists "$FIRST_NS" "$FIRST_PID" "$SECOND" ||
        fail "$FIRST does not list $SECOND: $(cat "$SCRATCH/script.out")"
    wait_until 60 lists "$SECOND_NS" "$SECOND_PID" "$FIRST" ||
        fail "$SECOND does not list $FIRST: $(cat "$SCRATCH/script.out")"
    echo "ok: each instance lists the other"
    for pid in "$FIRST_PID" "$SECOND_PID"; do
        [[ "$(stat -c %U "/proc/$pid")" == nobody ]] || fail "the instance $pid runs as $(stat -c %U "/proc/$pid")"
    done
    wait_until 30 two_icons || fail "the tray holds $(viewable_icons | wc -l) icons of the program, not two"
    echo "ok: both run as the user who called sudo and show their tray icons on the display"
}

check_chat() {
    local contacts chat
    contacts=$(bring_back "$FIRST_PID")
    xdotool mousemove --window "$contacts" 60 42 click --repeat 2 --delay 80 1
    chat=$(wait_for 30 client_window "$SECOND") || fail "a double-click on $SECOND opened no chat window"
    wait_until 10 is_active "$chat" || fail "the chat window with $SECOND is not active"
    xdotool type --delay 40 "hello from the first instance"
    xdotool key Return
    wait_for 30 client_window "$FIRST" >/dev/null || fail "the message opened no chat window in $SECOND"
    echo "ok: a message from $FIRST opened a chat window in $SECOND"
}

check_ended_and_removed() {
    local contacts work_dir namespaces address
    timeout 5 xdotool windowactivate --sync "$(window_of "$FIRST_PID" Kestrova)" key Escape || true
    contacts=$(bring_back "$SECOND_PID")
    timeout 5 xdotool windowactivate --sync "$contacts" key Escape || true
    wait_until 30 process_gone "$SCRIPT_PID" || fail "the script still runs: $(cat "$SCRATCH/script.out")"
    wait_for_exit "$SCRIPT_PID"
    ((EXIT_STATUS == 0)) || fail "the script ended with status $EXIT_STATUS: $(cat "$SCRATCH/script.out")"
    for address in "$FIRST" "$SECOND"; do
        grep -qx "$address ended with status 0." "$SCRATCH/script.out" ||
            fail "$address did not end with status 0: $(cat "$SCRATCH/script.out")"
    done
    namespaces=$(ip netns list)
    [[ "$namespaces" =~ (^|$'\n')($FIRST_NS|$SECOND_NS)( |$'\n'|$) ]] && fail "a namespace is left: $namespaces"
    work_dir=$(sed -n 's/^Starting .* in \(.*\):$/\1/p' "$SCRATCH/script.out")
    [[ -n "$work_dir" && ! -e "$work_dir" ]] || fail "the working directories are left: '$work_dir'"
    echo "ok: Escape ended both, and the script removed its namespaces and working directories"
}

check_preconditions
start_display
start_window_manager
start_tray
start_script
check_started
check_chat
check_ended_and_removed
