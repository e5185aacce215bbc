#!/usr/bin/env bash
# The program under many attackers at once, as users run it (the Release
# build), on a virtual X display under openbox, in a network namespace of its
# own, each attack in a program started afresh:
#   flood: 200 addresses with 3 connections each flooding empty messages for
#     FLOOD seconds;
#   half_closed_siege: one address opening 100 connections a second for
#     SIEGE seconds, each sending 64 KB of NULs and its FIN and then held
#     half-closed;
#   long_flood: the flood's 200 × 3 connections with messages of 4,095 bytes
#     for LONG_FLOOD seconds; the user types on while the program reads
#     what the kernel queued of them, and once it has, the honest peer's
#     chat window and one flooder's are copied (select all, copy) to count
#     what they hold;
#   connect_storm: every 0.1 s for STORM seconds, the next of 250 addresses
#     in turn connects, sends "x" and closes;
#   slow_loris: the flood's 200 × 3 connections each writing one byte a
#     second, never a NUL, for DRIP seconds, and then closing;
#   pastes: the user pastes 4,095 characters into the honest peer's chat
#     window and sends them, PASTES times;
#   copy_flooded: one address sends COPY_MESSAGES empty messages at once,
#     so that its chat window holds the budget of all transcripts; once the
#     program has read them, the user selects all of that transcript and
#     copies it, and the clipboard is read.
# Throughout the attacks, the user types a probe into the chat window of an
# honest peer every second and the benchmark takes the time until the peer
# has it (the typing delay); in long_flood, connect_storm and slow_loris the
# honest peer also writes a message every 0.5 s. The benchmark samples the
# program's resident memory and its descriptors every 0.2 s (every 0.1 s in
# pastes and copy_flooded), and in connect_storm and slow_loris the
# attackers' chat windows shown on the display every second.
#
# Needs root. [FLOOD=60] [SIEGE=20] [LONG_FLOOD=240] [STORM=60] [DRIP=60]
# [COPY_MESSAGES=200000] [PASTES=300] [ATTACKS="flood half_closed_siege"] bench/siege.sh [PROGRAM]
# (default: the Release build in build/release; ATTACKS names the attacks
# above, in the order given).
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PROGRAM=${1:-$BENCH_DIR/../build/release/kestrova}
FLOOD=${FLOOD:-60}
SIEGE=${SIEGE:-20}
LONG_FLOOD=${LONG_FLOOD:-240}
STORM=${STORM:-60}
DRIP=${DRIP:-60}
COPY_MESSAGES=${COPY_MESSAGES:-200000}
PASTES=${PASTES:-300}
ATTACKS=${ATTACKS:-flood half_closed_siege}
set -- "$PROGRAM"
source "$BENCH_DIR/../tests/process/lib.bash"
source "$BENCH_DIR/../tests/process/netns.bash"
source "$BENCH_DIR/../tests/process/siege.bash"
mapfile -t FLOOD_ADDRESSES < <(seq -f "$SUBNET%g" 20 219)
HALF_CLOSING_ADDRESS=${SUBNET}230
# 250 addresses beside the program's (10), the half-closing one and the
# honest peer's (240).
mapfile -t STORM_ADDRESSES < <(seq -f "$SUBNET%g" 1 254 | grep -vxF -e "${SUBNET}10" -e "$HALF_CLOSING_ADDRESS" -e "${SUBNET}240" | head -n 250)
SAMPLE_SECONDS=0.2

# Appends "VmRSS-kB descriptors" of the program every SAMPLE_SECONDS while
# it runs.
sample_program() {
    local pid=$1
    while [[ -e "/proc/$pid" ]]; do
        echo "$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)" \
            "$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)" >>"$SAMPLES"
        sleep "$SAMPLE_SECONDS"
    done
}

# Appends the number of the attackers' chat windows shown every second
# while the program runs.
sample_windows() {
    while ! process_gone "$KESTROVA_PID"; do
        attacker_windows_shown >>"$WINDOW_SAMPLES"
        sleep 1
    done
}

