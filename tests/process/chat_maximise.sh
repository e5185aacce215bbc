#!/usr/bin/env bash
# Under a window manager: a chat window that shows its newest entry, after
# many messages, still shows it once the user has made the window narrower
# (where the long messages wrap onto more lines) and once it is maximised
# with a double-click on its title bar. The newest message is a row of full
# blocks, which the peer's red shows as a solid bar.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_listening_kestrova
start_peer peer 127.0.0.2 "$port"
words=$(printf 'word%d ' $(seq 60))
for i in $(seq 200); do
    peer_send peer "message $i $words"
done
peer_send peer "$(printf '\u2588%.0s' $(seq 12))"
chat=$(wait_for 30 client_window 127.0.0.2) || fail "no chat window opened for the peer"

# shows_newest: true when the chat window's picture holds the red bar of the
# newest message, a row of at least 40 red pixels.
shows_newest() {
    import -window "$chat" -depth 8 "$SCRATCH/chat.ppm" 2>/dev/null || return 1
    python3 - "$SCRATCH/chat.ppm" <<'EOF'
import re, sys
fields = open(sys.argv[1], "rb").read().split(maxsplit=4)
width, pixels = int(fields[1]), fields[4]
# Red, with room for the seams that the glyphs' edges leave between them.
bar = re.compile(rb"(?:[\xc8-\xff][\x00-\x3c][\x00-\x3c]){40}")
rows = (pixels[row:row + 3 * width] for row in range(0, len(pixels), 3 * width))
sys.exit(0 if any(bar.search(row) for row in rows) else 1)
EOF
}

wait_until 60 shows_newest || fail "the chat window does not show the newest message"
echo "ok: the newest message is in view at $(window_geometry "$chat")"

read -r x y width height < <(frame_geometry "$chat")
timeout 10 xdotool windowsize --sync "$chat" $((width / 2)) $((height * 3 / 4)) || true
wait_until 20 shows_newest || fail "made narrower ($(window_geometry "$chat")) the chat window no longer shows the newest message"
echo "ok: made narrower the chat window shows the newest message at $(window_geometry "$chat")"

maximised() {
    net_wm_state "$chat" | grep -q _NET_WM_STATE_MAXIMIZED_HORZ
}
read -r x y width height < <(frame_geometry "$chat")
xdotool mousemove $((x + width / 2)) $((y + 4)) click --repeat 2 --delay 80 1
wait_until 20 maximised || fail "a double-click on the title bar did not maximise the chat window"
wait_until 20 shows_newest || fail "maximised ($(window_geometry "$chat")) the chat window no longer shows the newest message"
echo "ok: maximised the chat window shows the newest message at $(window_geometry "$chat")"
