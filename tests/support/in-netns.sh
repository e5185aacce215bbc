#!/bin/sh
# Runs a test in a network namespace of its own with only loopback up, so
# that nothing it does can reach another host (not even a name lookup).
exec unshare --net -- sh -c 'ip link set lo up && exec "$0" "$@"' "$@"