# Prints how many viewable windows are titled with an address of the
# network other than the honest peer's: the attackers' chat windows shown.
attacker_windows_shown() {
    xdotool search --onlyvisible --name "^${SUBNET//./\\.}[0-9]+\$" 2>/dev/null |
        grep -cvxF "$HONEST_WINDOW" || true
}

# Types numbered probes until the attackers' phase is PHASE, each once the
# last has reached the honest peer; each delay in ms goes to $DELAYS.
probe_typing_until() {
    probe_typing_while not attackers_phase_is "$1"
}

# probe_typing_while CHECK...: types numbered probes while the check passes,
# as probe_typing_until does.
probe_typing_while() {
    local number=0 started
    : >"$DELAYS"
    while "$@"; do
        number=$((number + 1))
        type_to_honest_peer "probe $number"
        started=$(date +%s%N)
        wait_until 120 peer_got honest "probe $number|" || true
        echo $((($(date +%s%N) - started) / 1000000)) >>"$DELAYS"
        sleep 1
    done
}

# Prints "median max count" of the delays.
delay_summary() {
    sort -n "$DELAYS" | awk '{ d[NR] = $1 } END { print d[int((NR + 1) / 2)], d[NR], NR }'
}

# Prints the largest value of column $1 of the samples.
sample_max() {
    awk -v c="$1" '$c > max { max = $c } END { print max + 0 }' "$SAMPLES"
}

# start_sampled_program NAME: the program, in a working directory of its own.
start_sampled_program() {
    local dir
    dir=$(new_work_dir "$1")
    printf '%s 1 0 %s\n' "$PORT" "$SUBNET" >"$dir/settings.Kestrova"
    start_kestrova_in "$PROGRAM_NS" "$dir" 900
    wait_for 60 kestrova_pid >/dev/null || fail "the program did not start"
    wait_until 60 listening_in_as "$PROGRAM_NS" "$PORT" "$(kestrova_pid)" || fail_unless_alive "it does not listen"
    SAMPLES=$(mktemp -p "$SCRATCH")
    DELAYS=$(mktemp -p "$SCRATCH")
    sample_program "$(kestrova_pid)" &
    BACKGROUND_PIDS+=($!)
    start_honest_peer
}

end_program() {
    stop_attackers
    stop_honest_talk
    kill -TERM "$(kestrova_pid)"
    wait_for_exit "$KESTROVA_PID" || true
    rm -f "$SCRATCH/attackers.fifo" "$SCRATCH/honest.fifo"
}

# The honest peer writes "honest 1", "honest 2", ... every 0.5 s, as someone
# in a lively conversation does, until stop_honest_talk; the number of the
# last one is in $SCRATCH/honest.sent.
start_honest_talk() {
    local number=0
    while true; do
        number=$((number + 1))
        peer_send honest "honest $number"
        echo "$number" >"$SCRATCH/honest.sent"
        sleep 0.5
    done &
    HONEST_TALK_PID=$!
    BACKGROUND_PIDS+=($!)
}

stop_honest_talk() {
    if [[ -n "${HONEST_TALK_PID:-}" ]]; then
        kill -TERM "$HONEST_TALK_PID" 2>/dev/null || true
        wait "$HONEST_TALK_PID" 2>/dev/null || true
        HONEST_TALK_PID=
    fi
}

# Prints "typing delay median M ms, at most X ms (N probes)".
typing_figures() {
    local median max count
    read -r median max count < <(delay_summary)
    echo "typing delay median $median ms, at most $max ms ($count probes)"
}

# rss_max_from [FROM]: the largest resident memory in MiB of the samples from
# line FROM on (all when none).
rss_max_from() {
    tail -n "+${1:-1}" "$SAMPLES" | awk '$1 > max { max = $1 } END { printf "%d", max / 1024 }'
}

