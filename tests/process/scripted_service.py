"""What the scripted bus services of the process tests share."""

import sys

import dbus.service
from gi.repository import GLib


def serve(bus, name, record, steer):
    """Owns NAME on BUS and writes "ready" to RECORD.ready once it does.

    Hands every line of standard input, split into words, to STEER, and
    ends when standard input ends or after 300 s.
    """
    owned = dbus.service.BusName(name, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def read_line(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        steer(line.split())
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, read_line)
    GLib.timeout_add_seconds(300, loop.quit)
    with open(record + ".ready", "w") as ready:
        ready.write("ready\n")
    loop.run()
    del owned
