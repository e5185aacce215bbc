# Helpers of the process tests of the rescans: instances of Kestrova, each in
# a network namespace of its own whose eth0 is plugged into the bridge of a
# hub namespace, in 198.51.100.0/24. A host is named by its host number.
# Sourced after lib.bash and netns.bash.

PORT=8765
PREFIX="kestrova$$"
HUB="$PREFIX-hub"
declare -A GUARD_PIDS=()

namespace_of() {
    echo "$PREFIX-$1"
}

address_of() {
    echo "$SUBNET$1"
}

# add_host HOST [MORE...]: the namespace of HOST, on the hub's bridge, with
# the address of HOST and those of the MORE host numbers.
add_host() {
    local number addresses=()
    for number in "$@"; do
        addresses+=("$(address_of "$number")")
    done
    add_bridged_host "$HUB" "$(namespace_of "$1")" "${addresses[@]}"
}

in_host() {
    local namespace
    namespace=$(namespace_of "$1")
    shift
    in_namespace "$namespace" "$@"
}

# start_instance HOST FIRST LAST [VARIABLE=VALUE...]: the program on the
# offscreen platform in HOST's namespace, scanning host numbers FIRST to
# LAST, with the variables in its environment; returns once it listens.
start_instance() {
    local host=$1 first=$2 last=$3 dir
    shift 3
    dir=$(new_work_dir "instance-$host")
    printf '%s %s %s %s\n' "$PORT" "$first" "$last" "$SUBNET" >"$dir/settings.Kestrova"
    start_kestrova_in "$(namespace_of "$host")" "$dir" 120 env QT_QPA_PLATFORM=offscreen "$@"
    GUARD_PIDS[$host]=$KESTROVA_PID
    wait_until 60 instance_listening "$host" ||
        fail "the instance at $(address_of "$host") does not listen: $(cat "$dir/stderr")"
}

# Prints the pid of the program of HOST.
instance_pid() {
    pgrep -P "${GUARD_PIDS[$1]}"
}

instance_listening() {
    local pid
    pid=$(instance_pid "$1") && listening_in_as "$(namespace_of "$1")" "$PORT" "$pid"
}

# connections HOST FILTER...: prints the established connections that the
# program of HOST holds, with ss's FILTER.
connections() {
    local host=$1
    shift
    program_connections "$(namespace_of "$host")" "$(instance_pid "$host")" "$@"
}

# lists HOST OTHER: true when the program of HOST lists the address of the
# host number OTHER: it holds an established connection to it.
lists() {
    [[ -n "$(connections "$1" dst "$(address_of "$2")")" ]]
}

# dialled HOST OTHER: true when the program of HOST holds a connection that
# it made to the port of OTHER.
dialled() {
    [[ -n "$(connections "$1" dst "$(address_of "$2"):$PORT")" ]]
}

# True when no connect is under way in HOST's namespace: every connect of a
# scan has had its outcome.
connects_settled() {
    [[ -z "$(in_host "$1" ss -tnH state syn-sent)" ]]
}

# Prints how many connects have been started in HOST's namespace (the
# kernel's count of active opens).
connects_started() {
    in_host "$1" awk '$1 == "Tcp:" && ++line == 2 { print $6 }' /proc/net/snmp
}

# fail_unless_running HOST MESSAGE...: fails with how the program of HOST
# ended, when it has, or else with the message.
fail_unless_running() {
    KESTROVA_PID=${GUARD_PIDS[$1]}
    KESTROVA_DIR="$SCRATCH/instance-$1"
    shift
    fail_unless_alive "$@"
}

make_hub() {
    add_bridge "$HUB"
}