rss_now() {
    echo $(($(awk '/^VmRSS:/ { print $2 }' "/proc/$(kestrova_pid)/status") / 1024))
}

samples_taken() {
    wc -l <"$SAMPLES"
}

# start_attack PHASE MODE ARGUMENT...: the attackers in MODE, once they are
# in PHASE. What runs in the background is started before them, so that it
# holds no end of their standard input, which stop_attackers closes.
start_attack() {
    local phase=$1
    shift
    start_attackers "$@"
    wait_until 60 attackers_phase_is "$phase" || fail "$1 did not start: $(cat "$SCRATCH/attackers.log")"
}

start_window_samples() {
    WINDOW_SAMPLES=$(mktemp -p "$SCRATCH")
    sample_windows &
    BACKGROUND_PIDS+=($!)
}

# windows_max [FROM]: the most attackers' windows shown in the samples from
# line FROM on.
windows_max() {
    tail -n "+${1:-1}" "$WINDOW_SAMPLES" | sort -n | tail -n 1
}

# copy_transcript WINDOW: selects all of the window's transcript and copies
# it, until the clipboard has changed; prints what it then holds.
copy_transcript() {
    local before
    before=$(clipboard | cksum)
    wait_until 120 copied_from "$1" clipboard_changed_from "$before" ||
        fail_unless_alive "nothing was copied from $1"
    clipboard
}

# copied_from WINDOW CHECK...: selects all of the window's transcript (a
# click into its upper part gives it the keyboard) and copies it; true once
# the check passes, within 10 s. The window is raised first and must still be
# the active one after the click: an active window can lie under another one
# opened later, and the click would then copy that one.
copied_from() {
    local window=$1 x y width height
    shift
    activated "$window" || return 1
    xdotool windowraise "$window"
    read -r x y width height < <(window_geometry "$window")
    xdotool mousemove $((x + width / 2)) $((y + height / 3)) click 1
    is_active "$window" || return 1
    xdotool key ctrl+a ctrl+c
    is_active "$window" && wait_until 10 "$@"
}

# True when the clipboard's owner offers it as plain text.
clipboard_offers_text() {
    timeout 20 python3 "$BENCH_DIR/clipboard.py" targets 2>/dev/null | grep -qw text/plain
}

clipboard() {
    timeout 120 python3 "$BENCH_DIR/clipboard.py" read 2>/dev/null || true
}

clipboard_changed_from() {
    [[ "$(clipboard | cksum)" != "$1" ]]
}

# own_clipboard FILE: the clipboard holds the text of FILE until
# release_clipboard.
own_clipboard() {
    mkfifo "$SCRATCH/clipboard.fifo"
    python3 "$BENCH_DIR/clipboard.py" own "$1" <"$SCRATCH/clipboard.fifo" >"$SCRATCH/clipboard.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    exec {CLIPBOARD_FD}>"$SCRATCH/clipboard.fifo"
    wait_until 30 grep -q owned "$SCRATCH/clipboard.log" || fail "the clipboard could not be owned"
}

release_clipboard() {
    exec {CLIPBOARD_FD}>&-
    rm -f "$SCRATCH/clipboard.fifo"
}

# An attacker's chat window shown, the one found first.
shown_attacker_window() {
    xdotool search --onlyvisible --name "^${SUBNET//./\\.}[0-9]+\$" 2>/dev/null |
        grep -vxF "$HONEST_WINDOW" | first_line
}

# True once the program has read everything sent to it: nothing waits in
# its receive queues nor in the attackers' send queues.
all_read() {
    [[ -z "$(in_namespace "$PROGRAM_NS" ss -tnH state established "( sport = :$PORT )" | awk '$1 != 0')" ]] &&
        [[ -z "$(in_namespace "$ATTACKER_NS" ss -tnH state established "( dport = :$PORT )" | awk '$2 != 0')" ]]
}

