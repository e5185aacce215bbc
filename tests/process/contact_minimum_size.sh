#!/usr/bin/env bash
# Under a window manager, at scale 1 and 2: the contact window, asked to be
# 1 by 1 pixel, keeps the minimum size it states to the window manager, and
# at that size its text reads as at its first size: every dark pixel of the
# heading "Online contacts" and of the contact's row, where it was.
source "$(dirname "$0")/lib.bash"

start_display
start_window_manager
start_tray

# minimum_size WINDOW: prints "width height", the least size the window
# states to the window manager.
minimum_size() {
    xprop -id "$1" WM_NORMAL_HINTS | awk '/minimum size:/ { print $(NF - 2), $NF }'
}

has_size() {
    local width height
    read -r _ _ width height < <(window_geometry "$1")
    [[ "$width $height" == "$2 $3" ]]
}

# text_kept FIRST SMALL: true when every dark pixel (text) of the picture
# FIRST is dark at the same place in the picture SMALL; prints the box the
# text takes.
text_kept() {
    python3 - "$1" "$2" <<'EOF'
import subprocess, sys

def dark(path):
    width, height = map(int, subprocess.check_output(
        ["identify", "-format", "%w %h", path]).split())
    gray = subprocess.check_output(["convert", path, "-colorspace", "gray", "-depth", "8", "gray:-"])
    return width, height, {(i % width, i // width) for i, value in enumerate(gray) if value < 80}

_, _, first = dark(sys.argv[1])
width, height, small = dark(sys.argv[2])
if not first:
    sys.exit("no text in the first picture")
xs, ys = [x for x, _ in first], [y for _, y in first]
print(f"text in {min(xs)},{min(ys)} to {max(xs)},{max(ys)} of a window {width}x{height}")
sys.exit(0 if first <= small else 1)
EOF
}

for QT_SCALE_FACTOR in 1 2; do
    export QT_SCALE_FACTOR
    start_kestrova_in_tray "scale$QT_SCALE_FACTOR"
    start_peer "peer$QT_SCALE_FACTOR" 127.0.0.200 "$port"
    wait_until 30 accepted "$port" 127.0.0.200 || fail "the program did not take the peer"
    click_icon 2
    wait_until 10 is_viewable "$contacts" || fail "the contact window did not come back"
    import -window "$contacts" "$SCRATCH/first$QT_SCALE_FACTOR.png"

    read -r min_width min_height < <(minimum_size "$contacts")
    [[ -n "$min_height" ]] || fail "the contact window states no minimum size"
    timeout 10 xdotool windowsize --sync "$contacts" 1 1 || true
    wait_until 10 has_size "$contacts" "$min_width" "$min_height" ||
        fail "asked to be 1x1 at scale $QT_SCALE_FACTOR the contact window is $(window_geometry "$contacts"), not its minimum ${min_width}x$min_height"
    import -window "$contacts" "$SCRATCH/small$QT_SCALE_FACTOR.png"
    text_kept "$SCRATCH/first$QT_SCALE_FACTOR.png" "$SCRATCH/small$QT_SCALE_FACTOR.png" ||
        fail "at scale $QT_SCALE_FACTOR and its minimum size ${min_width}x$min_height the contact window's text is cut"
    echo "ok: at scale $QT_SCALE_FACTOR the contact window's minimum size is ${min_width}x$min_height, its text whole"

    end_with_escape
done
