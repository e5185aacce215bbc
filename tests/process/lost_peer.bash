# Helpers of the process tests of a peer whose computer stops answering: A
# at 198.51.100.11 on the virtual X display and on the accessibility bus, B at
# .12 offscreen and off it, each in a network namespace of its own on one
# bridge. What A shows is read as a screen reader reads it. Sourced after
# lib.bash, netns.bash and accessibility.bash.

PORT=8765
PREFIX="kestrova$$"
HUB="$PREFIX-hub"
A=${SUBNET}11
B=${SUBNET}12
B_GENERATION=0

b_namespace() {
    echo "$PREFIX-b$B_GENERATION"
}

# A, and B once A is on the accessibility bus, listing each other; A's chat
# with B open.
start_a_and_b() {
    check_preconditions
    command -v nft >/dev/null || skip "nftables is not installed"
    start_display
    start_window_manager
    start_session_bus
    start_accessibility_bus
    add_bridge "$HUB"
    start_a
    wait_until 60 accessibility rows >/dev/null 2>&1 ||
        fail "A is not on the accessibility bus: $(tail -n 20 "$A_DIR/stderr")"
    start_b
    wait_until 60 rows_are "$B" || fail "A lists '$(accessibility rows)' instead of B"
    open_chat
}

start_a() {
    local dir
    dir=$(new_work_dir instance-a)
    printf '%s 11 12 %s\n' "$PORT" "$SUBNET" >"$dir/settings.Kestrova"
    add_bridged_host "$HUB" "$PREFIX-a" "$A"
    start_kestrova_in "$PREFIX-a" "$dir" 600
    A_PID=$KESTROVA_PID
    A_DIR=$dir
}

# A new B: a namespace of its own (and so a kernel's sockets of its own)
# with B's address, and the program in it, offscreen and not on the
# accessibility bus, so that A is the only program a screen reader sees.
start_b() {
    local dir
    ((++B_GENERATION))
    dir=$(new_work_dir "instance-b$B_GENERATION")
    printf '%s 11 12 %s\n' "$PORT" "$SUBNET" >"$dir/settings.Kestrova"
    add_bridged_host "$HUB" "$(b_namespace)" "$B"
    start_kestrova_in "$(b_namespace)" "$dir" 600 \
        env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON QT_QPA_PLATFORM=offscreen
    B_PID=$KESTROVA_PID
}

b_connected() {
    [[ -n "$(in_namespace "$(b_namespace)" ss -tnH state established dst "$A")" ]]
}

rows_are() {
    [[ "$(accessibility rows 2>/dev/null)" == "$1" ]]
}

transcript() {
    accessibility transcript "$B" 2>/dev/null
}

# How often the conversation with B holds TEXT.
occurrences() {
    transcript | grep -cF -- "$1" || true
}

# transcript_has TEXT [COUNT]: the conversation with B holds TEXT, COUNT
# times when given.
transcript_has() {
    local count
    count=$(transcript | grep -cF -- "$1")
    ((count == ${2:-count} && count > 0))
}

silence_b() {
    in_namespace "$(b_namespace)" nft -f - <<'NFT'
table inet silence {
    chain in { type filter hook input priority 0; policy drop; }
    chain out { type filter hook output priority 0; policy drop; }
}
NFT
}

speak_b() {
    in_namespace "$(b_namespace)" nft delete table inet silence
}

# Opens A's chat with B from the contact window with the keyboard.
open_chat() {
    local contacts chat
    contacts=$(wait_for 30 named_window Kestrova) || fail "A has no contact window"
    timeout 10 xdotool windowactivate --sync "$contacts" || true
    wait_until 10 is_active "$contacts" || fail "A's contact window could not be activated"
    xdotool key --delay 100 Home Return
    chat=$(wait_for 30 client_window "$B") || fail "Enter on B's row opened no chat window"
    wait_until 10 is_active "$chat" || fail "A's chat window with B is not active"
    CHAT=$chat
}

type_to_b() {
    timeout 10 xdotool windowactivate --sync "$CHAT" || true
    wait_until 10 is_active "$CHAT" || fail "A's chat window with B could not be activated"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

seconds_since() {
    echo $((($(date +%s%N) - $1) / 1000000000))
}

# expect_rows ROWS SINCE NOTICE COUNT WHAT...: A's list becomes ROWS within a
# guard well above TCP's give-up time (12 s) and the redial's first pause,
# and the conversation then holds NOTICE COUNT times.
expect_rows() {
    local rows=$1 since=$2 notice=$3 count=$4 what=$5 done=$6
    wait_until 60 rows_are "$rows" || fail "$what: A lists '$(accessibility rows)', not '$rows'"
    echo "ok: $what: $done $(seconds_since "$since") s after the change"
    wait_until 10 transcript_has "$notice" "$count" ||
        fail "$what: the conversation does not say '$notice' $count times: $(transcript)"
}

# expect_gone SINCE COUNT WHAT: B leaves A's list, and the conversation says
# so for the COUNTth time.
expect_gone() {
    expect_rows "" "$1" "$B left" "$2" "$3" "B left A's list"
}

expect_back() {
    expect_rows "$B" "$1" "$B is back" "$2" "$3" "A listed B once again"
}

check_delivered() {
    type_to_b "$1"
    wait_until 30 transcript_has "✓ delivered" "$2" ||
        fail "'$1' does not read as delivered: $(transcript)"
}

