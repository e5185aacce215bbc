# Helpers of the process tests that run Kestrova in network namespaces of
# their own, addressed in 198.51.100.0/24 (a documentation network), so that
# nothing reaches the machine's own network. Sourced after lib.bash. Every
# namespace that a test adds to NAMESPACES goes at exit, also on failure.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/documentation-network.sh"

SKIP=77
SUBNET=$DOCUMENTATION_PREFIX
NAMESPACES=()

skip() {
    echo "SKIP: $*"
    exit "$SKIP"
}

# Ends whatever still runs in the test's namespaces, then removes them; the
# links in them go with them.
remove_namespaces() {
    local namespace pid
    for namespace in "${NAMESPACES[@]}"; do
        for pid in $(ip netns pids "$namespace" 2>/dev/null); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        ip netns delete "$namespace" 2>/dev/null || true
    done
}
trap 'cleanup; remove_namespaces' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# add_namespace NAME: a new namespace with its loopback up.
add_namespace() {
    ip netns add "$1"
    NAMESPACES+=("$1")
    ip -n "$1" link set lo up
}

# Skips the test where it cannot make namespaces, or where the machine's own
# addresses meet the test's network.
check_preconditions() {
    local network
    ((EUID == 0)) || skip "making network namespaces needs root"
    if network=$(machine_network_meeting_documentation_network); then
        skip "this machine's address $network overlaps ${SUBNET}0/24, which the test uses"
    fi
}

# add_bridge NAMESPACE: a namespace holding the bridge br0, to which
# add_bridged_host plugs the hosts.
add_bridge() {
    add_namespace "$1"
    ip -n "$1" link add br0 type bridge
    ip -n "$1" link set br0 up
}

# add_bridged_host BRIDGE NAMESPACE ADDRESS...: a namespace whose eth0, a veth
# plugged into BRIDGE's bridge, holds the addresses (/24), the first one as
# its primary address.
add_bridged_host() {
    local bridge=$1 namespace=$2 port address
    shift 2
    add_namespace "$namespace"
    port="port${#NAMESPACES[@]}"
    ip -n "$bridge" link add "$port" type veth peer name eth0 netns "$namespace"
    ip -n "$bridge" link set "$port" master br0 up
    for address in "$@"; do
        echo "addr add $address/24 dev eth0"
    done | ip -n "$namespace" -batch -
    ip -n "$namespace" link set eth0 up
}

in_namespace() {
    local namespace=$1
    shift
    ip netns exec "$namespace" "$@"
}

# start_kestrova_in NAMESPACE DIR SECONDS [COMMAND...]: starts the program in
# DIR (its output in DIR/stdout and DIR/stderr) in the namespace, under
# COMMAND when one is given (such as prlimit), for at most SECONDS. Sets
# KESTROVA_PID, the pid of its `timeout` guard, whose only child is the
# program. What shown_then_hidden reads of the window manager's record starts
# here, as with start_kestrova.
start_kestrova_in() {
    local namespace=$1 dir=$2 seconds=$3
    shift 3
    mkdir -m 0700 "$dir/runtime"
    CLIENTS_FROM=0
    if [[ -f "$SCRATCH/clients" ]]; then
        CLIENTS_FROM=$(wc -l <"$SCRATCH/clients")
    fi
    (cd "$dir" && exec ip netns exec "$namespace" "$@" timeout --kill-after=5 "$seconds" \
        env XDG_RUNTIME_DIR="$dir/runtime" "$KESTROVA" >stdout 2>stderr) &
    KESTROVA_PID=$!
    KESTROVA_DIR=$dir
    BACKGROUND_PIDS+=("$KESTROVA_PID")
}

# Prints the pid of the program started by start_kestrova_in.
kestrova_pid() {
    pgrep -P "$KESTROVA_PID"
}

# Fails with how the program ended, when it has, or else with the message:
# a program that died during a wait is the finding, not the wait's timeout.
fail_unless_alive() {
    if process_gone "$KESTROVA_PID"; then
        wait_for_exit "$KESTROVA_PID"
        fail "the program ended with status $EXIT_STATUS ($*): $(tail -n 20 "$KESTROVA_DIR/stderr")"
    fi
    fail "$*"
}

# check_alive_and_listening NAMESPACE PORT WHEN: fails unless the program
# still runs and still listens on the port.
check_alive_and_listening() {
    process_gone "$KESTROVA_PID" && fail_unless_alive "$3"
    listening_in_as "$1" "$2" "$(kestrova_pid)" || fail_unless_alive "$3: the program no longer listens"
}

# listen_queue NAMESPACE PORT: prints how many connections wait in the
# listening socket's queue for the program to take them.
listen_queue() {
    in_namespace "$1" ss -ltnH "sport = :$2" | awk '{ print $2 }'
}

descriptors_in_use() {
    find "/proc/$(kestrova_pid)/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l
}

# The program's descriptors that are not sockets: its files, pipes and the
# wake-ups of its threads.
own_descriptors_in_use() {
    find "/proc/$(kestrova_pid)/fd" -mindepth 1 -maxdepth 1 -printf '%l\n' 2>/dev/null |
        grep -vc '^socket:' || true
}

# listening_in_as NAMESPACE PORT PID: true when the process PID listens on
# the TCP port in the namespace.
listening_in_as() {
    in_namespace "$1" ss -ltnpH "sport = :$2" | grep -q "pid=$3,"
}