# True once the program holds no connection of the attackers, open or
# closed by them only.
attackers_gone() {
    in_namespace "$PROGRAM_NS" ss -tnH state established state close-wait "( sport = :$PORT )" |
        awk -v honest="$HONEST_ADDRESS:" 'index($5, honest) != 1 { found = 1 } END { exit found }'
}

flood() {
    start_sampled_program flood
    start_attack flooding siege 0 "$FLOOD" "$ATTACKERS_STATUS" 3 "${FLOOD_ADDRESSES[@]}"
    probe_typing_until "done"
    echo "| 200 addresses × 3 connections flooding empty messages, $FLOOD s | $(typing_figures) | VmRSS at most $(rss_max_from) MiB | descriptors at most $(sample_max 2) |"
    end_program
}

half_closed_siege() {
    start_sampled_program half-closed
    start_attack sieging halfclose 100 65536 "$SIEGE" "$ATTACKERS_STATUS" "$HALF_CLOSING_ADDRESS"
    probe_typing_until "done"
    echo "| one address, 100 half-closed connections of 64 KB a second, $SIEGE s | $(typing_figures) | VmRSS at most $(rss_max_from) MiB | at most $(sample_max 2), $(attackers closed) of $(attackers opened) connections closed by the program |"
    end_program
}

# What the transcript copied from the honest peer's window (standard input)
# holds of its messages: "H of S messages held, from number F; N removed".
honest_held() {
    awk -v sent="$(cat "$SCRATCH/honest.sent")" '
        /honest [0-9]+$/ { held++; if (!first) { first = $NF } }
        match($0, /[0-9]+ earlier messages were removed/) { removed = substr($0, RSTART, RLENGTH) + 0 }
        END { printf "%d of %d messages held, from number %d; %d removed", held, sent, first, removed }'
}

# What a flooder's copied transcript holds: "H messages held; N removed".
flooder_held() {
    awk '/^x+$/ && length($0) >= 4095 { held++ }
        match($0, /[0-9]+ earlier messages were removed/) { removed = substr($0, RSTART, RLENGTH) + 0 }
        END { printf "%d messages held; %d removed", held, removed }'
}

# watch_for SECONDS: lets the program run on for SECONDS as the samples go
# on (less when it ends): the pace lets held windows open within its period.
watch_for() {
    wait_until "$1" process_gone "$KESTROVA_PID" || true
}

# Prints how many messages the honest peer has received.
honest_received() {
    tr -cd '\0' <"$SCRATCH/honest.received" | wc -c
}

honest_received_at_least() {
    (($(honest_received) >= $1))
}

pastes() {
    local before number
    SAMPLE_SECONDS=0.1 start_sampled_program pastes
    head -c 4095 /dev/zero | tr '\0' y >"$SCRATCH/paste"
    own_clipboard "$SCRATCH/paste"
    before=$(rss_now)
    for number in $(seq "$PASTES"); do
        activated "$HONEST_WINDOW" || wait_until 30 activated "$HONEST_WINDOW" || fail "the honest peer's window could not be activated"
        xdotool key ctrl+v Return
        wait_until 60 honest_received_at_least "$number" || fail_unless_alive "paste $number did not arrive"
    done
    watch_for 2
    echo "| the user pastes 4,095 characters and sends them, $PASTES times, into one chat window | — | VmRSS $before MiB before, $(rss_now) MiB after ($(rss_max_from) MiB at most) | $(honest_received) messages of $(wc -c <"$SCRATCH/honest.received") bytes in all arrived |"
    release_clipboard
    end_program
}

