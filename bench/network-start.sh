#!/usr/bin/env bash
# How completely N instances find each other when they all start at once on
# one network, for two listen backlogs: the program as built (SOMAXCONN) and
# the earlier backlog of 5, set through a small LD_PRELOAD shim around
# listen(), so that both runs use the same binary.
#
# Each instance runs in a network namespace of its own with the address
# 198.51.100.H (H = 1..N) on one bridge, which lives in a namespace of its own
# too, so nothing is added to the machine's own network; every namespace goes
# at exit, also on failure or Ctrl-C. The instances are started back to back,
# each scanning hosts 1..N on port 8765. At a few times after the last start
# (SAMPLES, and SECONDS_AFTER) it counts:
# - pairs connected: unordered pairs {A, B} with at least one connection
#   whose two ends are established sockets held by the two instances (a
#   connection still waiting in a listen queue is held by no process);
# - lists missing a peer: instances without such a socket to some other
#   instance (an instance that is not running misses them all);
# - dead entries: established sockets held by an instance whose other end
#   (the same 4-tuple seen from the peer) is not an established socket held
#   by the peer;
# and over the run, summed over the namespaces (nstat, per namespace):
# SYNs sent again (TcpExtTCPSynRetrans, which counts SYN-ACKs sent again as
# well) and listen-queue overflows (TcpExtListenOverflows).
# Sockets are read from /proc/PID/net/tcp{,6} and /proc/PID/fd of each
# instance, which is what `ss -tnp` in its namespace shows, without walking
# every process of the machine once per namespace.
#
# Every host gets permanent neighbour entries for all the others: the
# network namespaces share one kernel neighbour table, which keeps at most
# gc_thresh3 entries that are not permanent (1,024 here), and from about 33
# hosts resolving each other connects fail without a SYN sent.
# The backlog shown is the one the listening socket has (ss, host 1).
#
# Every instance that ends before the last sample is listed with its exit
# status (128 + N for signal N), the time it ended (one that ends while the
# others are still being started is seen at the last start) and its first and
# last line of error output.
#
# The instances run offscreen without a session bus, or on a desktop that
# they share, as one user's instances would:
# - DISPLAY_KIND=x11: one X display (Xvfb) with a window manager (openbox)
#   and a tray host (trayer). Xvfb takes 255 clients unless X_MAX_CLIENTS
#   (a power of two, 64 to 2048) says otherwise; the window manager, the tray
#   host and the record of the managed windows are three of them.
# - SESSION_BUS=shared: one session bus, with a notification service on it.
#
# Needs root. Runs the Release build in build/release (no build is made).
# RUNS starts each network that many times; an empty SHIM_BACKLOG leaves the
# earlier backlog out.
#   [NS="32 64 128 254"] [SECONDS_AFTER=60] [SAMPLES="2 5 10 30"] [SHIM_BACKLOG=5] \
#   [RUNS=1] [DISPLAY_KIND=offscreen|x11] [X_MAX_CLIENTS=] [SESSION_BUS=none|shared] \
#   [KESTROVA_BENCH_BUILD_DIR=build/release] bench/network-start.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.bash"
KESTROVA_BUILD_DIR=${KESTROVA_BENCH_BUILD_DIR:-$REPO_DIR/build/release}
KESTROVA=$KESTROVA_BUILD_DIR/kestrova
NS=${NS:-32 64 128}
SECONDS_AFTER=${SECONDS_AFTER:-60}
SAMPLES=${SAMPLES:-2 5 10 30}
SHIM_BACKLOG=${SHIM_BACKLOG-5}
RUNS=${RUNS:-1}
DISPLAY_KIND=${DISPLAY_KIND:-offscreen}
X_MAX_CLIENTS=${X_MAX_CLIENTS:-}
SESSION_BUS=${SESSION_BUS:-none}
PORT=8765
# Time for the instances to start and for the counters to be read, beyond
# SECONDS_AFTER and one second per instance; `timeout` ends an instance then.
INSTANCE_MARGIN=120
# Buckets of each host's own TCP socket hash table.
HOST_EHASH_ENTRIES=4096

[[ -x "$KESTROVA" ]] || {
    echo "no program at $KESTROVA (build it, or set KESTROVA_BENCH_BUILD_DIR)" >&2
    exit 1
}
# The process tests' helpers: the scratch directory, bounded waits and the
# clean-up; and those of their network namespaces, with the test network.
source "$REPO_DIR/tests/process/lib.bash" "$KESTROVA"
source "$REPO_DIR/tests/process/netns.bash"

