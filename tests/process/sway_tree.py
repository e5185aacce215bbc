"""Reads sway's window tree (swaymsg -t get_tree) from standard input and
prints, for every window titled like the argument, one line: "ID FOCUSED"
(FOCUSED 1 or 0). Exits 1 when there is none."""
import json
import sys


def windows(node):
    if node.get("type") in ("con", "floating_con") and node.get("name") is not None and not node.get("nodes"):
        yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from windows(child)


found = False
for window in windows(json.load(sys.stdin)):
    if window["name"] == sys.argv[1]:
        print(window["id"], int(window["focused"]))
        found = True
sys.exit(0 if found else 1)
