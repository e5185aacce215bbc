#!/usr/bin/env bash
# Instance A (198.51.100.11), in a network namespace of its own on one
# bridge, scans .11 to .16 and follows a stand-in for logind (login1.py) on
# a system bus of the test's own. Nobody listens at .12 to .16 at first;
# .13 to .16 belong to a host that refuses every connect, so that each
# connect of a scan has its outcome at once and A's count of started
# connects tells its scans apart. B starts at .12 after A's scan, scanning
# nothing. The machine going to sleep (PrepareForSleep(true)) starts no
# scan. Twenty wake-ups at once (PrepareForSleep(false)) give one rescan, of
# five connects, and A lists B within 5 s. One wake-up after a quiet spell
# gives one more, of four: none to B, which A lists already.
source "$(dirname "$0")/lib.bash"
source "$(dirname "$0")/netns.bash"
source "$(dirname "$0")/rescan.bash"

A=11
B=12
REFUSING=(13 14 15 16)
# Longer than the rescans' interval (3 s) and their quiet time together.
QUIET_SECONDS=5

start_login1() {
    start_scripted_service login1 DBUS_SYSTEM_BUS_ADDRESS="$SYSTEM_BUS"
    LOGIN1_FD=$SERVICE_FD
}

# sleep_signal START COUNT: PrepareForSleep(START), COUNT times at once.
sleep_signal() {
    echo "sleep $1 $2" >&"$LOGIN1_FD"
}

# Prints how many connects A has started since the first scan.
connects_since_scan() {
    echo $(($(connects_started "$A") - FIRST_SCAN))
}

connects_since_scan_reach() {
    (($(connects_since_scan) >= $1))
}

# expect_connects COUNT WHEN: fails unless A has started COUNT connects
# since its first scan, once a rescan would have come.
expect_connects() {
    wait_until "$QUIET_SECONDS" connects_since_scan_reach $(($1 + 1)) || true
    (($(connects_since_scan) == $1)) ||
        fail "$2: A started $(connects_since_scan) connects since its first scan, not $1"
}

check_preconditions
start_bus system
SYSTEM_BUS=$BUS_ADDRESS
start_login1
make_hub
add_host "$A"
add_host "$B"
add_host "${REFUSING[@]}"
start_instance "$A" 11 16 DBUS_SYSTEM_BUS_ADDRESS="$SYSTEM_BUS"
FIRST_SCAN=0
wait_until 60 connects_since_scan_reach 5 || fail_unless_running "$A" "A did not scan"
wait_until 30 connects_settled "$A" || fail "A's scan still has connects under way: $(in_host "$A" ss -tn)"
FIRST_SCAN=$(connects_started "$A")
((FIRST_SCAN == 5)) || fail "A's first scan started $FIRST_SCAN connects, not 5"
start_instance "$B" 1 0
echo "ok: A scanned once, and B started after that"

sleep_signal true 1
expect_connects 0 "after the machine went to sleep"
lists "$A" "$B" && fail "A lists B after the machine went to sleep"
echo "ok: going to sleep starts no scan"

sleep_signal false 20
wait_until 5 lists "$A" "$B" || fail_unless_running "$A" "A does not list B within 5 s of waking"
dialled "$A" "$B" || fail "A's connection with B is not one that A made: $(connections "$A")"
echo "ok: within 5 s of waking A lists B"
expect_connects 5 "after twenty wake-ups at once"
echo "ok: twenty wake-ups at once gave one rescan"

sleep_signal false 1
wait_until 5 connects_since_scan_reach 9 || fail_unless_running "$A" "a wake-up after a quiet spell gave no rescan"
expect_connects 9 "after one more wake-up"
(($(connections "$A" dst "$(address_of "$B")" | wc -l) == 1)) ||
    fail "A connected to B again: $(connections "$A")"
echo "ok: a wake-up after a quiet spell rescans, without a second connection to B"