copy_flooded() {
    # The flood comes from the first address of the attackers' link.
    local address=${STORM_ADDRESSES[0]} window from
    SAMPLE_SECONDS=0.1 start_sampled_program copy-flooded
    start_attack "done" flood 0 "$COPY_MESSAGES" 60 "$ATTACKERS_STATUS"
    wait_until 300 all_read || fail_unless_alive "the program did not read the flood"
    window=$(wait_for 30 client_window "$address") || fail_unless_alive "no window of $address shown"
    watch_for 2
    from=$(samples_taken)
    wait_until 120 copied_from "$window" clipboard_offers_text || fail_unless_alive "nothing was copied from $window"
    # A paste asks the program for the text, which it converts then; Tk
    # takes none this large, but the program has converted it by then.
    clipboard >/dev/null
    watch_for 5
    echo "| select all and copy in the window of one address that sent $COPY_MESSAGES empty messages | — | VmRSS $(tail -n "+$from" "$SAMPLES" | head -n 1 | awk '{ printf "%d", $1 / 1024 }') MiB before the copy, at most $(rss_max_from "$from") MiB from the copy until 5 s after a paste asked for it, $(rss_now) MiB then | the clipboard offered as plain text |"
    end_program
}

# unread_within DEADLINE: bytes of the flood wait unread, and SECONDS has not
# reached DEADLINE.
unread_within() {
    ((SECONDS < $1)) && ! all_read
}

long_flood() {
    local honest flooder during reading_until
    start_sampled_program long-flood
    start_honest_talk
    start_attack flooding siege 4095 "$LONG_FLOOD" "$ATTACKERS_STATUS" 3 "${FLOOD_ADDRESSES[@]}"
    probe_typing_until "done"
    stop_honest_talk
    during=$(typing_figures)
    # What the kernel queued for 600 connections takes the program minutes
    # more to read, at the share of one turn; the user types on meanwhile.
    reading_until=$((SECONDS + 3 * LONG_FLOOD))
    probe_typing_while unread_within "$reading_until"
    all_read || fail_unless_alive "the program did not read the flood"
    honest=$(copy_transcript "$HONEST_WINDOW" | honest_held)
    flooder=$(copy_transcript "$(shown_attacker_window)" | flooder_held)
    echo "| 200 addresses × 3 connections flooding 4,095-byte messages, $LONG_FLOOD s | $during; while the program read what the kernel had queued: $(typing_figures) | VmRSS at most $(rss_max_from) MiB | at most $(sample_max 2); honest window: $honest; a flooder's window: $flooder |"
    end_program
}

connect_storm() {
    start_sampled_program connect-storm
    start_honest_talk
    start_window_samples
    start_attack storming storm 0.1 "$STORM" "$ATTACKERS_STATUS" "${STORM_ADDRESSES[@]}"
    probe_typing_until "done"
    echo "| every 0.1 s the next of 250 addresses connects, sends \"x\" and closes, $STORM s ($(attackers opened) connections) | $(typing_figures) | VmRSS at most $(rss_max_from) MiB | at most $(sample_max 2); attackers' windows shown at most $(windows_max), $(attacker_windows_shown) at the end |"
    end_program
}

slow_loris() {
    local during after_from windows_from
    start_sampled_program slow-loris
    start_honest_talk
    start_window_samples
    start_attack dripping drip "$DRIP" "$ATTACKERS_STATUS" 3 "${FLOOD_ADDRESSES[@]}"
    probe_typing_until "done"
    during="typing: $(typing_figures), VmRSS at most $(rss_max_from) MiB, windows at most $(windows_max)"
    after_from=$(samples_taken)
    windows_from=$(wc -l <"$WINDOW_SAMPLES")
    stop_attackers
    wait_until 60 attackers_gone || fail_unless_alive "the program still holds the attackers' connections"
    watch_for 40
    echo "| 200 addresses × 3 connections writing 1 byte a second, no NUL, $DRIP s, then closing | $during | after the close: VmRSS at most $(rss_max_from "$after_from") MiB | attackers' windows shown after the close at most $(windows_max "$windows_from"), $(attacker_windows_shown) at the end |"
    end_program
}

check_preconditions
make_siege_network "${STORM_ADDRESSES[@]}" "$HALF_CLOSING_ADDRESS"
start_display
start_window_manager
echo "| Attack | Typing | Memory | Descriptors |"
echo "|---|---|---|---|"
for attack in $ATTACKS; do
    "$attack"
done
