# A notification server for the notifier tests. It writes every Notify call
# as one JSON line to the file named by MORAVINE_FAKE_LOG, and offers two
# calls of its own that play the user: Click (the "default" action, then the
# close) and Dismiss (only the close).
# MORAVINE_FAKE_CAPS: the capabilities, comma separated.
# MORAVINE_FAKE_REFUSE=1: every Notify fails.
import json
import os

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"
TEST_IFACE = "org.moravine.FakeNotifications"


class Server(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 0
        self.log = os.environ["MORAVINE_FAKE_LOG"]
        self.caps = [c for c in os.environ.get("MORAVINE_FAKE_CAPS", "body,body-markup,actions").split(",") if c]

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return self.caps

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "moravine-tests", "1", "1.2")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, icon, summary, body, actions, hints, timeout):
        if os.environ.get("MORAVINE_FAKE_REFUSE") == "1":
            raise dbus.exceptions.DBusException("refused by the test", name="org.moravine.Error.Refused")
        self.next_id += 1
        record = {
            "id": self.next_id,
            "app_name": str(app_name),
            "summary": str(summary),
            "body": str(body),
            "actions": [str(a) for a in actions],
            "desktop_entry": str(hints.get("desktop-entry", "")),
        }
        with open(self.log, "a", encoding="utf-8") as out:
            out.write(json.dumps(record) + "\n")
        return self.next_id

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, 3)

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, notification_id, action_key):
        pass

    @dbus.service.method(TEST_IFACE, in_signature="u", out_signature="")
    def Click(self, notification_id):
        self.ActionInvoked(notification_id, "default")
        self.NotificationClosed(notification_id, 2)

    @dbus.service.method(TEST_IFACE, in_signature="u", out_signature="")
    def Dismiss(self, notification_id):
        self.NotificationClosed(notification_id, 2)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
server = Server(bus)
name = dbus.service.BusName(IFACE, bus)
GLib.MainLoop().run()
