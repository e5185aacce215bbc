#!/usr/bin/env bash
# --help and --version (and -h, -v) answer on standard output and end with
# status 0 at once, before anything of the program starts: without a display
# and without a settings file, where a start would fail, and beside a display
# and a settings file, where a start would listen and stay. Any other
# argument is ignored: the program starts as without it.
source "$(dirname "$0")/lib.bash"

VERSION_LINE="^kestrova [0-9]+\.[0-9]+\.[0-9]+$"

# arguments | a line that standard output must hold (an extended regex)
CASES=(
    "--help|^Usage: .*kestrova"
    "-h|--help"
    "--version|$VERSION_LINE"
    "-v|$VERSION_LINE"
    "--version --no-such-option extra|$VERSION_LINE"
    "-platform xcb --help|--version"
    "--help|runs in $XDG_CONFIG_HOME/kestrova,$"
    "--help|kestrova-start writes that file"
)

# run_answering DIR ARGUMENTS...: runs the program in DIR under a guard time;
# sets STATUS and leaves its output in DIR/stdout and DIR/stderr.
run_answering() {
    local dir="$1"
    shift
    STATUS=0
    (cd "$dir" && exec timeout --kill-after=5 30 "$KESTROVA" "$@" >stdout 2>stderr) || STATUS=$?
}

check_case() {
    local where="$1" dir="$2" arguments="$3" expected="$4"
    # shellcheck disable=SC2086 # the arguments are words
    run_answering "$dir" $arguments
    ((STATUS == 0)) || fail "$where, '$arguments': status $STATUS, expected 0: $(cat "$dir/stderr")"
    grep -Eq -e "$expected" "$dir/stdout" ||
        fail "$where, '$arguments': standard output lacks /$expected/: '$(cat "$dir/stdout")'"
    [[ ! -s "$dir/stderr" ]] || fail "$where, '$arguments': standard error: $(cat "$dir/stderr")"
    echo "ok: $where, '$arguments'"
}

# Without a display or a settings file a start fails at once (status 3, or
# the toolkit's abort): the answer comes before it.
bare=$(new_work_dir bare)
for entry in "${CASES[@]}"; do
    IFS='|' read -r arguments expected <<<"$entry"
    (unset DISPLAY && check_case "no display, no settings" "$bare" "$arguments" "$expected")
done

# With both, a started program would listen on the port of its settings and
# stay, its window shown, until it is ended (status 0 only then), or fail with
# status 3: an answer with status 0 before the guard time has started nothing.
start_display
port=$(free_port)
ready=$(new_work_dir_scanning_nothing ready "$port")
for entry in "${CASES[@]}"; do
    IFS='|' read -r arguments expected <<<"$entry"
    check_case "display and settings" "$ready" "$arguments" "$expected"
done

# Other arguments change nothing: the program starts and listens.
other=$(new_work_dir_scanning_nothing other "$port")
(cd "$other" && exec timeout --kill-after=5 120 "$KESTROVA" --no-such-option extra >stdout 2>stderr) &
KESTROVA_PID=$!
BACKGROUND_PIDS+=("$KESTROVA_PID")
wait_until 60 listening_on "$port" ||
    fail "with other arguments the program did not start: $(cat "$other/stderr")"
[[ ! -s "$other/stdout" ]] || fail "with other arguments the program wrote '$(cat "$other/stdout")'"
echo "ok: other arguments are ignored"