# program_connections NAMESPACE PID [FILTER...]: prints the established TCP
# connections in the namespace that the process PID holds (those still in a
# listen queue belong to nobody yet), as ss shows them, with ss's FILTER.
program_connections() {
    local namespace=$1 pid=$2
    shift 2
    in_namespace "$namespace" ss -tnpH state established "$@" | grep "pid=$pid," || true
}

# start_namespace_peer NAME NAMESPACE ADDRESS PORT: a scripted peer in the
# namespace, a plain socket to ADDRESS and PORT, which peer_send writes to and
# peer_received reads from, as start_peer's.
start_namespace_peer() {
    local fifo="$SCRATCH/$1.fifo"
    mkfifo "$fifo"
    ip netns exec "$2" nc -N "$3" "$4" <"$fifo" >"$SCRATCH/$1.received" &
    BACKGROUND_PIDS+=($!)
    eval "PEER_PID_$1=\$!"
    eval "exec {PEER_FD_$1}>\"\$fifo\""
}

# namespace_peer_running NAME: true while the peer's socket program runs,
# that is while its connection is up.
namespace_peer_running() {
    local pid_name="PEER_PID_$1"
    ! process_gone "${!pid_name}"
}

# start_holders NAMESPACE ADDRESS PORT EACH SOURCE...: peers.py in hold mode,
# in the namespace: EACH connections from every SOURCE address to ADDRESS
# and PORT at once, a message on each, held. holders_command steers it,
# holders reads its counts.
start_holders() {
    local namespace=$1 address=$2 port=$3 each=$4
    shift 4
    HOLDERS_STATUS="$SCRATCH/holders.status"
    mkfifo "$SCRATCH/holders.fifo"
    in_namespace "$namespace" python3 "$(dirname "${BASH_SOURCE[0]}")/peers.py" hold "$address" "$port" 200 \
        "$HOLDERS_STATUS" "$each" "$@" <"$SCRATCH/holders.fifo" >"$SCRATCH/holders.log" 2>&1 &
    BACKGROUND_PIDS+=($!)
    exec {HOLDERS_FD}>"$SCRATCH/holders.fifo"
    wait_until 60 holders_phase_is holding ||
        fail "the connections were not set up: $(cat "$HOLDERS_STATUS" "$SCRATCH/holders.log" 2>&1)"
}

# holders KEY: a value of the holders' counts (opened, closed by the far end,
# open, resent, slowest_close_ms, phase).
holders() {
    sed -n "s/^$1=//p" "$HOLDERS_STATUS" 2>/dev/null
}

holders_phase_is() {
    [[ "$(holders phase)" == "$1" ]]
}

# holders_command COMMAND PHASE: "send" (a second message on every held
# connection, phase "sent") or "close" (phase "closed"); waits for the phase.
holders_command() {
    echo "$1" >&"$HOLDERS_FD"
    wait_until 30 holders_phase_is "$2" || fail "the held connections did not $1: $(cat "$HOLDERS_STATUS")"
}

# holders_settled NAMESPACE PORT HELD...: true once every connection the
# holders opened is either held by the program (HELD... prints those) or
# closed by it, none waits in the listen queue, and the program's count of
# descriptors has not changed since the last look.
holders_settled() {
    local namespace=$1 port=$2 held in_use previous=${SETTLED_IN_USE:-}
    shift 2
    held=$("$@" | wc -l)
    in_use=$(descriptors_in_use)
    SETTLED_IN_USE=$in_use
    [[ "$(listen_queue "$namespace" "$port")" == 0 && "$in_use" == "$previous" ]] &&
        ((held + $(holders closed) == $(holders opened)))
}

# hold_until_settled NAMESPACE SECONDS HELD_COMMAND EACH SOURCE...:
# start_holders from NAMESPACE to the program, EACH connections from every SOURCE address, then
# waits until they have settled (holders_settled, HELD_COMMAND printing the
# ones the program holds). Fails when not all were established, or, naming
# what it saw, when they have not settled in time.
hold_until_settled() {
    local namespace=$1 seconds=$2 held=$3 each=$4
    shift 4
    local total=$(($# * each))
    start_holders "$namespace" "$PROGRAM_ADDRESS" "$PORT" "$each" "$@"
    (($(holders opened) == total)) ||
        fail "only $(holders opened) of $total connections were established: $(cat "$HOLDERS_STATUS")"
    wait_until "$seconds" holders_settled "$PROGRAM_NS" "$PORT" "$held" ||
        fail_unless_alive "after $seconds s, of $total connections the program holds $("$held" | wc -l)," \
            "$(holders closed) were closed, and $(listen_queue "$PROGRAM_NS" "$PORT") wait in the listen queue"
}

# start_program_scanning_nothing SECONDS [WRAPPER...]: the program in
# PROGRAM_NS, scanning nothing, for at most SECONDS, started through the
# wrapper command when one is given; returns once it listens on PORT.
start_program_scanning_nothing() {
    local seconds=$1 dir
    shift
    dir=$(new_work_dir run)
    printf '%s 1 0 %s\n' "$PORT" "$SUBNET" >"$dir/settings.Kestrova"
    start_kestrova_in "$PROGRAM_NS" "$dir" "$seconds" "$@"
    wait_for 60 kestrova_pid >/dev/null || fail "the program did not start"
    wait_until 60 listening_in_as "$PROGRAM_NS" "$PORT" "$(kestrova_pid)" ||
        fail_unless_alive "the program does not listen: $(cat "$dir/stderr")"
}
