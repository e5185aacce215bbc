#!/usr/bin/env python3
"""A stand-in for logind's sleep signal, for the process tests.

  login1.py RECORD

Owns org.freedesktop.login1 on the system bus of the environment
(DBUS_SYSTEM_BUS_ADDRESS, a bus of the test's own). Lines on standard input
steer it: "sleep START COUNT" emits org.freedesktop.login1.Manager's
PrepareForSleep(START) COUNT times at once, START being "true" (the machine
goes to sleep) or "false" (it has woken). It writes "ready" to RECORD.ready
once it owns the name, and ends when standard input ends or after 300 s.
"""

import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

from scripted_service import serve

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, start):
        pass


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    manager = Manager(bus, PATH)

    def steer(words):
        if len(words) == 3 and words[0] == "sleep" and words[1] in ("true", "false"):
            for _ in range(int(words[2])):
                manager.PrepareForSleep(dbus.Boolean(words[1] == "true"))

    serve(bus, NAME, sys.argv[1], steer)


if __name__ == "__main__":
    main()