NAME_PREFIX="kbench$$"
HUB="$NAME_PREFIX-hub"
INSTANCE_PIDS=()
declare -A MAC=()

trap 'stop_instances; cleanup; remove_namespaces' EXIT

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

check_machine() {
    local network n
    ((EUID == 0)) || fail "making network namespaces needs root"
    if network=$(machine_network_meeting_documentation_network); then
        fail "this machine's address $network overlaps ${SUBNET}0/24, which the benchmark uses"
    fi
    for n in $NS; do
        if ! [[ "$n" =~ ^[0-9]+$ ]] || ((n < 2 || n > 254)); then
            fail "N must be 2 to 254, not '$n'"
        fi
    done
    [[ "$SECONDS_AFTER" =~ ^[1-9][0-9]*$ ]] || fail "SECONDS_AFTER must be a whole number of seconds"
    [[ "$SHIM_BACKLOG" =~ ^[0-9]*$ ]] || fail "SHIM_BACKLOG must be a number or empty"
    [[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a whole number"
    [[ "$DISPLAY_KIND" == offscreen || "$DISPLAY_KIND" == x11 ]] ||
        fail "DISPLAY_KIND must be offscreen or x11"
    [[ -z "$X_MAX_CLIENTS" || " 64 128 256 512 1024 2048 " == *" $X_MAX_CLIENTS "* ]] ||
        fail "X_MAX_CLIENTS must be a power of two from 64 to 2048"
    [[ "$SESSION_BUS" == none || "$SESSION_BUS" == shared ]] ||
        fail "SESSION_BUS must be none or shared"
}

# The desktop that all instances share, when one is asked for.
start_desktop() {
    if [[ "$DISPLAY_KIND" == x11 ]]; then
        [[ -z "$X_MAX_CLIENTS" ]] || pass_client_limit_to_xvfb "$X_MAX_CLIENTS"
        start_display
        start_window_manager
        start_tray
    fi
    if [[ "$SESSION_BUS" == shared ]]; then
        start_session_bus
        start_notification_service
    fi
}

# The process tests' start_display runs Xvfb with their own arguments: a
# wrapper first on the PATH adds the client limit to them.
pass_client_limit_to_xvfb() {
    mkdir "$SCRATCH/xvfb"
    printf '#!/bin/sh\nexec %q -maxclients %q "$@"\n' "$(command -v Xvfb)" "$1" >"$SCRATCH/xvfb/Xvfb"
    chmod +x "$SCRATCH/xvfb/Xvfb"
    PATH="$SCRATCH/xvfb:$PATH"
}

# Prints, one a line, what env gives every instance of the display and the
# session bus that DISPLAY_KIND and SESSION_BUS choose. On the X display the
# program chooses its platform, as on a desktop.
instance_environment() {
    if [[ "$DISPLAY_KIND" == x11 ]]; then
        printf '%s\n' -u QT_QPA_PLATFORM
    else
        echo QT_QPA_PLATFORM=offscreen
    fi
    [[ "$SESSION_BUS" == shared ]] || printf '%s\n' -u DBUS_SESSION_BUS_ADDRESS
}

# The shim: listen() with the backlog from BACKLOG_SHIM, when that is set.
build_shim() {
    mkdir "$SCRATCH/shim"
    cat >"$SCRATCH/shim/shim.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/socket.h>

int listen(int fd, int backlog)
{
    static int (*real_listen)(int, int);
    const char *value = getenv("BACKLOG_SHIM");

    if (!real_listen)
        real_listen = (int (*)(int, int))dlsym(RTLD_NEXT, "listen");
    if (value && *value)
        backlog = atoi(value);
    return real_listen(fd, backlog);
}
EOF
    cc -shared -fPIC -O2 -Wall -o "$SCRATCH/backlog.so" "$SCRATCH/shim/shim.c" -ldl
}

# Counts the established sockets that the instances hold:
#   sampler.py GUARDS PREFIX SECONDS...
# It starts before the instances and waits for a line on its standard input
# with the time of the last start (nanoseconds since the epoch); then it
# reads the lines "HOST PID" of the file GUARDS (PID is the instance's
# `timeout`, whose child is the program) and samples at the SECONDS after
# that time, printing per sample
# "NOMINAL ACTUAL TOOK_MS PAIRS MISSING DEAD RUNNING" (on standard error too).
write_sampler() {
    cat >"$SCRATCH/sampler.py" <<'EOF'
import ipaddress
import os
import struct
import sys
import time


def endpoint(text):
    address, port = text.split(":")
    words = [struct.pack("=I", int(address[i:i + 8], 16)) for i in range(0, len(address), 8)]
    raw = b"".join(words)
    if len(raw) == 4:
        ip = ipaddress.IPv4Address(raw)
    else:
        ip = ipaddress.IPv6Address(raw)
        ip = ip.ipv4_mapped or ip
    return str(ip), int(port, 16)


def program_of(guard):
    """The pid of the program that the guard runs, or None."""
    try:
        with open(f"/proc/{guard}/task/{guard}/children") as f:
            children = f.read().split()
    except OSError:
        return None
    for child in children:
        try:
            with open(f"/proc/{child}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        command = stat[stat.index("(") + 1:stat.rindex(")")]
        state = stat[stat.rindex(")") + 2]
        if command == "kestrova" and state != "Z":
            return int(child)
    return None


def held_established(pid):
    """4-tuples (local, remote) of established sockets that pid holds."""
    rows = []
    for table in ("tcp", "tcp6"):
        try:
            with open(f"/proc/{pid}/net/{table}") as f:
                lines = f.read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            if fields[3] == "01":
                rows.append((endpoint(fields[1]), endpoint(fields[2]), int(fields[9])))
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                link = os.readlink(f"/proc/{pid}/fd/{fd}")
            except OSError:
                continue
            if link.startswith("socket:["):
                inodes.add(int(link[8:-1]))
    except OSError:
        return set()
    return {(local, remote) for local, remote, inode in rows if inode and inode in inodes}


def sample(guards, prefix):
    hosts = sorted(guards)
    address_host = {f"{prefix}{host}": host for host in hosts}
    held = {}
    running = 0
    for host in hosts:
        pid = program_of(guards[host])
        held[host] = held_established(pid) if pid else set()
        running += pid is not None
    everything = set()
    for host in hosts:
        everything |= held[host]
    pairs = set()
    dead = 0
    missing = 0
    for host in hosts:
        reached = set()
        for local, remote in held[host]:
            peer = address_host.get(remote[0])
            if peer is not None:
                reached.add(peer)
            if (remote, local) in everything and peer is not None:
                pairs.add((min(host, peer), max(host, peer)))
            else:
                dead += 1
        if len(reached - {host}) < len(hosts) - 1:
            missing += 1
    return len(pairs), missing, dead, running


def main():
    guard_file, prefix = sys.argv[1], sys.argv[2]
    times = sorted({float(t) for t in sys.argv[3:]})
    start_ns = int(sys.stdin.readline())
    guards = {}
    with open(guard_file) as f:
        for line in f:
            host, guard = line.split()
            guards[int(host)] = int(guard)
    for nominal in times:
        delay = start_ns / 1e9 + nominal - time.time()
        if delay > 0:
            time.sleep(delay)
        began = time.time()
        pairs, missing, dead, running = sample(guards, prefix)
        took_ms = (time.time() - began) * 1000
        line = f"{nominal:g} {began - start_ns / 1e9:.1f} {took_ms:.0f} {pairs} {missing} {dead} {running}"
        print(line, flush=True)
        print("  " + line, file=sys.stderr, flush=True)


try:
    main()
except KeyboardInterrupt:
    sys.exit(130)
EOF
}

# make_network HOSTS: the hub's bridge and hosts 1..HOSTS, each with its
# address and a permanent neighbour entry for every other host. Commands go
# in batches, one `ip` per namespace and step, as there are hundreds.
# Each host gets a TCP socket hash table of its own, as a machine has: the
# hosts are made from within the hub, whose tcp_child_ehash_entries sets
# that. In the table that namespaces share otherwise, every look at one
# namespace's sockets (/proc/net/tcp, ss) walks the sockets of all of them,
# and one sample of 254 instances took 15 to 55 s.
make_network() {
    local hosts=$1 host namespace mac other
    add_bridge "$HUB"
    for host in $(seq "$hosts"); do
        NAMESPACES+=("$NAME_PREFIX-$host")
    done
    if ! ip netns exec "$HUB" sysctl -qw net.ipv4.tcp_child_ehash_entries="$HOST_EHASH_ENTRIES"; then
        echo "the hosts share the kernel's TCP socket table (no tcp_child_ehash_entries):" \
            "samples of many instances take long" >&2
    fi
    printf 'netns add %s\n' "${NAMESPACES[@]:1}" | nsenter --net="/run/netns/$HUB" ip -batch -
    for host in $(seq "$hosts"); do
        echo "link add port$host type veth peer name eth0 netns $NAME_PREFIX-$host"
        echo "link set port$host master br0 up"
    done | ip -n "$HUB" -batch -
    for host in $(seq "$hosts"); do
        namespace="$NAME_PREFIX-$host"
        mac=$(printf '%s\n' "link set lo up" "addr add $SUBNET$host/24 dev eth0" \
            "link set eth0 up" "link show dev eth0" | ip -o -n "$namespace" -batch - |
            awk '{ for (i = 1; i < NF; i++) if ($i == "link/ether") print $(i + 1) }')
        [[ "$mac" =~ ^([0-9a-f]{2}:){5}[0-9a-f]{2}$ ]] || fail "no MAC address for eth0 in $namespace"
        MAC[$host]=$mac
    done
    for host in $(seq "$hosts"); do
        for other in $(seq "$hosts"); do
            if ((other != host)); then
                echo "neigh replace $SUBNET$other lladdr ${MAC[$other]} dev eth0 nud permanent"
            fi
        done | ip -n "$NAME_PREFIX-$host" -batch -
    done
}

# counters N: prints the sums over hosts 1..N of TcpExtTCPSynRetrans and
# TcpExtListenOverflows, absolute (-a) and without touching nstat's history
# (-s).
counters() {
    local host
    for host in $(seq "$1"); do
        ip netns exec "$NAME_PREFIX-$host" nstat -asz TcpExtTCPSynRetrans TcpExtListenOverflows
    done | awk '$1 == "TcpExtTCPSynRetrans" { retrans += $2 }
                $1 == "TcpExtListenOverflows" { overflows += $2 }
                END { print retrans + 0, overflows + 0 }'
}

# The backlog of host $1's listening socket (Send-Q of a listening socket),
# or "none".
listen_backlog() {
    local backlog
    backlog=$(ip netns exec "$NAME_PREFIX-$1" ss -ltnH "sport = :$PORT" | awk 'NR == 1 { print $3 }')
    echo "${backlog:-none}"
}

# Ends every instance: `timeout` passes the TERM on and kills the program
# 5 s later if it is still there.
stop_instances() {
    local pid
    ((${#INSTANCE_PIDS[@]} > 0)) || return 0
    kill -TERM "${INSTANCE_PIDS[@]}" 2>/dev/null || true
    for pid in "${INSTANCE_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    INSTANCE_PIDS=()
}

# follow_instances RUN_DIR SAMPLER LAST_START: waits for the sampler to end;
# meanwhile every instance that ends is reaped at once, and "HOST STATUS
# SECONDS" goes to RUN_DIR/ended: the status that `timeout` passes on (124 at
# its limit, 128 + N for signal N) and the seconds after the last start
# (LAST_START, nanoseconds since the epoch). The shell drops an instance
# ended by a signal from its jobs once it has said so ("Aborted"), so that
# `wait -n` no longer finds it: each wake-up also looks for the processes
# (the sampler's too) that have gone and asks for their status by number.
follow_instances() {
    local run_dir=$1 sampler=$2 last=$3 i pid status sampler_status=
    local -A host_of=()
    for i in "${!INSTANCE_PIDS[@]}"; do
        host_of[${INSTANCE_PIDS[$i]}]=$i
    done
    : >"$run_dir/ended"
    while [[ -z "$sampler_status" ]]; do
        status=0
        pid=
        wait -n -p pid "$sampler" "${INSTANCE_PIDS[@]}" 2>/dev/null || status=$?
        if [[ "$pid" == "$sampler" ]]; then
            sampler_status=$status
        elif [[ -n "$pid" ]]; then
            note_ended "$run_dir" "${host_of[$pid]}" "$status" "$last"
        elif [[ ! -e "/proc/$sampler" ]]; then
            sampler_status=0
            wait "$sampler" || sampler_status=$?
        fi
        for i in "${!INSTANCE_PIDS[@]}"; do
            [[ -e "/proc/${INSTANCE_PIDS[$i]}" ]] || note_ended "$run_dir" "$i" "" "$last"
        done
    done
    ((sampler_status == 0)) || fail "the sampler failed"
}

# note_ended RUN_DIR I STATUS LAST_START: instance I (host I + 1) has ended
# with STATUS, or with what `wait` says when STATUS is empty.
note_ended() {
    local run_dir=$1 i=$2 status=$3
    if [[ -z "$status" ]]; then
        status=0
        wait "${INSTANCE_PIDS[$i]}" || status=$?
    fi
    unset "INSTANCE_PIDS[$i]"
    echo "$((i + 1)) $status $(seconds_since "$4")" >>"$run_dir/ended"
}

# Seconds since $1 (nanoseconds since the epoch), to a tenth.
seconds_since() {
    awk -v from="$1" -v to="$(date +%s%N)" 'BEGIN { printf "%.1f", (to - from) / 1e9 }'
}

# report_ended RUN_DIR: says how each instance in RUN_DIR/ended ended, with
# its first and last line of error output, and counts the instances by
# status.
report_ended() {
    local run_dir=$1 host status seconds
    local -A statuses=()
    while read -r host status seconds; do
        statuses[$status]=$((${statuses[$status]:-0} + 1))
        echo "  $SUBNET$host ended with status $status$(signal_name "$status") at $seconds s:" \
            "$(first_and_last_said "$run_dir/$host/stderr")" >&2
    done <"$run_dir/ended"
    for status in "${!statuses[@]}"; do
        echo "  ${statuses[$status]} instances ended with status $status" >&2
    done
}

# The first and the last line of the file that are not empty (the toolkit
# ends what it says with an empty line), or the one line.
first_and_last_said() {
    awk 'NF { if (!first) first = $0; last = $0; n++ }
         END { if (n > 1) print first " ... " last; else print last }' "$1"
}

# " (SIGNAME)" for a status of 129 to 192, which a signal ends with.
signal_name() {
    if (($1 > 128 && $1 <= 192)); then
        echo " (SIG$(kill -l "$(($1 - 128))"))"
    fi
}

# prepare_instances DIR N: a working directory per host with the settings
# (hosts 1..N), the sounds and a private runtime directory.
prepare_instances() {
    local run_dir=$1 n=$2 host dir
    mkdir "$run_dir"
    for host in $(seq "$n"); do
        dir="$run_dir/$host"
        mkdir "$dir"
        mkdir -m 0700 "$dir/runtime"
        printf '%s 1 %s %s\n' "$PORT" "$n" "$SUBNET" >"$dir/settings.Kestrova"
        cp "$REPO_DIR"/res/{newClient,lostClient,newMsg}.wav "$dir/"
    done
}

# run_once N LABEL [SHIM_BACKLOG]: one run; appends a row of the table to
# $SCRATCH/rows.
run_once() {
    local n=$1 label=$2 shim=${3:-} run_dir host dir limit first last started_ms
    local before after retrans overflows backlog backlog_last nominal pairs missing dead
    local running cells="" final="" ended=0 sampler go
    local -a preload=() times=() environment=()
    started_ms=$(now_ms)
    run_dir="$SCRATCH/run-$n-$label"
    prepare_instances "$run_dir" "$n"
    if [[ -n "$shim" ]]; then
        preload=(LD_PRELOAD="$SCRATCH/backlog.so" BACKLOG_SHIM="$shim")
    fi
    limit=$((SECONDS_AFTER + n + INSTANCE_MARGIN))
    read -r before < <(counters "$n")
    # The sampler is ready before the first start, so that its own start
    # does not delay the first sample, and runs under a real-time policy, so
    # that hundreds of instances starting up on a few cores do not hold up
    # its samples.
    mapfile -t times < <(sampled_times)
    mapfile -t environment < <(instance_environment)
    mkfifo "$run_dir/go"
    chrt --fifo 1 "$PYTHON" "$SCRATCH/sampler.py" "$run_dir/guards" "$SUBNET" "${times[@]}" "$SECONDS_AFTER" \
        <"$run_dir/go" >"$run_dir/samples" 9>&- &
    sampler=$!
    BACKGROUND_PIDS+=("$sampler")
    exec {go}>"$run_dir/go"
    : >"$run_dir/guards"
    # The shell starts the instances under a real-time policy, so that the
    # instances started first, busy starting up, do not hold up the starts
    # of the others; what it forks runs under the normal policy
    # (--reset-on-fork).
    chrt --reset-on-fork --fifo -p 1 $$
    first=$(date +%s%N)
    for host in $(seq "$n"); do
        dir="$run_dir/$host"
        (cd "$dir" && exec ip netns exec "$NAME_PREFIX-$host" timeout --kill-after=5 "$limit" \
            env "${environment[@]}" XDG_RUNTIME_DIR="$dir/runtime" \
            "${preload[@]}" "$KESTROVA" >stdout 2>stderr 9>&- {go}>&-) &
        INSTANCE_PIDS+=($!)
        echo "$host $!" >>"$run_dir/guards"
    done
    last=$(date +%s%N)
    chrt --other -p 0 $$
    echo "N=$n, $label: $n instances started in $(((last - first) / 1000000)) ms;" \
        "samples (s after the last start: nominal, actual, took ms, pairs, missing, dead, running):" >&2
    echo "$last" >&"$go"
    exec {go}>&-
    follow_instances "$run_dir" "$sampler" "$last"
    while read -r nominal _ _ pairs missing dead running; do
        if [[ "$nominal" != "$SECONDS_AFTER" ]]; then
            cells="$cells | $pairs"
        else
            final="$pairs | $missing | $dead"
            ((running == n)) || ended=$((n - running))
        fi
    done <"$run_dir/samples"
    [[ -n "$final" ]] || fail "the sampler did not report the last sample"
    read -r after < <(counters "$n")
    backlog=$(listen_backlog 1)
    backlog_last=$(listen_backlog "$n")
    report_ended "$run_dir"
    stop_instances
    read -r retrans overflows < <(awk -v b="$before" -v a="$after" \
        'BEGIN { split(b, x, " "); split(a, y, " "); print y[1] - x[1], y[2] - x[2] }')
    if [[ "$backlog" != "$backlog_last" ]]; then
        echo "  hosts 1 and $n listen with different backlogs: $backlog, $backlog_last" >&2
    fi
    if [[ -n "$shim" && "$backlog" != "$shim" ]]; then
        echo "  WARNING: the shim asked for a backlog of $shim, the socket has $backlog" >&2
    fi
    if ((ended > 0)); then
        echo "  WARNING: $ended instances were not running at the last sample (not started yet, or ended)" >&2
    fi
    echo "  SYNs sent again $retrans, listen-queue overflows $overflows, listen backlog $backlog;" \
        "run took $((($(now_ms) - started_ms) / 1000)) s" >&2
    echo "| $n | $backlog ($label) | $((n * (n - 1) / 2))$cells | $final | $retrans | $overflows |" \
        >>"$SCRATCH/rows"
    rm -rf "$run_dir"
}

# The sample times before SECONDS_AFTER.
sampled_times() {
    local t
    for t in $SAMPLES; do
        if awk -v t="$t" -v last="$SECONDS_AFTER" 'BEGIN { exit !(t > 0 && t < last) }'; then
            echo "$t"
        fi
    done
}

print_table() {
    local header="| N | backlog | pairs" rule="|---|---|---" t
    for t in $(sampled_times); do
        header="$header | connected at $t s"
        rule="$rule|---"
    done
    echo "Pairs connected, of N(N-1)/2, at seconds after the last start; lists, dead" \
        "entries and connected pairs at $SECONDS_AFTER s; counters over the run."
    echo
    echo "$header | connected at $SECONDS_AFTER s | lists missing a peer | dead entries" \
        "| SYNs sent again | listen-queue overflows |"
    echo "$rule|---|---|---|---|---|"
    cat "$SCRATCH/rows"
}

main() {
    local n hosts=0 began
    check_machine
    PYTHON=$(python3 -c 'import sys; print(sys.executable)')
    for n in $NS; do
        if ((n > hosts)); then hosts=$n; fi
    done
    build_shim
    write_sampler
    : >"$SCRATCH/rows"
    # The measuring holds the build lock, so that no build skews the figures.
    exec 9>"$LOCK"
    flock -w 3600 9 || fail "the build lock stayed taken for an hour"
    began=$(now_ms)
    make_network "$hosts"
    echo "network of $hosts hosts made in $(($(now_ms) - began)) ms" >&2
    start_desktop
    for n in $NS; do
        for _ in $(seq "$RUNS"); do
            run_once "$n" "as built"
            [[ -z "$SHIM_BACKLOG" ]] || run_once "$n" shim "$SHIM_BACKLOG"
        done
    done
    print_table
}

main
