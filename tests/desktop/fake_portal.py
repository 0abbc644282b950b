# The settings portal for the colour-scheme tests: org.freedesktop.portal.Settings
# with the one setting org.freedesktop.appearance color-scheme, and a call of its
# own that plays the user switching the desktop's preference (the new value is
# stored, then SettingChanged goes out).
# MORAVINE_FAKE_SCHEME: the starting value (default 1, dark).
# MORAVINE_FAKE_PORTAL_VERSION=1: an older portal without ReadOne.
import os

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

IFACE = "org.freedesktop.portal.Settings"
TEST_IFACE = "org.moravine.FakePortal"
NAMESPACE = "org.freedesktop.appearance"
KEY = "color-scheme"


class Portal(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.scheme = int(os.environ.get("MORAVINE_FAKE_SCHEME", "1"))
        self.version = int(os.environ.get("MORAVINE_FAKE_PORTAL_VERSION", "2"))

    def _unknown(self, namespace, key):
        raise dbus.exceptions.DBusException(f"{namespace} {key} not found",
                                            name="org.freedesktop.portal.Error.NotFound")

    @dbus.service.method(IFACE, in_signature="ss", out_signature="v")
    def ReadOne(self, namespace, key):
        if self.version < 2:
            raise dbus.exceptions.DBusException("no such method", name="org.freedesktop.DBus.Error.UnknownMethod")
        if (namespace, key) != (NAMESPACE, KEY):
            self._unknown(namespace, key)
        return dbus.UInt32(self.scheme)

    @dbus.service.method(IFACE, in_signature="ss", out_signature="v")
    def Read(self, namespace, key):
        if (namespace, key) != (NAMESPACE, KEY):
            self._unknown(namespace, key)
        # The old form: the value boxed once more.
        return dbus.UInt32(self.scheme, variant_level=1)

    @dbus.service.signal(IFACE, signature="ssv")
    def SettingChanged(self, namespace, key, value):
        pass

    @dbus.service.method(TEST_IFACE, in_signature="u", out_signature="")
    def Switch(self, scheme):
        self.scheme = int(scheme)
        self.SettingChanged(NAMESPACE, KEY, dbus.UInt32(self.scheme, variant_level=1))

    @dbus.service.method(TEST_IFACE, in_signature="ssv", out_signature="")
    def Emit(self, namespace, key, value):
        self.SettingChanged(namespace, key, value)


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
portal = Portal(bus)
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
GLib.MainLoop().run()
