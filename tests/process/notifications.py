#!/usr/bin/env python3
"""A freedesktop notification service for the process tests.

  notifications.py RECORD

Owns org.freedesktop.Notifications on the session bus of the environment and
records every call as one JSON line in RECORD: {"call": "Notify", "id", "app_name",
"replaces_id", "app_icon", "summary", "body", "actions", "hints", "timeout",
"time"} (time: seconds on the monotonic clock) and {"call":
"CloseNotification", "id", "time"}. It says that it reads body markup. Lines
on standard input steer it: "invoke ID ACTION" emits ActionInvoked(ID,
ACTION). It writes "ready" to RECORD.ready once it owns the name, and ends
when standard input ends or after 300 s.
"""

import json
import os
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop

from scripted_service import serve

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


class Service(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, PATH)
        self.record = record
        self.next_id = 1

    def write(self, entry):
        entry["time"] = time.monotonic()
        with open(self.record, "a") as record:
            record.write(json.dumps(entry) + "\n")

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body", "body-markup", "actions"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "kestrova-tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        notification = int(replaces_id)
        if notification == 0:
            notification = self.next_id
            self.next_id += 1
        self.write({"call": "Notify", "id": notification, "app_name": str(app_name),
                    "replaces_id": int(replaces_id), "app_icon": str(app_icon),
                    "summary": str(summary), "body": str(body),
                    "actions": [str(a) for a in actions],
                    "hints": {str(k): str(v) for k, v in hints.items()},
                    "timeout": int(timeout)})
        return dbus.UInt32(notification)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, notification):
        self.write({"call": "CloseNotification", "id": int(notification)})
        self.NotificationClosed(notification, dbus.UInt32(3))

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, notification, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, notification, action):
        pass


def main():
    record = sys.argv[1]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    service = Service(bus, record)

    def steer(words):
        if len(words) == 3 and words[0] == "invoke":
            service.ActionInvoked(dbus.UInt32(int(words[1])), words[2])

    serve(bus, NAME, record, steer)


if __name__ == "__main__":
    main()
